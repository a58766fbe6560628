/*
 * Chooses hints and plays them. SelectHints prefers the engine's search and otherwise has the
 * board read for StockFallbackHint. PlayHints turns the chosen list into view commands for the
 * scene's list runner, and either the end of the list or a tap hides the tap catcher.
 */
#include "session/hints.h"

#include "engine/board_view.h"
#include "session/command_list_updater.h"
#include "session/i_stage_board.h"
#include "session/view_commands.h"

#include <memory>

namespace session {
namespace {

using SolitaireEngine::Model::ContractCommand;

// A pile from its top card down to its root, returned bottom first without the root.
std::vector<HintCard> PileCards(SolitaireEngine::IBoardCardItem* top) {
    std::vector<HintCard> cards;
    // The walk goes down from the top, so inserting at the front leaves the top card last, which
    // StockFallbackHint relies on. A null top gives an empty list.
    for (SolitaireEngine::IBoardCardItem* c = top; c && !c->isRoot(); c = c->ParentCard())
        cards.insert(cards.begin(), HintCard{c->Id(), c->Rank()});
    return cards;
}

// Two cards are partners when their ranks add up to this, such as 4 and 9.
constexpr int kPairSum = 13;

} // namespace

HintBoardState ReadHintBoard(SolitaireEngine::IBoardView& board, bool noRecycleLeft) {
    HintBoardState state;
    for (SolitaireEngine::IBoardCardItem* card : board.CardsCanClick())
        if (card) state.clickable.push_back({card->Id(), card->Rank()});
    state.stockFrom = PileCards(board.GetLastStockCardFrom());
    state.stockTo = PileCards(board.GetLastStockCardTo());
    state.noRecycleLeft = noRecycleLeft;
    return state;
}

// Free cards are tried in slot order, and for each one the stock is searched before the waste,
// from the bottom up.
std::vector<ContractCommand> StockFallbackHint(const HintBoardState& board) {
    for (const HintCard& free : board.clickable)
        for (const std::vector<HintCard>* pile : {&board.stockFrom, &board.stockTo})
            for (size_t i = 0; i < pile->size(); ++i) {
                if ((*pile)[i].rank + free.rank != kPairSum) continue;
                // In a pile of three cards only index 2 is the top.
                bool onTop = i + 1 == pile->size();
                if (!onTop && board.noRecycleLeft) return {};
                return {ContractCommand(ContractCommand::State::Nothing, -1, -1)};
            }
    return {};
}

std::vector<ContractCommand> SelectHints(const std::function<std::vector<ContractCommand>()>& engineSearch,
                                         const std::function<HintBoardState()>& readBoard) {
    if (engineSearch && !engineSearch().empty()) return engineSearch();
    // The board is read only when the search gave nothing.
    if (!readBoard) return {};
    return StockFallbackHint(readBoard());
}

void PlayHints(const std::vector<ContractCommand>& hints) {
    ManagerUtils::CommandListUpdater* runner = ManagerUtils::CommandListUpdater::instanse;
    IStageBoard* board = IStageBoard::instance;
    // Done before the runner is checked, so moving cards land even when no hint can play.
    if (board) board->ClearAllMoves();
    if (!runner) return;
    // ExecuteList appends, so commands left from an earlier hint would otherwise play first.
    runner->Reset();
    ManagerUtils::IViewBaseCommands* viewer = board ? board->View() : nullptr;
    std::vector<ManagerUtils::CommandPtr> list;
    if (viewer)
        for (const ContractCommand& hint : hints)
            list.push_back(std::make_unique<ManagerUtils::MoveHintCommand>(viewer, hint.idFrom, hint.idTo));
    if (board) board->SetMovingSpeed(Speed::Hint);
    // Both handlers look the scene's objects up when they run: the scene may have changed meanwhile.
    auto hide = [] {
        if (IHintTapCatcher* catcher = IHintTapCatcher::instance) catcher->HideTapCatcher();
    };
    if (IHintTapCatcher* catcher = IHintTapCatcher::instance)
        catcher->ShowTapCatcher([hide] {
            // Reset also drops the runner's end callback, so hide() must be called directly below.
            if (auto* r = ManagerUtils::CommandListUpdater::instanse) r->Reset();
            if (IStageBoard* b = IStageBoard::instance) b->ClearAllMoves();
            hide();
        });
    runner->ExecuteList(std::move(list), nullptr, hide);
}

} // namespace session
