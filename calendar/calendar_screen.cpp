/*
 * Runs the calendar window for one month at a time, drawing through an AbstractCalendarView. Start
 * picks the month and settles a win just brought back from a daily game; RefreshCalendar then
 * loads the stored days and repaints the grid, arrows and progress, as it does after each month
 * change. The chosen day travels in the shared GameSettings: a click or the preselection writes
 * it, OnPlay starts the game from it, and the next Start reads it back with isGameWon.
 * ShowCalendar has to run before SetCalendar, which relies on its cellBaseShift and active flags.
 * Script callbacks registered in Start expose the same state and controls.
 */
#include "calendar/calendar_screen.h"

#include "board/art/image_settings.h"
#include "calendar/calendar_flow.h"
#include "calendar/smart_orientation_calendar.h"
#include "platform/clock.h"
#include "platform/script.h"
#include "session/game_flow_dispatcher.h"
#include "storage/calendar_keys.h"
#include "storage/game_settings.h"
#include "storage/player_pref_api.h"
#include "storage/sound.h"
#include "ui/ads_facade.h"
#include "ui/dialog_window_screen.h"
#include "ui/hud_controller.h"
#include "ui/pop_up_manager.h"
#include "ui/result_window_screen.h"

#include <cctype>
#include <chrono>

namespace calendar {
namespace {

storage::GameSettings& Settings() { return storage::GameSettings::Instance(); }

CalendarDate Today() {
    const platform::Date today = platform::Clock::Today();
    return {today.year, today.month, today.day};
}

CalendarDate StartDate() {
    const storage::GameSettings& s = Settings();
    return {s.startYear, s.startMonth, s.startDay};
}

std::string Upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

const char* MonthName(int month) { return month >= 1 && month <= 12 ? CalendarIOManager::monthName[month - 1] : ""; }

// The medal's enum value is the index into the sprite list; a value past its end gives null
// instead of reading outside it.
platform::SpritePtr MedalSprite(MedalType medal) {
    const auto& medals = board::art::ImageSettings::Instance().medal;
    const size_t index = static_cast<size_t>(medal);
    return index < medals.size() ? medals[index] : nullptr;
}

// Monday 0 ... Sunday 6.
int WeekdayOfFirst(int month, int year) {
    using namespace std::chrono;
    // iso_encoding counts Monday as 1 and Sunday as 7, so one is taken off to get a grid column. 1
    // May 2024 is a Wednesday: 3 - 1 = 2, and day 1 goes into cell 2.
    const weekday day{sys_days{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} / 1}};
    return static_cast<int>(day.iso_encoding()) - 1;
}

// Also serves as the button callback of the collection and medal windows, where the top window is
// the dialog itself and the calendar stays open below.
void CloseTop() {
    if (ui::PopUpManager* windows = ui::PopUpManager::Instance()) windows->Close();
}

void ClickSound() {
    if (Settings().isSoundSet) storage::Sound::Instance().ButtonClick();
}

// Start registers its script callbacks under these names and OnDisable removes them by the same
// names, so both places must keep using the constants.
constexpr const char* kStateMember = "calendar";
constexpr const char* kPressOwner = "calendar";

} // namespace

// The distance to the next rank is worked out from data.earn, so pass month data built after the
// win was recorded.
std::string MedalAwardText(const CalendarMonthData& data) {
    return "Get a " + MedalName(data.medal) + " ranks!\nneed " +
           std::to_string(CalendarIOManager::MedalToNextType(data.earn, 1)) + " more until next rank!";
}

void CalendarScreen::Start() {
    if (!view) view = &layouts;
    view->ShowMainPanel(true);
    isCalendarPanel = true;
    ioManager = CalendarIOManager();
    view->InitView();
    cellBaseShift = 0;
    const CalendarDate today = Today();
    currentMonth = today.month;
    currentYear = today.year;

    storage::GameSettings& settings = Settings();
    // SetCalendar clears isGameWon and zeroes the date once the win has been shown, so opening the
    // calendar again does not handle the same win twice. Month 0 means no day is pending.
    if (settings.isCalendarGame && settings.isGameWon && settings.calendarGameMonth >= 1 &&
        settings.calendarGameMonth <= 12) {
        const int day = settings.calendarGameDay, month = settings.calendarGameMonth, year = settings.calendarGameYear;
        // The won day's month is shown, so the player sees the day marked.
        currentMonth = month;
        currentYear = year;
        MedalType before = ioManager.CreateTournamentData(month, year).medal;
        // The result window has recorded the win already; when that was the day's first win, the medal
        // before it is the one without this day.
        if (ui::TakeNewlyWonDay() == ui::DailyDay{day, month, year})
            before = CalendarIOManager::GetMedalType(ioManager.CreateTournamentData(month, year).earn - 1, 1);
        // Covers a win that is not in the month's record yet. A day with a nonzero value is left
        // alone, so it is not recorded a second time.
        if (ioManager.GetDayMedal(day, month, year) == 0) ui::RecordWonDay(day, month, year);
        // Read again because the line above may have changed the record. If a first win brought
        // earn to 10, `before` is the medal for 9, and the award window opens just when that medal
        // differs from the one for 10.
        const CalendarMonthData after = ioManager.CreateTournamentData(month, year);
        if (after.medal != before) PopUpGetMedal(after);
    }
    // Must come after the win handling: SetCalendar inside it animates the won day and then wipes
    // the date and isGameWon that the block above reads.
    RefreshCalendar();
    storage::PlayerPrefAPI::Set();

    // The callbacks can be called when the screen is gone, so they keep a node reference and lock
    // it on each call instead of capturing `this`.
    platform::NodeRef self = node().Ref();
    platform::ScriptState::Add(kStateMember, [self]() -> platform::Json {
        auto n = self.lock();
        auto* screen = n ? n->Get<CalendarScreen>() : nullptr;
        return screen ? screen->State() : platform::Json(nullptr);
    });
    platform::ScriptPressTargets::Add(kPressOwner, [self](const std::string& name) -> platform::Node* {
        auto n = self.lock();
        auto* screen = n ? n->Get<CalendarScreen>() : nullptr;
        // Script presses are refused while the window is hidden, and they go to the layout of the
        // current orientation, not to the others kept in step with it.
        if (!screen || !n->ActiveInHierarchy() || !screen->orientation) return nullptr;
        platform::Node* visible = screen->orientation->Visible();
        auto* layout = visible ? visible->Get<CalendarLayoutView>() : nullptr;
        if (!layout) return nullptr;
        // "cell 12" gives index 12. "cell 42" is past the last index, 41, and gives null, as does
        // text that stoi can't parse, which throws. Other names are looked up among the layout's
        // controls.
        if (name.rfind("cell ", 0) == 0) {
            try {
                const int index = std::stoi(name.substr(5));
                return index >= 0 && index < kCellCount ? layout->cellObj[index] : nullptr;
            } catch (const std::exception&) {
                return nullptr;
            }
        }
        return layout->Control(name);
    });
}

void CalendarScreen::OnDisable() {
    platform::ScriptState::Remove(kStateMember);
    platform::ScriptPressTargets::Remove(kPressOwner);
}

void CalendarScreen::OnDestroy() { OnDisable(); }

// Reloads everything that depends on the month, then repaints. Callers set currentMonth and
// currentYear first; the old selection is dropped on the way.
void CalendarScreen::RefreshCalendar() {
    medalRanking = ioManager.LoadMonthRanking(currentMonth, currentYear);
    // A month gets its record the first time it is shown. Days already marked (a win recorded before the
    // month was ever shown) keep their values; every other day reads 0.
    if (!ioManager.HasMonthRanking(currentMonth, currentYear))
        ioManager.SaveMonthRanking(currentMonth, currentYear, medalRanking);
    // Loaded before the panel is drawn, since ShowRankingPanel, OnCollection and State all read
    // this copy.
    tournamentData = ioManager.InitTournament();
    // ShowCalendar reveals just the cells of this month, so cells used by the previous month have
    // to be hidden first.
    view->HideAllCells();
    view->ShowMonthYear(Upper(MonthName(currentMonth)) + " " + std::to_string(currentYear));
    ShowCalendar();
    SetCalendar();
    view->ShowArrows(IsPrevEnabled(), IsNextEnabled());
    isMonthRankingPanel = true;
    ShowRankingPanel();
}

void CalendarScreen::ShowCalendar() {
    ui::AdvertisementManager::HideBanner();
    cellBaseShift = WeekdayOfFirst(currentMonth, currentYear);
    const CalendarDate start = StartDate(), today = Today();
    const int days = storage::DaysInMonth(currentMonth, currentYear);
    for (int d = 1; d <= days; ++d) {
        // March 2024 starts on a Friday, so the shift is 4 and day 31 lands in cell 34. The worst
        // case, shift 6 with 31 days, ends at cell 36, inside the 42 cells.
        const int index = cellBaseShift + d - 1;
        view->CellObjSetActive(index, true);
        // This reset wipes the date, the won mark and the active flag, so it must precede the two
        // calls below. CellObjSetActive comes before both because it makes the cell clickable,
        // which CellViewSetActiveCell then takes back for days that can't be played.
        view->CellViewHideComponents(index);
        view->CellViewSetDate(index, d);
        view->CellViewSetActiveCell(index, IsPlayableDay({currentYear, currentMonth, d}, start, today));
    }
}

void CalendarScreen::SetCalendar() {
    for (int i = 0; i < kCellCount; ++i) view->CellViewShowHalo(i, false);
    int preselected = -1;
    storage::GameSettings& settings = Settings();
    const int days = storage::DaysInMonth(currentMonth, currentYear);
    for (int d = 1; d <= days; ++d) {
        const int index = cellBaseShift + d - 1;
        // The record is indexed from zero, day 1 at 0. Values 1 and 2 both count as won; 0 is a
        // day not won yet.
        const int32_t value = medalRanking[d - 1];
        const bool won = value == 1 || value == 2;
        if (view->CellViewIsActiveCell(index)) {
            // Later days overwrite earlier ones, so the latest playable day not yet won is
            // preselected. With days 1 to 10 playable and 8 and 10 won, that is day 9.
            if (value == 0) preselected = index;
            if (won) view->CellViewShowGoldMedal(index);
        }
        if (d == settings.calendarGameDay && currentMonth == settings.calendarGameMonth &&
            currentYear == settings.calendarGameYear && settings.isGameWon) {
            if (won) view->CellViewAnimateGoldMedal(index);
            // The win is used up here, so paging through the months does not replay the animation.
            // No later day of the loop can match date 0.
            settings.calendarGameDay = settings.calendarGameMonth = settings.calendarGameYear = 0;
            settings.isGameWon = false;
        }
    }
    // A selection of another month must not stay behind: play would start that cell of this month.
    prevClickCellIndex = cellClickIndex = -1;
    // With nothing left to win in this month no cell is selected, and OnPlay does nothing until
    // the player clicks a day.
    if (preselected < 0) return;
    view->CellViewShowHalo(preselected, true);
    cellClickIndex = prevClickCellIndex = preselected;
    const int day = view->CellViewGetDate(preselected);
    // Just the date is stored for a preselected day. The challenge data and isCalendarGame are
    // filled in by OnCellCick, which OnPlay calls.
    settings.calendarGameDay = day;
    settings.calendarGameMonth = currentMonth;
    settings.calendarGameYear = currentYear;
    SetCalendarBottomInfor(day);
}

void CalendarScreen::SetCalendarBottomInfor(int day) {
    // A day beyond the month's end is cut to its last day, such as 31 to 30 in April.
    day = std::min(day, storage::DaysInMonth(currentMonth, currentYear));
    for (platform::Text* label : txtDateTime)
        if (label) label->text = std::string(MonthName(currentMonth)) + " " + std::to_string(day);
}

// The "earn/total" text is more than a label: CalendarLayoutView::ShowRankingPanel splits it at
// the slash to fill the bar and compares the medal name to light the markers. Keep both formats in
// step with it.
void CalendarScreen::ShowRankingPanel() {
    const CalendarInfoData info = ioManager.GetMonthRankingData(currentMonth, currentYear, tournamentData);
    view->ShowRankingPanel(Settings().playerName, isMonthRankingPanel, MedalSprite(info.medal),
                           MedalNameUpper(info.medal), std::to_string(info.earn) + "/" + std::to_string(info.total));
}

// Both sides are set to day 1, so only year and month count. With a start date of 15 March, April
// can go back and March can't.
bool CalendarScreen::IsPrevEnabled() const {
    const CalendarDate start = StartDate();
    return CalendarDate{currentYear, currentMonth, 1} > CalendarDate{start.year, start.month, 1};
}

bool CalendarScreen::IsNextEnabled() const {
    const CalendarDate today = Today();
    return CalendarDate{currentYear, currentMonth, 1} < CalendarDate{today.year, today.month, 1};
}

// --- controls ---

void CalendarScreen::OnCellCick(int cell) {
    // Days outside the playable range are refused here too, so a direct call can't choose one.
    if (cell < 0 || cell >= kCellCount || !view->CellViewIsActiveCell(cell)) return;
    // The old halo goes off before the new one comes on; in the other order, choosing the selected
    // cell again would leave it without a halo.
    if (prevClickCellIndex >= 0) view->CellViewShowHalo(prevClickCellIndex, false);
    view->CellViewShowHalo(cell, true);
    prevClickCellIndex = cell;
    ClickSound();
    const int day = view->CellViewGetDate(cell);
    storage::GameSettings& settings = Settings();
    settings.calendarData = ioManager.GetDayChallenge(day, currentMonth, currentYear);
    settings.isCalendarGame = true;
    settings.calendarGameDay = day;
    settings.calendarGameMonth = currentMonth;
    settings.calendarGameYear = currentYear;
    settings.calendarTryEarnPoints = 1;
    settings.calendarIsOneCardSet = settings.isOneCardSet;
    SetCalendarBottomInfor(day);
}

void CalendarScreen::OnPlay() {
    // Nothing to start until a day is chosen (every day of the month may be won already).
    if (prevClickCellIndex < 0) return;
    storage::GameSettings& settings = Settings();
    // The player's own mode comes back after the daily game; over a daily game it is saved already (that
    // game's mode is always clear-all).
    if (!CalendarOpenedOverDailyGame()) settings.isPrevClearAllMode = settings.isClearAllMode;
    // Set after the player's mode has been saved above; the other way round, the saved value would
    // always be true.
    settings.isClearAllMode = true;
    if (ui::HUDController* hud = ui::HUDController::Instance()) hud->VisibleLayout(true);
    // Repeats the click for the selected cell, because a preselected day has no challenge data in
    // the settings until this runs.
    OnCellCick(prevClickCellIndex);
    MarkCalendarPlayed();
    CloseTop();
    if (session::GameFlowDispatcher* dispatcher = session::GameFlowDispatcher::instance)
        dispatcher->FromCalendarToGame();
    if (ui::HUDController* hud = ui::HUDController::Instance()) {
        hud->UpdateGameMode();
        hud->ShowAdsCalendarStart();
    }
}

void CalendarScreen::OnPrevMonth() {
    // Checked again here, so the month can't pass the start month even if the call does not come
    // from a visible arrow.
    if (!IsPrevEnabled()) return;
    ClickSound();
    if (--currentMonth < 1) {
        currentMonth = 12;
        --currentYear;
    }
    RefreshCalendar();
}

void CalendarScreen::OnNextMonth() {
    if (!IsNextEnabled()) return;
    ClickSound();
    // December 2024 becomes month 13, which wraps to January 2025.
    if (++currentMonth > 12) {
        currentMonth = 1;
        ++currentYear;
    }
    RefreshCalendar();
}

void CalendarScreen::OnChalengeBack() {
    isCalendarPanel = true;
    view->ShowMainPanel(true);
}

void CalendarScreen::OnCollection() {
    ui::PopUpManager* windows = ui::PopUpManager::Instance();
    if (!windows) return;
    std::vector<ui::CollectionData> data;
    for (const CollectionMonth& month : SixMonthCollection(ioManager, currentMonth, currentYear, tournamentData))
        data.push_back({MedalSprite(month.medal), month.label});
    windows->ShowCollection(calendar_texts::kCollectionTitle, std::move(data),
                            {{calendar_texts::kReturnToCalendar, 1, CloseTop}});
}

void CalendarScreen::OnRanking(bool isMonth) {
    // The flag goes to the view alone; the figures are the month's in both cases. RefreshCalendar
    // sets it back to true.
    isMonthRankingPanel = isMonth;
    ShowRankingPanel();
}

// Unlike OnClose, this brings back the HUD layout and the banner that ShowCalendar hid.
void CalendarScreen::BackToMenu() {
    if (ui::HUDController* hud = ui::HUDController::Instance()) hud->VisibleLayout(true);
    CloseTop();
    ui::AdvertisementManager::ShowBanner();
}

void CalendarScreen::OnClose() { CloseTop(); }

void CalendarScreen::PopUpGetMedal(const CalendarMonthData& data) {
    if (ui::PopUpManager* windows = ui::PopUpManager::Instance())
        windows->ShowEarnMedal(MedalSprite(data.medal), MedalAwardText(data), {{calendar_texts::kOk, 1, CloseTop}});
}

// Builds a snapshot for scripts without changing anything. Before Start has set a view it is an
// empty object.
platform::Json CalendarScreen::State() const {
    platform::Json state = platform::Json::object();
    if (!view) return state;
    state["month"] = currentMonth;
    state["year"] = currentYear;
    state["title"] = Upper(MonthName(currentMonth)) + " " + std::to_string(currentYear);
    platform::Json cells = platform::Json::array();
    // Cell details come straight from the first layout, not through `view`. If there is none, or
    // it is another kind of view, each day is still listed, with day -1 and its flags false.
    const CalendarLayoutView* first = layouts.collection.empty()
                                          ? nullptr
                                          : dynamic_cast<const CalendarLayoutView*>(layouts.collection.front());
    const int days = storage::DaysInMonth(currentMonth, currentYear);
    for (int d = 1; d <= days; ++d) {
        const int index = cellBaseShift + d - 1;
        const CellView* cell = first ? first->Cell(index) : nullptr;
        cells.push_back({{"cell", index},
                         {"day", cell ? cell->dateNumb : -1},
                         {"active", cell && cell->isActiveCell},
                         {"won", cell && cell->isWon},
                         {"halo", cell && cell->haloObj && cell->haloObj->activeSelf()}});
    }
    state["cells"] = cells;
    if (prevClickCellIndex >= 0 && first && first->Cell(prevClickCellIndex))
        state["selected"] = {{"cell", prevClickCellIndex}, {"day", first->Cell(prevClickCellIndex)->dateNumb}};
    else state["selected"] = nullptr;
    state["prev"] = IsPrevEnabled();
    state["next"] = IsNextEnabled();
    const CalendarInfoData info = ioManager.GetMonthRankingData(currentMonth, currentYear, tournamentData);
    state["medal"] = MedalNameUpper(info.medal);
    state["progress"] = std::to_string(info.earn) + "/" + std::to_string(info.total);
    platform::Json labels = platform::Json::array();
    for (const platform::Text* label : txtDateTime) labels.push_back(label ? label->text : "");
    state["labels"] = labels;
    state["layout"] = orientation ? SmartOrientationCalendar::KindName(orientation->kind) : "";
    return state;
}

} // namespace calendar
