#include "engine/solver/board_layout.h"

#include <algorithm>

#include "platform/error.h"

namespace SolitaireEngine::Pyramid {

Layout LayoutFromBoardOrder(std::span<const LaidCard> boardOrder) {
    if (boardOrder.size() != static_cast<std::size_t>(kDealCardCount)) platform::Raise(kWrongCardCount);
    Layout layout;
    std::copy_n(boardOrder.begin(), kSlotCount, layout.pyramid.begin());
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
