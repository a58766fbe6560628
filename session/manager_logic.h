#pragma once

#include <string>

namespace session {

class IStageHud;

// A countdown that fires once per period and starts again from zero (the overshoot is dropped).
class Timer {
public:
    explicit Timer(float alarmTime) : alarmTime(alarmTime) {}
    // Advances by `time` seconds; true when the period has passed.
    bool Tick(float time);
    void Clear() { currentTime = 0.0f; }

    float alarmTime = 0.0f;   // seconds
    float currentTime = 0.0f; // seconds
};

// The running figures of one game: score, moves, play time, the two countdowns and the flags that gate
// hints, completion and the end of the game. Reset at every deal and restart.
class ManagerLogic {
public:
    static constexpr float SCORE_TIME = 10.0f; // seconds
    static constexpr float HINT_TIME = 10.0f;  // seconds of idle play before the automatic hint
    static constexpr int DECK_TURN_LIMIT = 2;
    static constexpr int SCORE_TIME_DECREASE = -2;
    static constexpr int SCORE_VEGAS_DECREASE = -52;

    ManagerLogic() = default;

    int moves = 0;
    float timer = 0.0f; // seconds of play
    int score = 0;
    Timer scoreIncreaseTimer{SCORE_TIME};
    Timer hintTimer{HINT_TIME};
    int countDeckTurn = 0;
    bool isGameWin = false;
    bool isAllowBlinkHint = true;
    bool isAllowAutoComplete = true;
    bool isAllowFinish = true;

    // Where the figures are shown; may be null.
    IStageHud* hud = nullptr;

    void InitScoring();
    void AddScore(int value);
    void AddMoves();
    // The first thing of every player action: the clock starts with the first one.
    void StartCountGame();
    void SetStopStatsAndSetting();
    void SetStatsScoreAndTime(int score, int time, int moves);
    // Clock and automatic hint step of one frame. `blinkHint` is asked to blink a hint when one is due and
    // answers whether it did.
    template <typename BlinkHint> void IncreaseTimers(float dt, BlinkHint&& blinkHint);
    void AddScoreTimeBonus();
    // The whole seconds of play, as the HUD and the statistics show them.
    int WholeSeconds() const { return static_cast<int>(timer); }
    static int GetGameTypeIndex();

private:
    void ShowTime();
};

template <typename BlinkHint> void ManagerLogic::IncreaseTimers(float dt, BlinkHint&& blinkHint) {
    timer += dt;
    ShowTime();
    if (hintTimer.Tick(dt) && isAllowBlinkHint && blinkHint()) isAllowBlinkHint = false;
}

} // namespace session

namespace ConvertSolitaire {

// The text forms of the result screens.
class StringsConvert {
public:
    // 5 -> "00:05", 75 -> "01:15", 3725 -> "1h:02:05".
    static std::string ConvertToMinutesSeconds(int value);
    static std::string DoubleDigit(int value);
    // 1234567 -> "1,234,567".
    static std::string ConvertToComaFormat(int value);
    static std::string ConcatPersent(int value);
};

} // namespace ConvertSolitaire
