#pragma once

namespace session {

// What the game tells the services about its play, as messages on the framework's bus: whoever listens (the
// analytics manager) reports it, and with nobody listening a message is simply lost.
namespace game_events {

// Screen names a new deal is reported under.
inline constexpr const char* kGameScreen = "Game";
inline constexpr const char* kDailyScreen = "DailyChallenge";

// A new deal is on the table: a daily challenge's or a game of the player's own mode.
void GameStarted(bool daily);
// A game was won; gamesWon counts every win so far (both columns of the statistics), this one included, and is
// reported as the player's level.
void GameWon(int gamesWon);

} // namespace game_events
} // namespace session
