/*
 * Guards Do and Undo with `executed`, so Undo needs a completed Do.
 */
#include "session/i_command.h"

#include "platform/error.h"

namespace ManagerUtils {

void UndoableCommand::execute() {
    if (executed) platform::Raise(kAlreadyExecuted);
    Do();
    executed = true;
}

void UndoableCommand::unexecute() {
    if (!executed) platform::Raise(kNotExecutedYet);
    Undo();
    // Stays set if Undo raises.
    executed = false;
}

} // namespace ManagerUtils
