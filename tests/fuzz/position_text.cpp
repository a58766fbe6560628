// The solver's position text; a position that reads is written back to the same text and solved briefly.
#include "engine/solver/position_text.h"
#include "platform/error.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    using namespace SolitaireEngine::Pyramid;
    Layout layout;
    try {
        layout = ParsePositionText(text);
    } catch (const platform::GameError&) {
        return 0;
    }
    Layout again = ParsePositionText(PositionText(layout));
    if (PositionText(again) != PositionText(layout)) __builtin_trap();
    try {
        Solve(layout, {.stockRuns = 2, .nodeLimit = 2000});
    } catch (const platform::GameError&) {
    }
    return 0;
}
