#pragma once

#include "session/i_command.h"

#include <cstdint>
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
    void Reset() {
        executedCommands.clear();
        executedSerials.clear();
    }

    std::vector<CommandPtr> executedCommands;
    // Each kept command's number, counted over the executor's life in the order they were executed, beside
    // it: an undone command and a new one made after it tell apart even where the new one reuses the old
    // one's memory.
    std::vector<uint64_t> executedSerials;

private:
    uint64_t lastSerial_ = 0;
};

} // namespace ManagerUtils
