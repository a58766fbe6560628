// A whole deal list: its lines split into deals, each deal parsed (or replaced by a shuffle when damaged).
#include "engine/solution_asset.h"
#include "platform/error.h"
#include "platform/log.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        platform::Log::SetSink([](platform::LogLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        SolitaireEngine::SolutionAsset list(text, "FuzzData");
        for (int k = 0; k < list.Count() && k < 64; ++k) {
            SolitaireEngine::ParsedDeal deal = SolitaireEngine::ParseOrShuffle(list.Get(k));
            if (deal.deck.size() != 52) __builtin_trap();
        }
    } catch (const platform::GameError&) {
    }
    return 0;
}
