// A deal text and a solution text as the deal lists hold them.
#include "engine/deal_text.h"
#include "platform/error.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        auto deck = SolitaireEngine::CalendarParser::DeckParse(text);
        // A deck that reads is written back to the text that reads as the same deck.
        auto again = SolitaireEngine::CalendarParser::DeckParse(SolitaireEngine::ConvertDeckToString(deck));
        if (again.size() != deck.size()) __builtin_trap();
    } catch (const platform::GameError&) {
    }
    try {
        auto steps = SolitaireEngine::CalendarParser::SolutionCommandsParse(text);
        auto again = SolitaireEngine::CalendarParser::SolutionCommandsParse(
            SolitaireEngine::ConvertSolutionToString(steps));
        if (again.size() != steps.size()) __builtin_trap();
    } catch (const platform::GameError&) {
    }
    return 0;
}
