/*
 * Turns play events into messages on the framework's main bus, each carrying one named value.
 */
#include "session/game_events.h"

#include "framework/services/message_manager.h"
#include "framework/services/value.h"

namespace session::game_events {

using framework::MessageManager;
using framework::ValueMap;
namespace ids = framework::message_ids;

void GameStarted(bool daily) {
    // A daily deal sends "DailyChallenge" as screenName, another deal "Game".
    MessageManager::main().PostNotification(ids::kTrackScreen, {},
                                            ValueMap{{"screenName", daily ? kDailyScreen : kGameScreen}});
}

void GameWon(int gamesWon) {
    // The count goes out unchanged: the third win gives level 3.
    MessageManager::main().PostNotification(ids::kTrackLevelProgression, {}, ValueMap{{"level", gamesWon}});
}

} // namespace session::game_events
