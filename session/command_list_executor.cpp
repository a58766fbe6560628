/*
 * Steps an index through a command list; commands already played stay in it until Reset.
 */
#include "session/command_list_executor.h"

#include "platform/error.h"

namespace ManagerUtils {

void CommandListExecutor::ExecuteNext() {
    if (!HasNext()) platform::Raise(kNoNextCommand);
    listCommands[static_cast<std::size_t>(iterator)]->execute();
    // Not reached when the command raises.
    ++iterator;
}

void CommandListExecutor::Reset() {
    listCommands.clear();
    iterator = 0;
}

} // namespace ManagerUtils
