/*
 * Passes the game's commands on to the board and the deck container, which do the actual work.
 * Cards arrive as ids and are turned into CardItem pointers by the board's own lookup before being
 * handed on. Both targets are fetched in Start and looked up again on use while still null. What
 * an unknown id does differs by command: it raises an error, is ignored, or counts as a hint.
 */
#include "board/stage_view.h"

#include "board/card_items_deck.h"
#include "board/solitaire_stage_view_helper_class.h"
#include "platform/error.h"

namespace board {

StageView::StageView() = default;

StageView::~StageView() = default;

void StageView::Start() {
    if (!board) board = SolitaireStageViewHelperClass::instance;
    if (!deck) deck = CardItemsDeck::instance;
}

SolitaireStageViewHelperClass& StageView::Board() {
    // Covers a command that arrives before Start, or a Start that found no board yet. Once set,
    // the pointer is kept and not looked up again here.
    if (!board) board = SolitaireStageViewHelperClass::instance;
    if (!board) platform::Raise(board_messages::kCantFindCard);
    return *board;
}

void StageView::Init(int null_card, int deck_stack_holder, const std::array<int, 4>& foundation_stack_holder,
                     const std::array<int, 28>& tableau_stack_holder,
                     const std::vector<SolitaireEngine::Model::Card>& startingCards,
                     const ManagerUtils::DealContract& dealContract) {
    Board().Init(null_card, deck_stack_holder, foundation_stack_holder, tableau_stack_holder, startingCards,
                 dealContract);
}

void StageView::Restart(const std::vector<int>& ids, std::function<void()> callback) {
    Board().Reset(ids, std::move(callback));
}

void StageView::MoveCard(int id, int destination_id, bool animation, bool move_back_to_parent) {
    SolitaireStageViewHelperClass& b = Board();
    // One unknown id out of the two is enough to take this path, so nothing is moved or raised.
    if (!b.hasCardById(id) || !b.hasCardById(destination_id)) {
        // A move naming something that is not on the board is the hint "draw a card".
        b.enableHintEffect(true);
        return;
    }
    CardItem* card = b.getCardById(id);
    CardItem* destination = b.getCardById(destination_id);
    // ShowMoveHint gets no animation flag, so that argument matters just for a real move.
    if (move_back_to_parent) b.ShowMoveHint(card, destination);
    else b.MoveCard(card, destination, animation, true, nullptr);
}

void StageView::TurnCard(int id) {
    if (!Board().hasCardById(id)) platform::Raise(board_messages::kCantFindCard);
}

void StageView::ShakeCard(int id) {
    if (!Board().hasCardById(id)) platform::Raise(board_messages::kCantFindCard);
    Board().ShakeCard(Board().getCardById(id));
}

void StageView::BlinkCard(int id) {
    // Unlike ShakeCard, an unknown id is ignored here, so the caller gets no error.
    if (!Board().hasCardById(id)) return;
    Board().blinkStack(Board().getCardById(id), true);
}

void StageView::UnblinkAll() { Board().UnblinkAll(); }

int StageView::ShiftDeck(bool forward) {
    // Same late lookup as in Board(), with the deck's own error when there is still none.
    if (!deck) deck = CardItemsDeck::instance;
    if (!deck) platform::Raise(deck_messages::kNoCardForShift);
    return deck->ShiftDeck(forward);
}

void StageView::TurnDeck(bool forward) {
    if (!deck) deck = CardItemsDeck::instance;
    if (!deck) platform::Raise(deck_messages::kNotReady);
    deck->TurnDeck(forward);
}

} // namespace board
