#pragma once

#include <functional>
#include <string>

namespace session {

// What the result window shows after a won game, as display texts: this game's score, time and moves and
// the records of its statistics column. A daily game's result has only its score.
struct GameResult {
    enum class Kind { Standard, Daily };
    Kind kind = Kind::Standard;
    std::string score; // digits; a daily score with thousands commas ("1,250")
    std::string time;  // "mm:ss"
    std::string moves;
    // The records of the game's column; empty when the scene keeps no statistics.
    std::string bestScore;
    std::string bestTime;
    std::string bestMoves;
};

// The HUD calls the stage and the board make. The scene's HUD sets `instance` while it exists; with none,
// the calls are skipped.
class IStageHud {
public:
    static inline IStageHud* instance = nullptr;

    virtual ~IStageHud() = default;
    virtual void ResetStatusBars() = 0;
    virtual void SetScore(int score) = 0;
    virtual void SetMove(int moves) = 0;
    virtual void SetTime(int seconds) = 0;
    // Which status bars show: moves and time, and the score.
    virtual void ShowStatusBars(bool moveTime, bool score) = 0;
    // The game-mode label ("WINNING", "DAILY" or "RANDOM").
    virtual void RefreshGameModeLabel() = 0;
    virtual void VisibleLayout(bool visible) = 0;
    // The full-screen input blocker, shown while the cards are dealt.
    virtual void ShowInputBlocker() = 0;
    // Hides the full-screen and the partial blocker.
    virtual void HideInputBlockers() = 0;
    // The end of a won game: the win notice, then `onClose` when the player closes it.
    virtual void ShowWin(std::function<void()> onClose) = 0;
    // The result of a won game, with the "New Game" action (a daily game's: "Continue").
    virtual void ShowResult(const GameResult& result, std::function<void()> onNewGame) = 0;
    // Show solution found no winning line for the deal: proven lost from its start (`lost`) or too deep for
    // the solver to decide.
    virtual void ShowNoSolution(bool /*lost*/) {}
};

} // namespace session
