/*
 * Runs commands and keeps the undoable ones beside a parallel list of serial numbers; both lists
 * grow and shrink at the back.
 */
#include "session/command_executor.h"

#include "platform/error.h"
#include "platform/log.h"

namespace ManagerUtils {

void CommandExecutor::Execute(CommandPtr command, bool canUndo) {
    command->execute();
    if (!canUndo) return;
    executedCommands.push_back(std::move(command));
    // The counter never goes back: after 1, 2, 3 and one undo, the next is 4.
    executedSerials.push_back(++lastSerial_);
}

void CommandExecutor::Unexecute() {
    if (executedCommands.empty()) platform::Raise(kNoCommands);
    platform::Log::Info(kUndoLogPrefix + executedCommands.back()->ToString());
    executedCommands.back()->unexecute();
    executedCommands.pop_back();
    if (!executedSerials.empty()) executedSerials.pop_back();
}

} // namespace ManagerUtils
