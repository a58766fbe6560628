/*
 * Builds the node trees of the pop-up windows and registers the builders as templates under names
 * from the window settings. A builder receives the window's root, frames it with a backdrop and a
 * panel, or lays out its own as the win window does, and hangs labels, pictures and a row for
 * buttons on it. Where the window has a screen behaviour, the builder adds it to the root and
 * stores pointers to those parts in its fields, which is how the screen reaches them later.
 * RegisterWindowTemplates is the way in and must run before a template is used.
 */
#include "ui/window_templates.h"

#include "board/art/art_library.h"
#include "platform/particles.h"
#include "platform/templates.h"
#include "storage/content_records.h"
#include "ui/dialog_window_screen.h"
#include "ui/pop_up_manager.h"
#include "ui/result_button.h"
#include "ui/result_window_screen.h"
#include "ui/settings_windows.h"
#include "ui/stats_screen.h"
#include "ui/ui_kit.h"

#include <functional>
#include <string>
#include <vector>

namespace ui {
namespace {

using platform::Color;
using platform::Node;
using platform::Text;
using platform::Vec2;

// These match the colours in ui::parts, written as hex here: 0x2f5d8a is 0.184, 0.365, 0.541.
// Change both sets together, or the two groups of windows no longer look alike.
const Color kPanelTop = Color::Rgb(0x2f5d8a);
const Color kPanelBottom = Color::Rgb(0x173350);
const Color kGold = Color::Rgb(0xffd862);
const Color kSoft = Color::Rgb(0xdce8f5);

// The window root fills the holder; a dim backdrop keeps presses off the table underneath, and the panel
// sits in the middle.
Node& Frame(Node& root, Vec2 panelSize, const std::string& title) {
    kit::Stretch(root);
    Node& backdrop = root.AddChild("Backdrop");
    kit::Stretch(backdrop);
    backdrop.rect.sizeDelta = {4200, 4200}; // reaches past the screen edges while the window slides
    backdrop.Add<platform::Image2D>().color = {0, 0, 0, 0.45f};
    Node& panel = root.AddChild("Panel");
    kit::Place(panel, {0.5f, 0.5f}, {0, 0}, panelSize);
    auto& image = panel.Add<platform::Image2D>();
    image.sprite = kit::PanelSprite(kPanelTop, kPanelBottom, 48);
    panel.Add<FitInParent>();
    // With an empty title no Title node is made. The dialog and collection windows use this to put
    // their own Head label in that place, which their screen can fill.
    if (!title.empty()) {
        Node& head = kit::AddText(panel, "Title", title, 64, kGold, true);
        kit::Place(head, {0.5f, 1.0f}, {0, -40}, {panelSize.x - 80, 90});
    }
    return panel;
}

Node& ButtonRow(Node& panel, float y = 60) {
    Node& row = panel.AddChild("Buttons");
    // The width follows the panel's current sizeDelta, 860 giving 800, so the panel needs its size
    // before the row is added; y counts from the panel's bottom edge.
    kit::Place(row, {0.5f, 0.0f}, {0, y}, {panel.rect.sizeDelta.x - 60, 120});
    return row;
}

Text* Label(Node& parent, const std::string& name, const std::string& text, Vec2 anchor, Vec2 pos, Vec2 size,
            float fontSize, Color color = {1, 1, 1, 1}, bool bold = false) {
    Node& node = kit::AddText(parent, name, text, fontSize, color, bold);
    kit::Place(node, anchor, pos, size);
    return node.Get<Text>();
}

void CloseTop() {
    if (PopUpManager* manager = PopUpManager::Instance()) manager->Close();
}

// A window whose screen comes later: its title and a way out.
void TitledPanel(Node& root, const std::string& title) {
    Node& panel = Frame(root, {860, 900}, title);
    Node& row = ButtonRow(panel);
    BuildButtons(row, {{window_texts::kClose, 0, CloseTop}});
}

void DialogWindow(Node& root) {
    Node& panel = Frame(root, {860, 640}, "");
    auto& screen = root.Add<DialogWindowScreen>();
    screen.headText = Label(panel, "Head", "", {0.5f, 1.0f}, {0, -40}, {780, 90}, 60, kGold, true);
    screen.infoText = Label(panel, "Info", "", {0.5f, 0.5f}, {0, 30}, {760, 240}, 44, kSoft);
    screen.infoText->wrap = true;
    screen.buttonsRT = &ButtonRow(panel);
}

void CollectionWindow(Node& root) {
    Node& panel = Frame(root, {900, 1120}, "");
    auto& screen = root.Add<CollectionWindowScreen>();
    screen.headText = Label(panel, "Head", "", {0.5f, 1.0f}, {0, -40}, {820, 90}, 60, kGold, true);
    // Six medals in two rows of three: for i = 4, column 1 gives x = 0 and row 1 gives y = 200 -
    // 340 = -140. The screen's medalImage and monthText arrays need a slot for each i.
    for (int i = 0; i < 6; ++i) {
        float x = -270.0f + 270.0f * static_cast<float>(i % 3);
        float y = 200.0f - 340.0f * static_cast<float>(i / 3);
        Node& medal = panel.AddChild("Medal" + std::to_string(i));
        kit::Place(medal, {0.5f, 0.5f}, {x, y}, {200, 200});
        auto& image = medal.Add<platform::Image2D>();
        image.preserveAspect = true;
        image.sprite = board::art::FindArt("medal/none");
        screen.medalImage[i] = &image;
        // 135 below the medal's centre puts the label just under the picture, whose lower edge is
        // at 100.
        screen.monthText[i] = Label(panel, "Month" + std::to_string(i), "", {0.5f, 0.5f}, {x, y - 135}, {250, 60}, 38,
                                    kSoft);
    }
    screen.buttonsRT = &ButtonRow(panel);
}

void EarnMedalWindow(Node& root) {
    Node& panel = Frame(root, {820, 900}, "");
    auto& screen = root.Add<EarnMedalWindowsScreen>();
    Node& medal = panel.AddChild("Medal");
    kit::Place(medal, {0.5f, 0.5f}, {0, 140}, {320, 320});
    screen.medalImage = &medal.Add<platform::Image2D>();
    screen.medalImage->preserveAspect = true;
    screen.infoText = Label(panel, "Info", "", {0.5f, 0.5f}, {0, -130}, {740, 180}, 46, kSoft);
    screen.infoText->wrap = true;
    screen.buttonsRT = &ButtonRow(panel);
}

void WinWindow(Node& root) {
    // Frame is not used: this window has no panel and no button row, only a backdrop, an effect
    // and a title over the table.
    kit::Stretch(root);
    Node& backdrop = root.AddChild("Backdrop");
    kit::Stretch(backdrop);
    backdrop.Add<platform::Image2D>().color = {0, 0, 0, 0.35f};
    Node& effect = root.AddChild("WinEffect");
    kit::Place(effect, {0.5f, 0.5f}, {0, 40}, {10, 10});
    auto& burst = effect.Add<platform::ParticleBurst>();
    burst.count = 120;
    burst.lifetime = 1.8f;
    burst.speedMin = 300;
    burst.speedMax = 900;
    burst.sizeMin = 10;
    burst.sizeMax = 28;
    burst.colors = {Color::Rgb(0xffd54a), Color::Rgb(0xffffff), Color::Rgb(0xff8a3d), Color::Rgb(0x7fd3ff)};
    // Light bursting from behind the title, which is drawn in the game's own gold serif; the caption text
    // stays as the window's words but the picture is what shows. Narrower than the narrowest phone, so the
    // title keeps a margin to the screen edges.
    Node& light = root.AddChild("Light");
    kit::Place(light, {0.5f, 0.5f}, {0, 40}, {1100, 1100});
    auto& lightImage = light.Add<platform::Image2D>();
    lightImage.sprite = board::art::FindArt("burst/light");
    lightImage.raycastTarget = false;
    // Each call moves its node to the start of the child list, so the order of the two matters:
    // the light goes first, then the backdrop ahead of it. The list becomes backdrop, light,
    // effect, and the title and caption are added after them. Swapped, the dim backdrop would lie
    // over the light.
    light.SetAsFirstSibling();
    backdrop.SetAsFirstSibling();
    Node& title = root.AddChild("Title");
    kit::Place(title, {0.5f, 0.5f}, {0, 40}, {880, 200});
    auto& titleImage = title.Add<platform::Image2D>();
    titleImage.sprite = board::art::FindArt("title/win");
    titleImage.preserveAspect = true;
    titleImage.raycastTarget = false;
    // The text shows only when the art library has no title/win picture, so the window has a title
    // in either case.
    if (Text* caption = Label(root, "Caption", "YOU WIN!", {0.5f, 0.5f}, {0, 40}, {880, 200}, 150, kGold, true))
        caption->enabled = !titleImage.sprite;
    auto& screen = root.Add<WinWindowsScreen>();
    screen.winEffect = &burst;
}

void ResultWindow(Node& root) {
    Node& panel = Frame(root, {900, 1000}, "YOU WIN");
    auto& screen = root.Add<ResultWindowScreen>();
    Label(panel, "ThisGame", "This game", {0.5f, 1.0f}, {20, -160}, {240, 60}, 38, kSoft);
    Label(panel, "Best", "Best", {0.5f, 1.0f}, {270, -160}, {220, 60}, 38, kSoft);
    const char* captions[] = {"Score", "Time", "Moves"};
    // Addresses of the screen's own fields, in the order of captions, so that one loop can create
    // the labels and store them. An entry moved in one array must move in all three, or a time
    // would appear beside Score.
    platform::Text** current[] = {&screen.currentScoreText, &screen.currentTimeText, &screen.currentMovesText};
    platform::Text** best[] = {&screen.bestScoreText, &screen.bestTimeText, &screen.bestMovesText};
    for (int i = 0; i < 3; ++i) {
        float y = -260.0f - 130.0f * static_cast<float>(i);
        Node& line = panel.AddChild(std::string("Line") + captions[i]);
        // The band reaches 15 above the 80-high labels, so they sit in its middle.
        kit::Place(line, {0.5f, 1.0f}, {0, y + 15}, {800, 110});
        line.Add<platform::Image2D>().color = {1, 1, 1, 0.08f};
        line.Get<platform::Image2D>()->raycastTarget = false;
        Label(panel, std::string(captions[i]) + "Caption", captions[i], {0.5f, 1.0f}, {-250, y}, {260, 80}, 48, kSoft,
              true);
        *current[i] = Label(panel, std::string(captions[i]) + "Current", "", {0.5f, 1.0f}, {20, y}, {240, 80}, 52);
        *best[i] = Label(panel, std::string(captions[i]) + "Best", "", {0.5f, 1.0f}, {270, y}, {220, 80}, 52, kGold);
    }
    Node& record = panel.AddChild("HighScoreEffect");
    kit::Place(record, {0.5f, 0.0f}, {0, 260}, {700, 100});
    record.Add<platform::Text>().text = "NEW RECORD!";
    record.Get<platform::Text>()->fontSize = 64;
    record.Get<platform::Text>()->bold = true;
    record.Get<platform::Text>()->color = kGold;
    record.Add<platform::ParticleBurst>();
    // Starts hidden; the screen has the pointer to show it, and the burst on the same node is
    // shown and hidden with it.
    record.SetActive(false);
    screen.eff_HighScrore = &record;
    screen.buttonsRT = &ButtonRow(panel);
}

void ScrollWindow(Node& root) {
    Node& panel = Frame(root, {860, 900}, "DAILY CHALLENGE");
    auto& screen = root.Add<ScrollWindowScreen>();
    // The panel, not the root, is handed over here, so the screen can work on the panel without
    // touching the backdrop.
    screen.mainWindowRT = &panel;
    screen.dateText = Label(panel, "Date", "", {0.5f, 0.5f}, {0, 200}, {700, 100}, 70, {1, 1, 1, 1}, true);
    screen.scoreText = Label(panel, "Score", "", {0.5f, 0.5f}, {0, 95}, {720, 80}, 50, Color::Rgb(0x8ff08a), true);
    Node& logo = panel.AddChild("WinLogo");
    kit::Place(logo, {0.5f, 0.5f}, {0, -100}, {240, 240});
    auto& image = logo.Add<platform::Image2D>();
    image.sprite = board::art::FindArt("medal/gold");
    image.preserveAspect = true;
    logo.SetActive(false);
    screen.winLogoObj = &logo;
    screen.buttonsRT = &ButtonRow(panel);
}

void StatsWindow(Node& root) {
    Node& panel = Frame(root, {980, 1320}, "STATISTICS");
    auto& screen = root.Add<StatsScreen>();
    Label(panel, "Column0", "Classic", {0.5f, 1.0f}, {90, -150}, {210, 60}, 40, kGold, true);
    Label(panel, "Column1", "Clear All", {0.5f, 1.0f}, {300, -150}, {210, 60}, 40, kGold, true);
    const char* captions[] = {"Games played",  "Games won",    "Fewest moves", "Win rate",     "High score",
                              "Shortest time", "Average time", "Rows cleared", "Rows per game"};
    for (int i = 0; i < 9; ++i) {
        // Rows are 78 apart, from -220 down to -844 for the ninth.
        float y = -220.0f - 78.0f * static_cast<float>(i);
        Label(panel, "Caption" + std::to_string(i), captions[i], {0.5f, 1.0f}, {-220, y}, {400, 70}, 40, kSoft);
        for (int c = 0; c < 2; ++c) {
            Text* label = Label(panel, "Value" + std::to_string(c) + "_" + std::to_string(i), "", {0.5f, 1.0f},
                                {90.0f + 210.0f * static_cast<float>(c), y}, {200, 70}, 42);
            // Column c fills statsGroups[c], so 0 is Classic and 1 is Clear All, matching the
            // headings at x 90 and 300. The slots follow the order of captions: i = 3 is Win rate
            // and goes to WinRate. A new row needs an entry in both lists and a higher loop limit.
            StatsGroup& g = screen.statsGroups[c];
            Text** slots[] = {&g.GamesPlayed,  &g.GamesWon, &g.Moves,           &g.WinRate,      &g.HighScores,
                              &g.ShortestTime, &g.AVGGame,  &g.TotalsRowClears, &g.AVGRowPerGame};
            *slots[i] = label;
        }
    }
    Label(panel, "CrownsCaption", "Days won", {0.5f, 0.0f}, {-200, 270}, {360, 60}, 40, kSoft);
    screen.textCrowns = Label(panel, "Crowns", "0", {0.5f, 0.0f}, {-200, 210}, {360, 70}, 50, kGold, true);
    Label(panel, "TropyCaption", "Trophies", {0.5f, 0.0f}, {200, 270}, {360, 60}, 40, kSoft);
    screen.textTropy = Label(panel, "Tropy", "0", {0.5f, 0.0f}, {200, 210}, {360, 70}, 50, kGold, true);
    platform::NodeRef self = root.Ref();
    // Turns a StatsScreen method into a button handler. It holds a node handle rather than a
    // pointer to the screen and looks the screen up at each press; if the window cannot be locked
    // or has no StatsScreen, the press does nothing.
    auto onScreen = [self](void (StatsScreen::*action)()) {
        return [self, action] {
            if (auto window = self.lock())
                if (auto* s = window->Get<StatsScreen>()) (s->*action)();
        };
    };
    BuildButtons(ButtonRow(panel), {{window_texts::kReset, 2, onScreen(&StatsScreen::OnResetStats)},
                                    {window_texts::kBack, 0, onScreen(&StatsScreen::OnBack)}});
}

} // namespace

void RegisterWindowTemplates() {
    RegisterResultButtonTemplate();
    const storage::WindowSettings& w = storage::WindowSettings::Instance();
    using Builder = platform::Templates::Builder;
    // The inner lambda keeps its own copy of the title, because the builder can run after this
    // call has returned.
    auto titled = [](std::string title) -> Builder { return [title](Node& root) { TitledPanel(root, title); }; };
    const std::vector<std::pair<std::string, Builder>> windows = {
        {w.StatsPref, StatsWindow},
        {w.DailyPref, titled("DAILY")},
        {w.ResultPref, ResultWindow},
        {w.ScrollPref, ScrollWindow},
        {w.DialogPref, DialogWindow},
        {w.InputPref, titled("NAME")},
        {w.CollectionPref, CollectionWindow},
        {w.EarnMedalPref, EarnMedalWindow},
        {w.CalendarPref, titled("DAILY CHALLENGE")},
        {w.WinPref, WinWindow},
    };
    // A name left empty in the settings registers no template for that window.
    for (const auto& [name, builder] : windows)
        if (!name.empty()) platform::Templates::Register(name, builder);
    RegisterSettingsWindows();
}

} // namespace ui
