#include "board/solitaire_stage_view_helper_class.h"

#include "board/board_view_local.h"
#include "board/card_stock_runs.h"
#include "platform/log.h"
#include "session/move_multi_card_command.h"

#include <memory>

// The stock: a draw onto the waste, the recycle of the waste, and undo's touch-up of the piles.

namespace board {

using namespace board_view;
using platform::Vec2;

void SolitaireStageViewHelperClass::RevealNext(const std::vector<CardItem*>& snapshot, double waitTime) {
    if (snapshot.size() < 2) return;
    platform::StartRoutine(this, RevealRoutine(RefOf(snapshot[snapshot.size() - 2]), waitTime));
}

platform::Routine SolitaireStageViewHelperClass::RevealRoutine(CardRef cardRef, double waitTime) {
    co_await platform::Wait(waitTime);
    if (cardRef.deal != dealNumber_) co_return;
    clickMoveCard = true;
    CardItem* card = LookUp(cardRef);
    if (card && !card->isRoot()) card->openCardAnim(true, 8.0f);
}

void SolitaireStageViewHelperClass::OnPressMoveCard() {
    // An automatic pairing may be flying toward the stock's top card: drawing it away now would leave the
    // pairing waiting for ever. And while a tapped pair or King is on its way out, a draw would change the
    // waste under the removal, whose undo then puts its card back onto a covered one.
    if (dealing || !clickMoveCard || isAutoConvertCard || IsRemovalPending()) return;
    Sound().DrawCard();
    CardItem* top = GetLastStockCardFrom();
    if (!top) return;
    bool stockEmpty = top->isRoot();
    if (stockEmpty && (!stockRunCard || stockRunCard->valueMove <= 0)) return;
    std::vector<CardItem*> waste = CardsChildStockTo();
    // An empty stock with an empty waste has nothing to recycle; a press must not use up a recycle.
    if (stockEmpty && waste.size() < 2) return;
    if (hintEffect) hintEffect->stop();
    cardItemA = nullptr;
    session::StageManager* stage = Stage();
    if (!stage) return;
    stage->AddMove();
    double wait = 0.03;
    if (stockEmpty) {
        auto recycle = std::make_unique<ManagerUtils::MoveMultiCardCommand>(true);
        CardItem* destination = stockFromCard;
        for (size_t i = waste.size() - 1; i >= 1; --i) {
            recycle->AddComand(waste[i]->GetMoveCommand(destination->Id()));
            destination = waste[i];
        }
        if (waste.size() >= 3)
            for (size_t i = 1; i < waste.size(); ++i) waste[i]->openCardAnim(false, 6.0f);
        movementManager->SetMovingSpeed(session::Speed::Deck);
        stage->GetExecutor().Execute(std::move(recycle), true);
        wait = 0.4;
    } else {
        CardItem* wasteTop = GetLastStockCardTo();
        stage->OnClickCard(top->Id(), top->parentCard ? top->parentCard->Id() : stockFromCard->Id(), wasteTop->Id());
        ButtonDrawCard();
        platform::StartRoutine(this, DrawHintCheck(top->Rank(), dealNumber_));
    }
    clickMoveCard = false;
    platform::StartRoutine(this, RevealRoutine(RefOf(GetLastStockCardFrom()), wait));
}

platform::Routine SolitaireStageViewHelperClass::DrawHintCheck(int drawnRank, int deal) {
    co_await platform::Wait(0.1);
    if (deal != dealNumber_) co_return;
    for (auto it = tableuStacks.rbegin(); it != tableuStacks.rend(); ++it) {
        CardItem* c = (*it)->childCard();
        if (c && c->CanClick() && c->Rank() + drawnRank == maxRank) {
            ShakeCard(c);
            break;
        }
    }
}

void SolitaireStageViewHelperClass::UndoCard() { platform::StartRoutine(this, UndoCardRoutine()); }

platform::Routine SolitaireStageViewHelperClass::UndoCardRoutine() {
    co_await platform::Wait(0.03);
    platform::Log::Info(std::string(board_messages::kStockTo) + (stockToCard->hasChildCard() ? "true" : "false"));
    platform::Log::Info(std::string(board_messages::kStockFrom) + (stockFromCard->hasChildCard() ? "true" : "false"));
    std::vector<CardItem*> stock = CardsChildStockFrom();
    if (stock.size() >= 3) stock[stock.size() - 2]->openCardAnim(false, 8.0f);
    if (stock.size() >= 2) stock.back()->openCard(true);
    std::vector<CardItem*> waste = CardsChildStockTo();
    for (size_t i = 1; i < waste.size(); ++i) waste[i]->openCard(true);
}

void SolitaireStageViewHelperClass::SetStockRunsValueMove(int delta) {
    if (stockRunCard) stockRunCard->SetValueMove(delta);
}

} // namespace board
