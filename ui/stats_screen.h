/*
 * Shows the statistics as label columns with calendar totals beside them. Start and a confirmed
 * reset both go through Init, which recalculates the derived figures, then the calendar totals,
 * then writes the labels. Labels are plain pointers that the template fills in, and one left null
 * is skipped.
 */
#pragma once

#include "platform/scene.h"

#include <array>
#include <cstdint>
#include <string>

namespace ui {

// One column of statistics labels.
class StatsGroup {
public:
    platform::Text *GamesPlayed = nullptr, *GamesWon = nullptr, *Moves = nullptr, *WinRate = nullptr,
                   *HighScores = nullptr, *ShortestTime = nullptr, *AVGGame = nullptr, *TotalsRowClears = nullptr,
                   *AVGRowPerGame = nullptr;

    void SetGamesPlayed(const std::string& text) { Set(GamesPlayed, text); }
    void SetGamesWon(const std::string& text) { Set(GamesWon, text); }
    void SetMoves(const std::string& text) { Set(Moves, text); }
    void SetWinRate(const std::string& text) { Set(WinRate, text); }
    void SetHighScore(const std::string& text) { Set(HighScores, text); }
    void SetShortestTime(const std::string& text) { Set(ShortestTime, text); }
    void SetAVGGame(const std::string& text) { Set(AVGGame, text); }
    void SetTotalsRowClears(const std::string& text) { Set(TotalsRowClears, text); }
    void SetAVGRowPerGame(const std::string& text) { Set(AVGRowPerGame, text); }

private:
    static void Set(platform::Text* label, const std::string& text) {
        if (label) label->text = text;
    }
};

// The statistics window: both columns side by side, the calendar totals, and the reset.
class StatsScreen : public platform::Behaviour {
public:
    static constexpr int COUNT_GAME_TYPE = 2;

    // The index is also the game type's index in the stored statistics, so column 0 shows entry 0
    // of each array there.
    std::array<StatsGroup, COUNT_GAME_TYPE> statsGroups;
    platform::Text* textCrowns = nullptr;
    platform::Text* textTropy = nullptr;
    int32_t crowns = 0;
    int32_t tropy = 0;
    int32_t positionStats = 0;

    // When the window opens (after its template has wired the labels).
    void Start() override;
    void Init();
    // Only asks. The reset runs in the dialog's "Ok", which holds a weak reference to this window
    // because the window may be gone by then.
    void OnResetStats();
    void OnBack();

private:
    // Counts won days and trophies from the calendar's start year up to today, or from the current
    // year when the start year isn't set.
    void CalculateDaily();
    void ShowStats();
};

namespace stats_texts {
inline constexpr const char* kResetTitle = "RESET STATS";
inline constexpr const char* kResetMessage = "Delete all stats data.\nAre you sure?";
inline constexpr const char* kOk = "Ok";
inline constexpr const char* kCancel = "Cancel";
} // namespace stats_texts

} // namespace ui
