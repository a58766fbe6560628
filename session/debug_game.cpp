/*
 * Reads the board into a layout on each frame that finds it settled, and logs an error when
 * `table` says the layout does not follow from the game so far. StartTesting clears that record,
 * and checking begins once its delayed routine has set `init`.
 */
#include "session/debug_game.h"

#include "engine/board_view.h"
#include "engine/solver/board_position.h"
#include "platform/error.h"
#include "platform/log.h"
#include "session/i_stage_board.h"

#include <optional>

#include <vector>

namespace session {

DebugGame::DebugGame() = default;

DebugGame::~DebugGame() = default;

void DebugGame::StartTesting(SolitaireEngine::IDebugGame* view, SolitaireEngine::IDebugGame* logic) {
    game1 = view;
    game2 = logic;
    table.Reset();
    // A new start during the delay ends the earlier wait, so it can't switch checking on too
    // early.
    if (startRoutine) platform::StopRoutine(startRoutine);
    startRoutine = platform::StartRoutine(this, StartAfterDelay());
}

platform::Routine DebugGame::StartAfterDelay() {
    co_await platform::Wait(kStartDelay);
    init = true;
}

void DebugGame::Update(float) {
    if (!init) return;
    // Only a settled board: cards on their way somewhere are in no pile yet.
    IStageBoard* board = IStageBoard::instance;
    if (!board || board->IsBusy() || board->IsRemovalPending() || board->IsDealing()) return;
    Check();
}

void DebugGame::Check() {
    SolitaireEngine::IBoardView* view = SolitaireEngine::BoardView();
    if (!view) return;
    std::optional<SolitaireEngine::Pyramid::Layout> layout = SolitaireEngine::Pyramid::LayoutFromBoard(*view);
    if (!layout) {
        // Said once until the table can be read again.
        if (!unreadable) platform::Log::Error(std::string(debug_messages::kTableDiffers) + debug_messages::kUnreadable);
        // Returning before Observe leaves the record in `table` at the last readable look.
        unreadable = true;
        return;
    }
    unreadable = false;
    // An empty result means no difference, and nothing is logged.
    if (auto difference = table.Observe(*layout)) platform::Log::Error(debug_messages::kTableDiffers + *difference);
}

} // namespace session
