/*
 * Forwards each call to both commands, skipping an absent one.
 */
#include "session/commands_pair.h"

namespace ManagerUtils {

void CommandsPair::Do() {
    if (command1) command1->execute();
    if (command2) command2->execute();
}

// The second command ran on the state the first one left, so it has to be reversed first.
void CommandsPair::Undo() {
    if (command2) command2->unexecute();
    if (command1) command1->unexecute();
}

std::string CommandsPair::ToString() const {
    return "CommandsPair(" + (command1 ? command1->ToString() : std::string("-")) + ", " +
           (command2 ? command2->ToString() : std::string("-")) + ")";
}

} // namespace ManagerUtils
