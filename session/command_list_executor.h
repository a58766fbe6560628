#pragma once

#include "session/i_command.h"

#include <vector>

namespace ManagerUtils {

// Plays a list of commands one at a time (the hint display). Nothing it runs enters the undo history.
class CommandListExecutor {
public:
    static constexpr const char* kNoNextCommand = "no next command";

    void Add(CommandPtr command) { listCommands.push_back(std::move(command)); }
    bool HasNext() const { return iterator < static_cast<int>(listCommands.size()); }
    // Runs the next command; raises kNoNextCommand past the end.
    void ExecuteNext();
    void Reset();

    int iterator = 0;
    std::vector<CommandPtr> listCommands;
};

} // namespace ManagerUtils
