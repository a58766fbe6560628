/*
 * Fills the windows shown after a game: the normal result, the daily challenge result and a splash
 * that closes by timer. On both result screens Init copies the caller's lines and button models
 * and samples isGameWon, so it has to run before the build step that turns them into labels and
 * buttons. The daily build also records a won day and parks it in a static slot, which
 * TakeNewlyWonDay empties for the calendar.
 */
#include "ui/result_window_screen.h"

#include "platform/prefs.h"
#include "session/stage_manager.h"
#include "storage/calendar_keys.h"
#include "storage/game_settings.h"
#include "storage/player_pref_api.h"
#include "ui/pop_up_manager.h"

#include <cctype>
#include <utility>

namespace ui {

const std::array<const char*, 12> kMonthNames = {"January", "Fabruary", "March",     "April",   "May",      "June",
                                                 "July",    "August",   "September", "October", "November", "December"};

// A month outside 1 to 12 gives an empty name instead of an index out of range, so month 13, day 5
// yields " 5" with its leading space.
std::string DailyDateText(int month, int day) {
    std::string name = month >= 1 && month <= 12 ? kMonthNames[month - 1] : "";
    // toupper is undefined for negative values, which a plain char can hold, hence the cast first.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name + " " + std::to_string(day);
}

namespace {
std::optional<DailyDay>& NewlyWonDay() {
    static std::optional<DailyDay> day;
    return day;
}
} // namespace

// Reading empties the slot, so a second call returns nullopt until another first win is recorded.
std::optional<DailyDay> TakeNewlyWonDay() { return std::exchange(NewlyWonDay(), std::nullopt); }

// False means either an invalid date or a day already won; in both cases nothing is written. The
// key takes a zero-based day, so the 1st is stored under index 0.
bool RecordWonDay(int day, int month, int year) {
    if (day < 1 || month < 1 || month > 12) return false;
    const std::string key = storage::MonthRecordKey(day - 1, month, year);
    if (platform::Prefs::GetInt(key, 0) != 0) return false;
    platform::Prefs::SetInt(key, 1);
    // Written at once: a win must not be lost when the player never returns to the calendar.
    platform::Prefs::Save();
    return true;
}

// --- ResultWindowScreen ---

void ResultWindowScreen::Init(const ResultTextLineData* title, const std::vector<ResultTextLineData>* list, bool,
                              std::vector<ResultButtonData> models) {
    // Title and list may be null. What they point to is copied, so neither has to outlive this
    // call.
    titleData = title ? std::optional(*title) : std::nullopt;
    isTitle = title != nullptr;
    listData = list ? *list : std::vector<ResultTextLineData>{};
    isList = list && !list->empty();
    buttonData = std::move(models);
    isWin = storage::GameSettings::Instance().isGameWon;
}

void ResultWindowScreen::StartBuild() { platform::StartRoutine(this, Build()); }

platform::Routine ResultWindowScreen::Build() {
    if (isList && listData.size() >= 3) {
        auto set = [](platform::Text* label, const std::string& text) {
            if (label) label->text = text;
        };
        set(currentScoreText, listData[0].text1);
        set(bestScoreText, listData[0].text2);
        set(currentTimeText, listData[1].text1);
        set(bestTimeText, listData[1].text2);
        set(currentMovesText, listData[2].text1);
        set(bestMovesText, listData[2].text2);
    }
    if (buttons.empty() && buttonsRT) buttons = BuildButtons(*buttonsRT, buttonData);
    // The opposite of the current orientation, so the next frame applies the orientation's scale.
    isVertical = platform::Screen::Orientation() != platform::ScreenOrientation::Portrait;
    session::StageManager* stage = session::StageManager::instance;
    if (stage && stage->GetBestTime() && isWin) {
        if (!eff_HighScrore) co_return;
        co_await platform::Wait(0.5);
        eff_HighScrore->SetActive(true);
        if (auto* burst = eff_HighScrore->Get<platform::ParticleBurst>()) burst->Play();
    }
    storage::PlayerPrefAPI::Set();
}

void ResultWindowScreen::Update(float) {
    bool vertical = platform::Screen::Orientation() == platform::ScreenOrientation::Portrait;
    if (vertical == isVertical) return;
    float scale = vertical ? 1.0f : 0.7f;
    node().rect.scale = {scale, scale};
    isVertical = vertical;
}

// --- ScrollWindowScreen ---

void ScrollWindowScreen::Init(const ResultTextLineData* title, const std::vector<ResultTextLineData>* list,
                              bool awarded, std::vector<ResultButtonData> models) {
    titleData = title ? std::optional(*title) : std::nullopt;
    isTitle = title != nullptr;
    listData = list ? *list : std::vector<ResultTextLineData>{};
    isAwarded = awarded;
    buttonData = std::move(models);
    isWin = storage::GameSettings::Instance().isGameWon;
}

void ScrollWindowScreen::Build() {
    const storage::GameSettings& settings = storage::GameSettings::Instance();
    if (winLogoObj) winLogoObj->SetActive(isWin);
    if (dateText) dateText->text = DailyDateText(settings.calendarGameMonth, settings.calendarGameDay);
    // The game's total score: the title when one is given, else the first line.
    const ResultTextLineData* score = titleData ? &*titleData : listData.empty() ? nullptr : &listData.front();
    if (scoreText && score) {
        scoreText->text = score->text1 + (score->text2.empty() ? "" : " " + score->text2);
        // The second colour wins when text2 is shown and that colour is not fully transparent;
        // otherwise the whole line takes the first.
        scoreText->color = score->colorText2.a > 0 && !score->text2.empty() ? score->colorText2 : score->colorText1;
    }
    // The isWin test comes first, so a lost game never reaches the record. Building again for the
    // same day gets false and leaves the slot alone.
    if (isWin && RecordWonDay(settings.calendarGameDay, settings.calendarGameMonth, settings.calendarGameYear))
        NewlyWonDay() = DailyDay{settings.calendarGameDay, settings.calendarGameMonth, settings.calendarGameYear};
    if (buttons.empty() && buttonsRT) buttons = BuildButtons(*buttonsRT, buttonData);
}

// --- WinWindowsScreen ---

void WinWindowsScreen::Start() {
    isAnimating = true;
    timer = 0.0f;
    if (winEffect) winEffect->Play();
    platform::StartRoutine(this, CloseLater());
}

platform::Routine WinWindowsScreen::CloseLater() {
    co_await platform::Wait(kShowSeconds);
    // The manager is looked up after the wait, so a pointer from four seconds earlier is not used.
    if (PopUpManager* manager = PopUpManager::Instance()) manager->Close();
}

} // namespace ui
