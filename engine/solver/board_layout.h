#pragma once

#include <span>
#include <vector>

#include "engine/solver/exact_solver.h"

// How the board lays 52 cards out, in the solver's terms.
namespace SolitaireEngine::Pyramid {

inline constexpr int kDealCardCount = 52;
inline constexpr const char* kWrongCardCount = "Layout needs 52 cards";

// The board deals its slots base row first, left to right, up to the apex: the k-th card dealt lies at
// this solver slot (rows counted from the apex, see exact_solver.h).
int DealtSlot(int k);

// The board's stacking order (its list B): the first 28 cards are dealt onto the pyramid in the board's
// slot order, the 29th is the stock's top and the last one its bottom. A winning deal is arranged in this
// order.
Layout LayoutFromBoardOrder(std::span<const LaidCard> boardOrder);

// A deal as the engine hands it to the board (the starting cards: the pyramid rows, then the deck) laid
// out the way the board deals it in random mode: the board stacks the starting cards in reverse, so the
// last starting card lands on slot 0 and the first one is the stock's bottom card.
Layout LayoutFromStartingCards(std::span<const LaidCard> startingCards);

// The board order of a random deal: the starting cards reversed.
std::vector<LaidCard> BoardOrderFromStartingCards(std::span<const LaidCard> startingCards);

} // namespace SolitaireEngine::Pyramid
