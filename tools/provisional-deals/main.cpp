// cardelia-provisional-deals [FOLDER] [COUNT] [SEED]
// Writes FOLDER/OneCardData.txt and FOLDER/ThreeCardsData.txt: COUNT random deals each, every one with the
// one-record solution "0:-1:-1" (no recorded play). The same seed always writes the same files.
#include "engine/data.h"
#include "engine/deal_text.h"
#include "engine/solution_asset.h"
#include "engine/utils.h"
#include "platform/files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string DealList(int count) {
    using SolitaireEngine::Model::ContractCommand;
    const std::string solution = SolitaireEngine::ConvertSolutionToString({ContractCommand()});
    std::vector<SolitaireEngine::DealTexts> deals;
    for (int k = 0; k < count; ++k) {
        const SolitaireEngine::Data deal; // a random deal, seeded from the global seed
        deals.push_back({.deal = SolitaireEngine::ConvertDeckToString(deal.GetStartingCards()), .solution = solution});
    }
    return SolitaireEngine::SolutionAsset::Write(deals);
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : "content";
    const int count = argc > 2 ? std::atoi(argv[2]) : 300;
    const unsigned long long seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 20261223ull;
    if (count < 1) {
        std::fprintf(stderr, "COUNT must be at least 1\n");
        return 2;
    }
    SolitaireEngine::Utility::Utils::SetGlobalSeed(seed);
    for (const char* name : {"OneCardData.txt", "ThreeCardsData.txt"}) {
        const auto path = folder / name;
        if (!platform::WriteFileAtomic(path, DealList(count))) {
            std::fprintf(stderr, "can't write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s: %d deals\n", path.c_str(), count);
    }
    return 0;
}
