#include "session/command_executor.h"

#include "platform/error.h"
#include "platform/log.h"

namespace ManagerUtils {

void CommandExecutor::Execute(CommandPtr command, bool canUndo) {
    command->execute();
    if (canUndo) executedCommands.push_back(std::move(command));
}

void CommandExecutor::Unexecute() {
    if (executedCommands.empty()) platform::Raise(kNoCommands);
    platform::Log::Info(kUndoLogPrefix + executedCommands.back()->ToString());
    executedCommands.back()->unexecute();
    executedCommands.pop_back();
}

} // namespace ManagerUtils
