/*
 * Gives the model-side commands a readable text with their ids or points, for example
 * "MoveCardSolitCommand(5 -> 30, parent 12)", which MoveMultiCardCommand joins into its own. The
 * texts use only the stored numbers, never the manager.
 */
#include "session/manager_commands.h"

namespace ManagerUtils {

std::string MoveCardSolitCommand::ToString() const {
    return "MoveCardSolitCommand(" + std::to_string(id) + " -> " + std::to_string(dest_id) + ", parent " +
           std::to_string(parent_id) + ")";
}
std::string TurnCardSolitCommand::ToString() const { return "TurnCardSolitCommand(" + std::to_string(id) + ")"; }
std::string SetThronCradCommand::ToString() const { return "SetThronCradCommand(" + std::to_string(id) + ")"; }
std::string SetCommunityCardCommand::ToString() const { return "SetCommunityCardCommand(" + std::to_string(id) + ")"; }
std::string ScoringCommand::ToString() const { return "ScoringCommand(" + std::to_string(score) + ")"; }

} // namespace ManagerUtils
