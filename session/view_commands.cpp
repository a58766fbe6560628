/*
 * Holds the undo steps that reach past a command's own view target to the board, the errors raised
 * by the one-way commands, and the text forms of commands.
 */
#include "session/view_commands.h"

#include "engine/board_view.h"
#include "platform/error.h"

namespace ManagerUtils {

// The card returns to parent_id through the viewer, which must not be null, while both board steps
// are skipped when there is no board. Only the first non-root item with this id is unhidden.
void MoveCardCommand::Undo() {
    viewer->MoveCard(id, parent_id, animation, false);
    if (IBoardCommands* board = IBoardCommands::instance) board->UndoCard();
    if (SolitaireEngine::IBoardView* board = SolitaireEngine::BoardView())
        for (SolitaireEngine::IBoardCardItem* item : board->CardItems())
            if (item && !item->isRoot() && item->Id() == id) {
                item->SetHide(false);
                break;
            }
}

void MoveHintCommand::unexecute() { platform::Raise(kHintCantBeUnexecuted); }
void ShakeCardCommand::unexecute() { platform::Raise(kShakeCantBeUnexecuted); }

// With no board instance there is no row index to step back, so the undo does nothing.
void ClearRowCommand::Undo() {
    if (IBoardCommands* board = IBoardCommands::instance) board->UpIndexClearRow();
}

// Id 5, destination 12 and parent 3 with animation give "MoveCardCommand(5 -> 12, parent 3,
// animated)".
std::string MoveCardCommand::ToString() const {
    return "MoveCardCommand(" + std::to_string(id) + " -> " + std::to_string(dest_id) + ", parent " +
           std::to_string(parent_id) + (animation ? ", animated)" : ")");
}
std::string TurnCardCommand::ToString() const { return "TurnCardCommand(" + std::to_string(id) + ")"; }
std::string ShiftDeckCommand::ToString() const {
    return std::string("ShiftDeckCommand(") + (forward ? "forward)" : "back)");
}
std::string TurnDeckCommand::ToString() const {
    return std::string("TurnDeckCommand(") + (forward ? "forward)" : "back)");
}
std::string MoveHintCommand::ToString() const {
    return "MoveHintCommand(" + std::to_string(id) + " -> " + std::to_string(dest_id) + ")";
}
std::string ShakeCardCommand::ToString() const { return "ShakeCardCommand(" + std::to_string(id) + ")"; }

} // namespace ManagerUtils
