#pragma once

#include "session/i_command.h"

#include <vector>

namespace ManagerUtils {

// Runs the commands of one game and keeps the undoable ones, oldest first, for the Undo button. The
// history has no size limit.
class CommandExecutor {
public:
    static constexpr const char* kNoCommands = "no commands found";
    static constexpr const char* kUndoLogPrefix = "executedCommands ";

    // Executes the command; with `canUndo` it joins the history once it has run. A command whose execution
    // raised is not kept.
    void Execute(CommandPtr command, bool canUndo);
    // Reverses the newest command and drops it; raises kNoCommands when there is none.
    void Unexecute();
    bool HasCommands() const { return !executedCommands.empty(); }
    // Forgets the history without undoing anything.
    void Reset() { executedCommands.clear(); }

    std::vector<CommandPtr> executedCommands;
};

} // namespace ManagerUtils
