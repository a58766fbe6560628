/*
 * Holds the board's life cycle, its teardown between deals, the card effects and the status
 * queries. Flights are delegated to movementManager, and most methods walk cardsOnStage, which
 * lists pile roots as well as cards, so loops meant for cards skip the roots. RemoveCards ends a
 * deal by stopping its work, destroying its cards and raising the deal number that CardRef handles
 * carry. IsBusy and CardsAtRest differ in scope: the first counts animation anywhere, the second
 * only what still concerns cards on the table.
 */
#include "board/solitaire_stage_view_helper_class.h"

#include "board/board_view_local.h"
#include "board/card_faces.h"
#include "board/card_items_deck.h"
#include "board/draw_button.h"
#include "board/stage_view.h"
#include "platform/error.h"
#include "platform/log.h"
#include "platform/tween.h"

namespace board {

using namespace board_view;
using platform::Vec2;

SolitaireStageViewHelperClass::SolitaireStageViewHelperClass() = default;

SolitaireStageViewHelperClass::~SolitaireStageViewHelperClass() = default;

void SolitaireStageViewHelperClass::Awake() {
    Settings().isCalendarGame = false;
    // Points at the last entry, so seven rows give 6 and an empty list gives -1.
    indexClearRow = static_cast<int>(cardRowClearInfos.size()) - 1;
}

void SolitaireStageViewHelperClass::Start() {
    manager = Stage();
    ApplyLayout();
}

void SolitaireStageViewHelperClass::OnDestroy() {
    // The class-wide pointers are given up when the component is destroyed, without waiting for
    // its destructor, so others stop finding this board through them.
    instanceView_.Release();
    boardView_.Release();
    boardCommandsView_.Release();
    stageBoardView_.Release();
}

ManagerUtils::IViewBaseCommands* SolitaireStageViewHelperClass::View() { return stageView; }

session::StageManager* SolitaireStageViewHelperClass::Stage() const {
    return context ? context->stage : session::StageManager::instance;
}

session::IStageHud* SolitaireStageViewHelperClass::Hud() const {
    return context ? context->hud : session::IStageHud::instance;
}

// --- view ---

void SolitaireStageViewHelperClass::ResetView() {
    platform::Log::Info(board_messages::kResetView);
    blinkCards.clear();
    indexClearRow = static_cast<int>(cardRowClearInfos.size()) - 1;
    // Pending flights are landed, not dropped: their finishes run and the cards stay in play.
    // RemoveCards does the opposite.
    movementManager->ClearAllMoves();
}

void SolitaireStageViewHelperClass::RemoveCards() {
    // Payments are remembered per deal, so the next deal can earn points for the same card ids and
    // rows again.
    paidRemovals_.clear();
    paidRows_.clear();
    // Handles made before this line now carry an older deal number, so a late callback cannot
    // mistake a new card with the same id for its own.
    ++dealNumber_;
    // Nothing of the old deal may run on after its cards are gone.
    platform::StopAllRoutines(this);
    movementManager->DropAllMoves();
    // Cards lie inside one another; each is taken out of its pile first so destroying one never takes the
    // cards lying on it along while they are still listed.
    std::vector<platform::NodePtr> doomed;
    for (auto& [id, card] : cardsOnStage) {
        // Pile roots outlive the deal: they are only dropped from the registry below and have to
        // be registered again.
        if (card->isRoot()) continue;
        platform::StopAllRoutines(card);
        platform::Tweens::CancelAll(card->node());
        // The shared pointer keeps the node alive through the passes below, whatever happens to
        // its parent meanwhile.
        doomed.push_back(card->node().Shared());
    }
    // This includes the roots, which stay and would otherwise point at destroyed cards. All links
    // are cut and all nodes moved out before the first one is destroyed.
    for (auto& [id, card] : cardsOnStage) card->setChildCard(nullptr);
    for (const platform::NodePtr& n : doomed) n->SetParent(bg ? bg : &node(), false);
    for (const platform::NodePtr& n : doomed) platform::Destroy(n);
    cardsOnStage.clear();
    // The selection is held as plain pointers, which would dangle now.
    cardItemA = nullptr;
    cardItemB = nullptr;
    isAutoConvertCard = false;
    blinkCards.clear();
    dealtOrder.clear();
}

void SolitaireStageViewHelperClass::SetActiveCards(bool active) {
    for (auto& [id, card] : cardsOnStage)
        if (!card->isRoot()) card->node().SetActive(active);
}

void SolitaireStageViewHelperClass::ChangeCardFace() {
    CardFaces::Refresh();
    for (auto& [id, card] : cardsOnStage)
        if (!card->isRoot() && card->faceImage && card->faceImage->image())
            card->faceImage->image()->sprite = CardFaces::Face(card->Id());
}

void SolitaireStageViewHelperClass::ShakeCard(CardItem* card) {
    if (!card) platform::Raise(board_messages::kCantHighlightNull);
    auto* shaker = card->node().Get<CardShakerAnim>();
    if (!shaker) platform::Raise(board_messages::kNoShaker);
    shaker->Shake();
}

void SolitaireStageViewHelperClass::blinkStack(CardItem* card, bool on) {
    if (!card) platform::Raise(board_messages::kCantBlinkNull);
    // Walks from the card down its chain of children, so a card with two cards on it adds three
    // entries. The entries are weak references, which is how UnblinkAll can notice a destroyed
    // card.
    for (CardItem* c = card; c; c = c->childCard()) {
        if (on) ShakeCard(c);
        blinkCards.push_back(c->node().Ref());
    }
}

void SolitaireStageViewHelperClass::UnblinkAll() {
    for (const auto& ref : blinkCards)
        if (ref.expired()) {
            // One dead entry is enough to report; the list is emptied either way.
            platform::Log::Error(board_messages::kNullInBlinkCards);
            break;
        }
    blinkCards.clear();
}

void SolitaireStageViewHelperClass::ShowMoveHint(CardItem* cardFrom, CardItem* cardTo) {
    // The hinted cards keep taking taps: on this card template the pictures are the only hit area.
    ShakeCard(cardFrom);
    // A hint that names the same card twice shakes it once. Both pointers must be set, since
    // ShakeCard raises on null.
    if (cardTo != cardFrom) ShakeCard(cardTo);
}

void SolitaireStageViewHelperClass::enableHintEffect(bool on) {
    if (!hintEffect) return;
    if (!on) {
        hintEffect->stop();
        return;
    }
    // The condition that disables the draw button also keeps the effect from starting; stopping is
    // handled above and does not depend on it.
    if (CheckStockCounts()) return;
    hintEffect->start();
}

void SolitaireStageViewHelperClass::ButtonDrawCard() {
    if (!buttonDrawCard) return;
    if (auto* button = buttonDrawCard->Get<PushButton>()) button->SetInteractable(!CheckStockCounts());
}

// --- the stage manager's view ---

void SolitaireStageViewHelperClass::ClearAllMoves() { movementManager->ClearAllMoves(); }

void SolitaireStageViewHelperClass::SetMovingSpeed(session::Speed speed) { movementManager->SetMovingSpeed(speed); }

void SolitaireStageViewHelperClass::SetDeckImage(bool refresh) {
    if (deckContainer) deckContainer->SetDeckImage(refresh);
}

bool SolitaireStageViewHelperClass::IsRemovalPending() const { return pendingRemovals > 0; }

bool SolitaireStageViewHelperClass::IsBusy() const {
    if (IsMoving() || isAutoConvertCard) return true;
    // Called without an owner, these counts cover the whole program, so an animation outside the
    // board also makes it busy. CardsAtRest passes an owner to narrow them.
    if (platform::RunningRoutines() > 0 || platform::Tweens::Count() > 0) return true;
    for (const auto& [id, card] : cardsOnStage) {
        if (card->turn) return true;
        if (auto* shaker = card->node().Get<CardShakerAnim>(); shaker && shaker->shake) return true;
    }
    return false;
}

bool SolitaireStageViewHelperClass::CardsAtRest() const {
    if (isAutoConvertCard || IsRemovalPending() || dealing) return false;
    if (platform::RunningRoutines(this) > 0) return false;
    // A removed card flies off on its own for a while, and its way to the removed pile waits for that: it
    // has left the table already.
    auto gone = [](CardItem* card) { return card->Drop || IsRemoved(card); };
    if (movementManager)
        for (const auto& entry : movementManager->cardsOnMoving) {
            auto found = cardsOnStage.find(entry.id);
            // A flight is ignored only if its card is registered and already leaving or removed;
            // an id that is not in the registry counts as unrest.
            if (found == cardsOnStage.end() || !gone(found->second)) return false;
        }
    for (const auto& [id, card] : cardsOnStage) {
        // Cards already gone are skipped before their routines and tweens are looked at, so a pair
        // still flying off does not hold up the cards that remain.
        if (card->isRoot() || gone(card)) continue;
        if (card->turn || platform::RunningRoutines(card) > 0 || platform::Tweens::Count(&card->node()) > 0)
            return false;
        if (auto* shaker = card->node().Get<CardShakerAnim>(); shaker && shaker->shake) return false;
    }
    return true;
}

} // namespace board
