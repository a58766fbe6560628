/*
 * Translates between the order in which cards are dealt and the solver's pyramid slots and stock.
 */
#include "engine/solver/board_layout.h"

#include "platform/error.h"

namespace SolitaireEngine::Pyramid {

// Takes off whole rows from the base up until k falls inside one. With seven rows, k = 8 passes
// the base row's 7 cards and becomes position 1 of row 5.
int DealtSlot(int k) {
    int row = kRowCount - 1;
    while (k > row && row > 0) {
        k -= row + 1;
        --row;
    }
    return SlotIndex(row, k);
}

Layout LayoutFromBoardOrder(std::span<const LaidCard> boardOrder) {
    if (boardOrder.size() != static_cast<std::size_t>(kDealCardCount)) platform::Raise(kWrongCardCount);
    Layout layout;
    for (int k = 0; k < kSlotCount; ++k) layout.pyramid[DealtSlot(k)] = boardOrder[k];
    // The 24 cards after the pyramid keep their order, so the stock's top card comes first.
    layout.stock.assign(boardOrder.begin() + kSlotCount, boardOrder.end());
    return layout;
}

std::vector<LaidCard> BoardOrderFromStartingCards(std::span<const LaidCard> startingCards) {
    if (startingCards.size() != static_cast<std::size_t>(kDealCardCount)) platform::Raise(kWrongCardCount);
    return {startingCards.rbegin(), startingCards.rend()};
}

Layout LayoutFromStartingCards(std::span<const LaidCard> startingCards) {
    const std::vector<LaidCard> order = BoardOrderFromStartingCards(startingCards);
    return LayoutFromBoardOrder(order);
}

} // namespace SolitaireEngine::Pyramid
