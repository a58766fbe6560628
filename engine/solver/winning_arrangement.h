#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/solver/exact_solver.h"

// The winning-deal arrangement of the board, on plain cards, and the check that makes a winning deal
// actually winnable.
namespace SolitaireEngine::Pyramid {

// A whole number drawn uniformly from [low, high) (the engine's global generator on the board).
using RandomRange = std::function<int(int low, int high)>;

// The board's construction, step by step: Kings and, per suit, the low (Ace to Six) and high (Seven to
// Queen) halves; one half of each suit, alternating, and three Kings are shuffled into the pyramid part;
// the other halves go to the stock part in pairs that add up to 13, then the last King; the stock part is
// shuffled unless the game is in clear-all mode. `cards` is the board's list before the arrangement (the
// starting cards in reverse); the result is in board order (slots 0 to 27, then the stock from its top).
std::vector<LaidCard> ArrangeWinningOrder(std::span<const LaidCard> cards, Completion completion,
                                          const RandomRange& random);

// The board's shuffle: for i from the last index down to 1, swap with an index drawn from [0, i).
void ShuffleCards(std::vector<LaidCard>& cards, const RandomRange& random);

// Ascending by rank: each position is compared with every later one and swapped when that one is lower.
void SortCardRank(std::vector<LaidCard>& cards);

struct WinningSearch {
    int stockRuns = 1;
    Completion completion = Completion::Rows;
    // Arrangements tried before giving up and dealing the last one. With one stock run about one
    // arrangement in eleven is proven within the node limit below, so 100 attempts miss about once in ten
    // thousand deals; with clear-all or more runs a proof comes within a few attempts.
    int maxAttempts = 100;
    // Each proof may expand this many positions (a few milliseconds); one that needs more counts as not
    // proven. A deal with one stock run takes about 17 ms on average and rarely more than 100 ms.
    std::uint64_t nodeLimitPerAttempt = 6000;
};

struct WinningOrder {
    std::vector<LaidCard> boardOrder;
    int attempts = 0;
    bool proven = false;
    std::vector<Step> line; // a winning line of the order dealt, when proven
};

// Calls `arrange` for a fresh arrangement (in board order) until the solver proves one winnable under the
// game's stock runs and completion mode, up to the bound; then logs kWinningNotProven and keeps the last.
// The board passes its own construction over its card objects; the last order returned is the one to deal.
WinningOrder FindWinnableOrder(const std::function<std::vector<LaidCard>()>& arrange, const WinningSearch& search);

// FindWinnableOrder with the construction above on plain cards.
WinningOrder ArrangeWinnableOrder(std::span<const LaidCard> cards, const WinningSearch& search,
                                  const RandomRange& random);

inline constexpr const char* kWinningNotProven = "Winning deal not proven winnable, dealing the last arrangement";

} // namespace SolitaireEngine::Pyramid
