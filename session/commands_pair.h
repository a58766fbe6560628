#pragma once

#include "session/i_command.h"

namespace ManagerUtils {

// Two commands run as one: the first then the second, undone in the reverse order. The second may be
// absent, and either may itself be a pair.
class CommandsPair : public UndoableCommand {
public:
    CommandsPair(CommandPtr command1, CommandPtr command2)
        : command1(std::move(command1)), command2(std::move(command2)) {}
    std::string ToString() const override;

    CommandPtr command1;
    CommandPtr command2;

protected:
    void Do() override;
    void Undo() override;
};

} // namespace ManagerUtils
