/*
 * Moves cards between a hidden and an opened pile, each a chain that starts at a container card
 * and grows by child links. ShiftDeck carries one card across, and TurnDeck empties one pile into
 * the other once the receiving side is empty. Both place cards through the shared board and clear
 * its move manager, so a board must exist before either is called.
 */
#include "board/card_items_deck.h"

#include "board/card_item.h"
#include "board/solitaire_stage_view_helper_class.h"
#include "platform/error.h"

namespace board {
namespace {
SolitaireStageViewHelperClass& Board() {
    if (!SolitaireStageViewHelperClass::instance) platform::Raise(deck_messages::kNoCardForShift);
    return *SolitaireStageViewHelperClass::instance;
}
} // namespace

CardItemsDeck::CardItemsDeck() = default;

CardItemsDeck::~CardItemsDeck() = default;

int CardItemsDeck::ShiftDeck(bool forward) {
    SolitaireStageViewHelperClass& board = Board();
    board.movementManager->ClearAllMoves();
    if (forward && (!deckHiddenContainer || !deckHiddenContainer->hasChildCard()))
        platform::Raise(deck_messages::kDeckEmpty);
    CardItem* card = nullptr;
    CardItem* destination = nullptr;
    if (forward) {
        card = deckHiddenContainer->getChildestCard();
        destination = deckOpenedContainer ? deckOpenedContainer->getChildestCard() : nullptr;
    } else {
        card = deckOpenedContainer ? deckOpenedContainer->getChildestCard() : nullptr;
        destination = deckHiddenContainer ? deckHiddenContainer->getChildestCard() : nullptr;
    }
    // A root is a pile's container and must stay put, so it counts as no card to shift. The
    // destination may be a root, as when the first card lands on an empty pile.
    if (!card || card->isRoot() || !destination) platform::Raise(deck_messages::kNoCardForShift);
    if (card->parentCard && card->parentCard->childCard() == card) card->parentCard->setChildCard(nullptr);
    card->openCard(forward);
    board.MoveCard(card, destination, true, false, nullptr);
    return card->Id();
}

void CardItemsDeck::TurnDeck(bool forward) {
    SolitaireStageViewHelperClass& board = Board();
    bool hiddenEmpty = !deckHiddenContainer || !deckHiddenContainer->hasChildCard();
    bool openedEmpty = !deckOpenedContainer || !deckOpenedContainer->hasChildCard();
    if (forward ? !(hiddenEmpty && !openedEmpty) : !(!hiddenEmpty && openedEmpty))
        platform::Raise(deck_messages::kNotReady);
    CardItem* from = forward ? deckOpenedContainer : deckHiddenContainer;
    CardItem* to = forward ? deckHiddenContainer : deckOpenedContainer;
    // Taking from the end reverses the order: opened A, B, C (C last) becomes C, B, A, so A is the
    // first that a later forward shift takes. Unlinking each card shortens the source, which lets
    // the loop end.
    while (from->hasChildCard()) {
        CardItem* card = from->getChildestCard();
        card->parentCard->setChildCard(nullptr);
        board.MoveCard(card, to->getChildestCard(), false, false, nullptr);
    }
    if (!forward) updateDeckOffsets(false);
    board.movementManager->ClearAllMoves();
}

void CardItemsDeck::updateDeckOffsets(bool animated) {
    if (!deckOpenedContainer) return;
    std::vector<CardItem*> cards = deckOpenedContainer->getChildCardsList();
    SolitaireStageViewHelperClass* board = SolitaireStageViewHelperClass::instance;
    for (size_t i = 0; i < cards.size(); ++i) {
        // Counts the cards after this one, so the last three get the fan: of five cards, indexes
        // 2, 3 and 4 get 50 and the first two get 0.
        size_t above = cards.size() - 1 - i;
        platform::Vec2 offset = above < 3 ? platform::Vec2{kOpenedFan, 0} : platform::Vec2{0, 0};
        cards[i]->offsetForAllChildsOpened = offset;
        if (board) board->updateOffset(cards[i], animated);
        // Only the top card of the opened pile takes touches.
        cards[i]->setAllowClick(i + 1 == cards.size());
    }
}

void CardItemsDeck::SetDeckImage(bool refresh) {
    if (image) image->sprite = refresh ? sprire_refresh : sprire_lock;
}

} // namespace board
