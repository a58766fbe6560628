#pragma once

#include <memory>
#include <string>

namespace ManagerUtils {

// A change a player's action makes, with the operation that reverses it.
class ICommand {
public:
    virtual ~ICommand() = default;
    virtual void execute() = 0;
    virtual void unexecute() = 0;
    // A short text for the undo log.
    virtual std::string ToString() const { return "Command"; }
};

using CommandPtr = std::unique_ptr<ICommand>;

inline constexpr const char* kAlreadyExecuted = "Cant execute command already executed";
inline constexpr const char* kNotExecutedYet = "Cant undo command not executed yet";

// A command that can be undone: executing it twice, or undoing it when it has not run, is a programming
// error that raises and changes nothing. The work itself goes in Do/Undo; `executed` is set only once Do
// has returned, so a command whose work raised can still be executed.
class UndoableCommand : public ICommand {
public:
    void execute() final;
    void unexecute() final;
    bool IsExecuted() const { return executed; }

protected:
    virtual void Do() = 0;
    virtual void Undo() = 0;
    bool executed = false;
};

} // namespace ManagerUtils
