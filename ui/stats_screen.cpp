#include "ui/stats_screen.h"

#include "platform/clock.h"
#include "storage/game_settings.h"
#include "storage/stats_settings.h"
#include "ui/pop_up_manager.h"
#include "ui/result_button.h"

namespace ui {

void StatsScreen::Start() {
    crowns = 0;
    Init();
}

void StatsScreen::Init() {
    positionStats = 0;
    // Without the scene's statistics there is nothing to show; the labels keep their last texts.
    if (storage::StatsSettings::Exists()) storage::StatsSettings::Instance().RecalculateDerived();
    CalculateDaily();
    ShowStats();
}

void StatsScreen::CalculateDaily() {
    crowns = 0;
    tropy = 0;
    platform::Date today = platform::Clock::Today();
    // Before the calendar has set its start date the year is 0; no month before this year can hold a won
    // day then, and walking two thousand empty years only costs time.
    int startYear = storage::GameSettings::Instance().startYear;
    if (startYear <= 0) startYear = today.year;
    storage::CalendarTotals totals = storage::ComputeCalendarTotals(startYear, today);
    crowns = totals.wonDays;
    tropy = totals.trophies;
    if (textCrowns) textCrowns->text = std::to_string(crowns);
    if (textTropy) textTropy->text = std::to_string(tropy);
}

void StatsScreen::ShowStats() {
    if (!storage::StatsSettings::Exists()) return;
    const storage::StatsSettings& stats = storage::StatsSettings::Instance();
    for (int c = 0; c < COUNT_GAME_TYPE; ++c) {
        StatsGroup& group = statsGroups[c];
        group.SetGamesPlayed(std::to_string(stats.gamesPlayed[c]));
        group.SetGamesWon(std::to_string(stats.gamesWon[c]));
        group.SetMoves(storage::FormatMoves(stats.moves[c]));
        group.SetWinRate(storage::FormatPercent(stats.winRate[c]));
        group.SetHighScore(std::to_string(stats.highScore[c]));
        group.SetShortestTime(storage::FormatStatsTime(stats.shortestTime[c]));
        group.SetAVGGame(storage::FormatStatsTime(stats.avgTimePerGame[c]));
        group.SetTotalsRowClears(std::to_string(stats.totalClearRows[c]));
        group.SetAVGRowPerGame(std::to_string(stats.avgRowPerGame[c]));
    }
}

void StatsScreen::OnResetStats() {
    PopUpManager* manager = PopUpManager::Instance();
    if (!manager) return;
    platform::NodeRef self = node().Ref();
    manager->ShowDialog(stats_texts::kResetTitle, stats_texts::kResetMessage,
                        {{stats_texts::kOk, 2,
                          [self] {
                              if (storage::StatsSettings::Exists()) storage::StatsSettings::Instance().ResetAllStats();
                              // The statistics window may have gone meanwhile; only a live one is refreshed.
                              if (auto window = self.lock(); window && !window->IsDestroyed())
                                  if (auto* screen = window->Get<StatsScreen>()) screen->Init();
                              if (PopUpManager* m = PopUpManager::Instance()) m->Close();
                          }},
                         {stats_texts::kCancel, 0, [] {
                              if (PopUpManager* m = PopUpManager::Instance()) m->Close();
                          }}});
}

void StatsScreen::OnBack() {
    if (PopUpManager* manager = PopUpManager::Instance()) manager->Close();
}

} // namespace ui
