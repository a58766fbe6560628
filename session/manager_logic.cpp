/*
 * Keeps the figures of the game in play and shows them on the HUD when there is one. InitScoring
 * resets them, StartCountGame marks the game as begun at the first action and counts it once, and
 * the scoring methods change them during play. At the end SetStopStatsAndSetting stores the
 * outcome in the shared settings, and SetStatsScoreAndTime hands a win to the statistics. The
 * string helpers at the bottom format numbers for display.
 */
#include "session/manager_logic.h"

#include "session/i_stage_hud.h"
#include "storage/game_settings.h"
#include "storage/stats_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace session {
namespace {

storage::GameSettings& Settings() { return storage::GameSettings::Instance(); }

// score + value held within int: a cumulative score carried from game to game must not wrap round.
int SaturatingSum(int score, double value) {
    double sum = static_cast<double>(score) + value;
    return static_cast<int>(
        std::clamp(sum, double{std::numeric_limits<int>::min()}, double{std::numeric_limits<int>::max()}));
}

// The scene's statistics, which count the game by their own rules; null when the scene has none.
storage::StatsSettings* Stats() {
    return storage::StatsSettings::Exists() ? &storage::StatsSettings::Instance() : nullptr;
}

} // namespace

bool Timer::Tick(float time) {
    float t = currentTime + time;
    // With a 10 second alarm, 9.9 + 0.2 gives 10.1, which fires and restarts from 0, not 0.1.
    // Reaching exactly 10.0 does not fire yet.
    currentTime = t <= alarmTime ? t : 0.0f;
    return t > alarmTime;
}

void ManagerLogic::InitScoring() {
    storage::GameSettings& settings = Settings();
    moves = 0;
    timer = 0.0f;
    score = 0;
    // Cumulative Vegas play goes on from the total that SetStopStatsAndSetting stored, kept
    // separately for one-card and three-card draw.
    if (settings.isComulativeVegasSet)
        score = settings.isOneCardSet ? settings.scoreComulativeVegasOne : settings.scoreComulativeVegasThree;
    scoreIncreaseTimer.Clear();
    hintTimer.Clear();
    isAllowBlinkHint = true;
    settings.isGameStarted = false;
    isGameWin = false;
    countDeckTurn = 0;
    isAllowAutoComplete = true;
    isAllowFinish = true;
}

void ManagerLogic::AddScore(int value) {
    // Saturates: a cumulative score carried from game to game must not wrap round.
    score = SaturatingSum(score, value);
    // Only standard scoring stops at zero: 1 point less 2 becomes 0 there and -1 in the other
    // modes.
    if (Settings().isStandardSet && score < 0) score = 0;
    if (hud) hud->SetScore(score);
}

void ManagerLogic::AddMoves() {
    ++moves;
    if (hud) hud->SetMove(moves);
}

void ManagerLogic::StartCountGame() {
    // Must come before the early return below, because every action restarts the idle countdown,
    // not just the first.
    hintTimer.Clear();
    isAllowBlinkHint = true;
    storage::GameSettings& settings = Settings();
    if (settings.isGameStarted) return;
    settings.isGameStarted = true;
    if (storage::StatsSettings* stats = Stats()) stats->CountGamePlayed();
}

void ManagerLogic::SetStopStatsAndSetting() {
    storage::GameSettings& settings = Settings();
    settings.isGameWon = isGameWin;
    if (!settings.isComulativeVegasSet) return;
    if (settings.isOneCardSet) settings.scoreComulativeVegasOne = score;
    else settings.scoreComulativeVegasThree = score;
}

void ManagerLogic::SetStatsScoreAndTime(int finalScore, int time, int moveCount) {
    if (storage::StatsSettings* stats = Stats()) stats->CountWin(finalScore, time, moveCount);
}

// A game of 120 seconds earns 10000 / 120 = 83.3, cut to 83 points; a timer at zero earns nothing.
void ManagerLogic::AddScoreTimeBonus() {
    // The bonus shrinks with the time taken; it is added as it is, without the clamp of AddScore.
    if (timer > 0.0f)
        score = SaturatingSum(score, std::trunc(std::min(10000.0f / timer, float(std::numeric_limits<int>::max()))));
    if (hud) hud->SetScore(score);
}

int ManagerLogic::GetGameTypeIndex() { return Settings().isClearAllMode ? 1 : 0; }

void ManagerLogic::ShowTime() {
    if (hud) hud->SetTime(WholeSeconds());
}

} // namespace session

namespace ConvertSolitaire {

std::string StringsConvert::DoubleDigit(int value) {
    std::string text = std::to_string(value);
    return text.size() == 1 ? "0" + text : text;
}

std::string StringsConvert::ConvertToMinutesSeconds(int value) {
    std::string text;
    if (value >= 3600) {
        text = std::to_string(value / 3600) + "h:";
        // Leaves the part below one hour: 3725 becomes "1h:" and 125, which then gives "02:05".
        value %= 3600;
    }
    if (value < 60) return text + "00:" + DoubleDigit(value);
    return text + DoubleDigit(value / 60) + ":" + DoubleDigit(value % 60);
}

std::string StringsConvert::ConvertToComaFormat(int value) {
    std::string digits = std::to_string(std::abs(value));
    std::string out;
    int count = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        // Digits are taken from the right, so 1250 yields 0, 5, 2, then a comma before the 1:
        // "1,250".
        if (count > 0 && count % 3 == 0) out.insert(out.begin(), ',');
        out.insert(out.begin(), *it);
        ++count;
    }
    return value < 0 ? "-" + out : out;
}

std::string StringsConvert::ConcatPersent(int value) { return std::to_string(value) + "%"; }

} // namespace ConvertSolitaire
