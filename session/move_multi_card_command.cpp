/*
 * Runs the steps of one player action in the order they were added and takes them back in reverse,
 * adjusting the recycle count after the steps if the action used one up.
 */
#include "session/move_multi_card_command.h"

#include "session/i_view_base_commands.h"

namespace ManagerUtils {

void MoveMultiCardCommand::Do() {
    for (auto& command : commands) command->execute();
    if (stockRuns)
        if (IBoardCommands* board = IBoardCommands::instance) board->SetStockRunsValueMove(-1);
}

void MoveMultiCardCommand::Undo() {
    // Later steps may build on earlier ones, so the last is undone first.
    for (auto it = commands.rbegin(); it != commands.rend(); ++it) (*it)->unexecute();
    if (stockRuns)
        if (IBoardCommands* board = IBoardCommands::instance) board->SetStockRunsValueMove(+1);
}

std::string MoveMultiCardCommand::ToString() const {
    std::string text = "MoveMultiCardCommand(";
    for (std::size_t i = 0; i < commands.size(); ++i) text += (i ? ", " : "") + commands[i]->ToString();
    return text + (stockRuns ? "; stock run)" : ")");
}

} // namespace ManagerUtils
