/*
 * Builds the main menu window and answers its entries. RegisterMainMenuTemplate stores a builder
 * that adds a MainMenuScreen to the window, ties the buttons to its methods and hands it the badge
 * node that Start later shows or hides. The settings, statistics, help and new-deal entries close
 * the menu first and then pass the request to the window manager, the game flow dispatcher or the
 * HUD, if it exists. The daily challenge needs standard scoring, so the menu stays open while the
 * player is asked to change it.
 */
#include "ui/main_menu_screen.h"

#include "platform/templates.h"
#include "session/game_flow_dispatcher.h"
#include "storage/game_progress.h"
#include "storage/game_settings.h"
#include "storage/player_pref_api.h"
#include "storage/stats_settings.h"
#include "ui/hud_controller.h"
#include "ui/pop_up_manager.h"
#include "ui/result_button.h"
#include "ui/settings_screen.h"
#include "ui/ui_kit.h"
#include "ui/window_parts.h"

namespace ui {

using platform::Node;
using platform::Vec2;

namespace {
storage::GameSettings& Settings() { return storage::GameSettings::Instance(); }
PopUpManager* Windows() { return PopUpManager::Instance(); }
} // namespace

int32_t MainMenuScreen::GetDayMedal(const platform::Date& day) {
    // An installed function answers for the date as it stands, before the range check below.
    if (dayMedal) return dayMedal(day);
    if (day.day < 1 || day.day > 31) return 0;
    // The record is indexed from 0, so day 15 reads element 14.
    return storage::LoadMonthRecord(day.month, day.year)[static_cast<size_t>(day.day - 1)];
}

void MainMenuScreen::Start() {
    storage::PlayerPrefAPI::Set();
    Show2x(IsShow2x());
}

void MainMenuScreen::ShowCenter() {
    if (PopUpManager* m = Windows()) m->ShowCenter();
}

// Asks whether to switch to standard scoring. Accepting sets the flag that IsCalendarApproveGame
// tests, so the next press on the daily entry passes; it does not open the calendar itself.
// Cancelling closes the dialog and leaves the settings alone.
void MainMenuScreen::PopUpChangeScoring() {
    PopUpManager* m = Windows();
    if (!m) return;
    m->ShowDialog(settings_texts::kScoringTitle, settings_texts::kScoringMessage,
                  {{settings_texts::kOk, 1,
                    [] {
                        Settings().isStandardSet = true;
                        Settings().isComulativeVegasSet = false;
                        Settings().isOneCardSet = true;
                        parts::CloseTop();
                    }},
                   {settings_texts::kCancel, 2, parts::CloseTop}});
}

// Values 1 and 2 hide the badge. An unplayed day holding 0 shows it, as does the 0 that
// GetDayMedal returns for a day outside 1 to 31.
bool MainMenuScreen::IsShow2x() const {
    int32_t medal = GetDayMedal(platform::Clock::Today());
    return medal != 1 && medal != 2;
}

void MainMenuScreen::Show2x(bool visible) {
    // The badge pointer is null until the window builder has made the daily entry.
    if (calebdarDoublerObj) calebdarDoublerObj->SetActive(visible);
}

bool MainMenuScreen::IsCalendarApproveGame() const { return Settings().isStandardSet; }

void MainMenuScreen::OnDebug() {
    // Only in memory: the calendar then reaches back to 1 November 2016 for this run.
    Settings().startDay = 1;
    Settings().startMonth = 11;
    Settings().startYear = 2016;
}

// Clears the game progress; the settings are not touched here.
void MainMenuScreen::OnDebugSettingsClear() { storage::GameProgress::Clear(); }

void MainMenuScreen::OnSettingsEntry() {
    // The menu has to go before the next window opens: CloseTop acts on the top window, so calling
    // it afterwards would close the new one.
    parts::CloseTop();
    // The dispatcher takes precedence; the window manager opens the settings directly when there
    // is none.
    if (session::GameFlowDispatcher* dispatcher = session::GameFlowDispatcher::instance)
        dispatcher->FromManagerToSettings();
    else if (PopUpManager* m = Windows()) m->ShowSettings();
}

void MainMenuScreen::OnStatsEntry() {
    parts::CloseTop();
    if (PopUpManager* m = Windows()) m->ShowStats();
}

void MainMenuScreen::OnHelpEntry() {
    parts::CloseTop();
    if (PopUpManager* m = Windows()) m->ShowManual();
}

void MainMenuScreen::OnDailyEntry() {
    // A daily challenge is scored the standard way; with another scoring the player is asked first.
    if (!IsCalendarApproveGame()) {
        // The menu is still open here and stays beneath the question, so the player can press the
        // entry again after accepting.
        PopUpChangeScoring();
        return;
    }
    parts::CloseTop();
    if (session::GameFlowDispatcher* dispatcher = session::GameFlowDispatcher::instance)
        dispatcher->FromManagerToCalendar();
}

void MainMenuScreen::OnWinningDealEntry() {
    parts::CloseTop();
    // Without a HUD the press just closes the menu.
    if (HUDController* hud = HUDController::Instance()) hud->OnWinningDealEntry();
}

void MainMenuScreen::OnRandomShuffleEntry() {
    parts::CloseTop();
    if (HUDController* hud = HUDController::Instance()) hud->OnRandomShuffleEntry();
}

void MainMenuScreen::OnBack() { parts::CloseTop(); }

namespace {

platform::Templates::Builder MenuWindow() {
    return [](Node& root) {
        Node& panel = parts::WindowPanel(root, {760, 1400}, "MENU");
        auto& screen = root.Add<MainMenuScreen>();
        root.Add<parts::PressTargets>().owner = "MainMenuScreen";
        platform::NodeRef self = root.Ref();
        // Binds a button to a menu method through a reference that is locked at press time, so a
        // press arriving after the window has gone does nothing instead of reaching a dead screen.
        auto on = [self](void (MainMenuScreen::*action)()) -> std::function<void()> {
            return [self, action] {
                if (auto window = self.lock())
                    if (auto* menu = window->Get<MainMenuScreen>()) (menu->*action)();
            };
        };
        struct Entry {
            const char* name;
            const char* caption;
            int skin;
            void (MainMenuScreen::*action)();
        };
        std::vector<Entry> entries = {
            {"daily", "Daily Challenge", 2, &MainMenuScreen::OnDailyEntry},
            {"winning-deal", "Winning Deal", 1, &MainMenuScreen::OnWinningDealEntry},
            {"random-shuffle", "Random Shuffle", 1, &MainMenuScreen::OnRandomShuffleEntry},
            {"settings", "Settings", 0, &MainMenuScreen::OnSettingsEntry},
            {"stats", "Statistics", 0, &MainMenuScreen::OnStatsEntry},
            {"help", "Help", 0, &MainMenuScreen::OnHelpEntry},
            {"center", "Game Centre", 0, &MainMenuScreen::ShowCenter},
#ifndef NDEBUG
            {"debug.startDate", "Dev: calendar from 2016", 3, &MainMenuScreen::OnDebug},
            {"debug.clear", "Dev: clear progress", 3, &MainMenuScreen::OnDebugSettingsClear},
#endif
            {"back", "Back", 1, &MainMenuScreen::OnBack},
        };
        // Keeps the buttons in entry order; the layout function below splits this list into
        // columns.
        std::vector<Node*> rows;
        for (const Entry& e : entries) {
            Node& button = parts::AddButton(panel, {.name = e.name,
                                                    .caption = e.caption,
                                                    .size = {600, 112},
                                                    .skin = e.skin,
                                                    .fontSize = 46,
                                                    .onClick = on(e.action)});
            rows.push_back(&button);
            // The names are plain char pointers, so one side becomes a std::string to compare text
            // and not addresses.
            if (std::string(e.name) == "daily") {
                Node& badge = button.AddChild("Badge2x");
                kit::Place(badge, {1.0f, 1.0f}, {24, 24}, {110, 110});
                auto& disc = badge.Add<platform::Image2D>();
                disc.sprite = kit::CircleSprite(platform::Color::Rgb(0xd8312f));
                // The disc overlaps the button's corner, so it is no raycast target and leaves the
                // press to the button.
                disc.raycastTarget = false;
                Node& label = kit::AddText(badge, "Label", "2x", 46, {1, 1, 1, 1}, true);
                kit::Stretch(label);
                screen.calebdarDoublerObj = &badge;
            }
        }
        Node* panelNode = &panel;
        // The function holds raw pointers to the panel and its buttons. It is stored on the
        // panel's own layout component, so the buttons must not be destroyed on their own while
        // the panel lives.
        panel.Get<parts::PanelLayout>()->apply = [panelNode, rows](bool portrait) {
            parts::ColumnsLayout layout;
            layout.gap = 24;
            if (portrait) {
                layout.width = 760;
                layout.x = {0};
                layout.rows = {rows};
            } else {
                // Rounding up gives the left column the extra row: 8 entries split 4 and 4, while
                // 9 would split 5 and 4. The columns sit 680 apart, which leaves 80 between
                // buttons 600 wide.
                size_t half = (rows.size() + 1) / 2;
                layout.width = 1440;
                layout.x = {-340, 340};
                layout.rows = {std::vector<Node*>(rows.begin(), rows.begin() + static_cast<long>(half)),
                               std::vector<Node*>(rows.begin() + static_cast<long>(half), rows.end())};
            }
            parts::LayOutColumns(*panelNode, layout);
        };
    };
}

} // namespace

void RegisterMainMenuTemplate() { platform::Templates::Register(popup_messages::kMenuTemplate, MenuWindow()); }

} // namespace ui
