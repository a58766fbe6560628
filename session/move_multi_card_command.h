#pragma once

#include "session/i_command.h"

#include <vector>

namespace ManagerUtils {

// One player action made of several commands (a pair removal with its points and row-clear step, or the
// return of the waste to the stock), so that one undo reverses all of it. With `stockRuns` set it also uses
// up one recycle of the stock, given back on undo.
class MoveMultiCardCommand : public UndoableCommand {
public:
    explicit MoveMultiCardCommand(bool stockRuns) : stockRuns(stockRuns) {}
    void AddComand(CommandPtr command) { commands.push_back(std::move(command)); }
    std::string ToString() const override;

    std::vector<CommandPtr> commands;
    bool stockRuns = false;

protected:
    void Do() override;
    void Undo() override;
};

} // namespace ManagerUtils
