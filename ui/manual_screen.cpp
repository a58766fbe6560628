/*
 * Provides the help panel, its four text pages and the centre panel. RegisterHelpTemplates
 * registers a builder for each window under the name found in the window settings. The help
 * panel's entries ask the window manager to show a page, and PageWindow turns that page's HelpPage
 * into a scrolling list with a back button. The page texts are built once, on first use, and are
 * shared by reference after that. Buttons reach their screen through On, which looks it up again
 * at each press.
 */
#include "ui/manual_screen.h"

#include "platform/templates.h"
#include "storage/content_records.h"
#include "ui/pop_up_manager.h"
#include "ui/rate_us_controller.h"
#include "ui/result_button.h"
#include "ui/ui_kit.h"
#include "ui/window_parts.h"

namespace ui {

using platform::Node;
using platform::Vec2;

namespace {
PopUpManager* Windows() { return PopUpManager::Instance(); }
} // namespace

// This and the next three handlers do not close the help panel before asking for a page, so that
// the page's back button can lead back to it. Without a window manager the press has no effect.
void ManualScreen::OnRule() {
    if (PopUpManager* m = Windows()) m->ShowRule();
}
void ManualScreen::OnControl() {
    if (PopUpManager* m = Windows()) m->ShowControl();
}
void ManualScreen::OnScoring() {
    if (PopUpManager* m = Windows()) m->ShowScoring();
}
void ManualScreen::OnTip() {
    if (PopUpManager* m = Windows()) m->ShowTips();
}
// This request goes to the rating controller and not to the window manager; false selects the
// manual form of the dialog.
void ManualScreen::OnReviewApp() { RateUsController::Instance().PopUpReviewApp(false); }
void ManualScreen::OnBack() { parts::CloseTop(); }
void BackToHelpScreen::OnBack() { parts::CloseTop(); }
void CenterScreen::OnBack() { parts::CloseTop(); }

// --- the pages ---

const HelpPage& RulesPage() {
    // A function-local static is built on the first call and lives until the program ends, so the
    // returned reference stays valid for windows built later. The other three pages work the same
    // way. The text repeats rules that are carried out elsewhere, so a change of rule needs a
    // change here too: 1 + 2 + ... + 7 gives the 28 pyramid cards, and 52 - 28 the 24 of the
    // stock.
    static const HelpPage page{
        "RULES",
        {"# The goal",
         "Clear the pyramid. Twenty-eight cards lie face up in seven rows, each row overlapping the one above it. "
         "The other twenty-four cards form the stock.",
         "# Free cards",
         "A card is free when no card of the row below still covers it. At the start only the seven cards of the "
         "bottom row are free; every card you take away may free one or two cards above it.",
         "# Pairs to 13",
         "Two free cards whose ranks add up to 13 are removed together. An Ace counts 1, numbers count their "
         "value, a Jack 11, a Queen 12. So Ace goes with Queen, 2 with Jack, 3 with 10, 4 with 9, 5 with 8 and "
         "6 with 7.",
         "# Kings", "A King counts 13 on its own: a free King is removed alone.", "# Stock and waste",
         "Tap the stock to turn its top card onto the waste. The top card of the waste is free too, so it can "
         "pair with a free pyramid card, with the next card from the stock, or leave alone if it is a King.",
         "# Stock runs",
         "When the stock is empty, tap it again to turn the whole waste back into a new stock. How many times "
         "you may go through the stock is the stock-runs setting: 1, 3 or 5. The badge on the stock shows the "
         "runs that are left, and a padlock when none is.",
         "# Clear-all mode",
         "Normally the game is won once every row of the pyramid is cleared. In clear-all mode the stock and the "
         "waste must be emptied as well. Daily challenges are always played in clear-all mode.",
         "# Row bonus",
         "Taking the last card of a pyramid row earns that row's bonus; the higher the row, the bigger the bonus. "
         "The scoring page lists the points.",
         "# Undo", "Every removal, draw and turn of the waste can be undone, one step at a time, back to the deal."}};
    return page;
}

const HelpPage& ControlsPage() {
    // The key list is a single paragraph whose lines are parted by line breaks, so it is added to
    // the scroll list as one block. Splitting it would turn each line into a paragraph of its own.
    static const HelpPage page{
        "CONTROLS",
        {"# Cards",
         "Tap or click a free card to pick it, then its partner to remove the pair. With automatic pairing on "
         "(Settings), one tap is enough: the game finds the partner itself. A King goes with a single tap.",
         "# Stock",
         "Tap the stock to draw a card. Tap the empty stock to turn the waste over, while stock runs are left.",
         "# Buttons",
         "Menu opens the main menu. Options opens the settings. Daily opens the daily challenges. New Game "
         "offers a winning deal, a random shuffle, restarting this game and the statistics. Hint shows a "
         "possible move. Undo takes the last move back. Panel hides or shows the bottom bar.",
         "# Keyboard",
         "Space or D: draw from the stock.\nU: undo.\nH: show a hint.\nN: deal a new winning deal.\nR: deal a "
         "random shuffle.\nBackspace: restart this game.\nEscape: close the top window; with no window open, "
         "leave the game.",
         "# Scrolling",
         "Long pages like this one scroll with the mouse wheel, by dragging the text, or with the Up, Down, "
         "Page Up, Page Down, Home and End keys."}};
    return page;
}

const HelpPage& ScoringPage() {
    // The figures in this text have to agree with each other as well as with the scoring: the
    // seven row bonuses 500 + 250 + 150 + 100 + 75 + 50 + 25 make the 1150 stated for a whole
    // pyramid, and 10000 / 100 seconds makes the 100 points of the time bonus example.
    static const HelpPage page{
        "SCORING",
        {"# Removals",
         "A King scores 50 points when it is removed, and so does a pair removed with one tap by automatic "
         "pairing. A pair picked card by card scores no points of its own.",
         "# Row bonus",
         "Clearing a row of the pyramid adds its bonus: 500 for the top card, then 250, 150, 100, 75 and 50, "
         "down to 25 for the bottom row. Clearing the whole pyramid earns 1150 points of row bonuses.",
         "# Time bonus",
         "When you win, 10000 divided by the seconds you played is added: 100 points after 100 seconds, 10 after "
         "1000 seconds. The clock starts with your first move, not with the deal.",
         "# Undo", "Points once earned stay when a move is undone, and an undo counts as a move.", "# Cumulative score",
         "With cumulative scoring each game starts from the score the previous game of the same draw ended "
         "with. Reset score in the settings sets both running totals back to 0; the statistics keep their "
         "records.",
         "# Statistics",
         "The statistics window keeps games played and won, the win rate, the fewest moves, the best time, the "
         "total score and the rows cleared, in one column for classic games and one for clear-all games."}};
    return page;
}

const HelpPage& TipsPage() {
    // Headings and body texts are told apart by the leading "# " alone, so a body paragraph must
    // not begin with it.
    static const HelpPage page{
        "TIPS",
        {"# Look before you draw",
         "Before turning the next stock card, check the pyramid and the waste for a pair. A card left on the "
         "waste gets buried by the next draw.",
         "# Free the covered cards",
         "Prefer the pair that uncovers new pyramid cards over one that only uses the stock: a card in the "
         "pyramid can only ever be reached by clearing the cards below it.",
         "# Mind the partners",
         "There are four cards of each rank. When three partners of a card are already gone, keep the fourth "
         "in mind before you spend it elsewhere.",
         "# Save your stock runs",
         "With one stock run every draw counts: think about which cards of the waste you will need before "
         "passing them by.",
         "# Ask for a hint",
         "Hint shows a possible move. After ten seconds without a move the game blinks one by itself, unless "
         "Hint when stuck is off in the settings.",
         "# Winning deals",
         "Every winning deal and every daily challenge can be won. A random shuffle may not be: if you are stuck "
         "with no runs left, start a new deal."}};
    return page;
}

// --- templates ---

namespace {

using parts::kGold;
using parts::kSoft;

// Makes a press handler for a method of the screen on the given window. The Screen type is deduced
// from the method pointer. Both the window and its component are looked up when the press comes,
// so a handler that outlives its window does nothing.
template <typename Screen> std::function<void()> On(platform::NodeRef window, void (Screen::*action)()) {
    return [window, action] {
        if (auto root = window.lock())
            if (auto* screen = root->Get<Screen>()) (screen->*action)();
    };
}

// A column of full-width entries under the title, and a back button below them.
struct Entry {
    const char* name;
    const char* caption;
    int skin;
    // Already bound to its screen by On, so the column needs to know nothing about the screen
    // type.
    std::function<void()> onClick;
};

// Stacks the buttons downwards from y, measured from the panel's top edge, and then sets the
// panel's size to fit them. The size given to WindowPanel earlier is therefore replaced.
void EntryColumn(Node& panel, const std::vector<Entry>& entries, float y = -170.0f) {
    for (const Entry& e : entries) {
        Node& button = parts::AddButton(panel, {.name = e.name,
                                                .caption = e.caption,
                                                .size = {600, 112},
                                                .skin = e.skin,
                                                .fontSize = 46,
                                                .onClick = e.onClick});
        // Anchor and pivot both lie at the top centre, so y is the distance from the panel's top
        // to the button's top, and the buttons stay in place when the panel height changes below.
        button.rect.anchorMin = button.rect.anchorMax = {0.5f, 1.0f};
        button.rect.pivot = {0.5f, 1.0f};
        button.rect.anchoredPosition = {0, y};
        // A button is 112 high, so a step of 136 leaves a gap of 24.
        y -= 136.0f;
    }
    // After the loop y already includes the gap under the last button. Six entries from -170 end
    // at y = -986, which gives a height of 1036 and leaves 24 + 50 = 74 under the last button.
    panel.rect.sizeDelta = {760, -y + 50.0f};
}

void ManualWindow(Node& root) {
    Node& panel = parts::WindowPanel(root, {760, 1000}, "HELP");
    root.Add<ManualScreen>();
    root.Add<parts::PressTargets>().owner = "ManualScreen";
    platform::NodeRef self = root.Ref();
    // The order here is the order on screen. The names identify the buttons, while the captions
    // are what the player reads.
    EntryColumn(panel, {{"rules", "Rules", 0, On(self, &ManualScreen::OnRule)},
                        {"controls", "Controls", 0, On(self, &ManualScreen::OnControl)},
                        {"scoring", "Scoring", 0, On(self, &ManualScreen::OnScoring)},
                        {"tips", "Tips", 0, On(self, &ManualScreen::OnTip)},
                        {"review", "Review this game", 2, On(self, &ManualScreen::OnReviewApp)},
                        {"back", "Back", 1, On(self, &ManualScreen::OnBack)}});
}

void CenterWindow(Node& root) {
    Node& panel = parts::WindowPanel(root, {760, 800}, "GAME CENTRE");
    root.Add<CenterScreen>();
    root.Add<parts::PressTargets>().owner = "CenterScreen";
    platform::NodeRef self = root.Ref();
    // The note is wider than its 640 box on one line, so it has to wrap.
    parts::Label(panel, "Note",
                 "Leaderboards and achievements need an online account, which this edition does not use.", {0.5f, 1.0f},
                 {0, -150}, {640, 150}, 34, kSoft)
        .wrap = true;
    // The column starts at -330 instead of the default -170 to leave room for the note. Three
    // entries end at y = -738, so the panel becomes 788 high. The leaderboard and achievement
    // handlers are empty, so pressing those two entries changes nothing.
    EntryColumn(panel,
                {{"leaderboard", "Leaderboards", 3, On(self, &CenterScreen::OnLeaderbord)},
                 {"achievements", "Achievements", 3, On(self, &CenterScreen::OnAchivement)},
                 {"back", "Back", 1, On(self, &CenterScreen::OnBack)}},
                -330.0f);
}

// A help page: the paragraphs scroll inside the panel, between the title and the back button.
platform::Templates::Builder PageWindow(const HelpPage& (*page)(), std::string owner) {
    // The page function and the owner are captured by value because the builder is kept by the
    // template registry and runs long after this call has returned.
    return [page, owner](Node& root) {
        // The text is fetched when the window is built, not when the template is registered.
        const HelpPage& content = page();
        Node& panel = parts::WindowPanel(root, {900, 1500}, content.title);
        root.Add<BackToHelpScreen>();
        // The four pages share the BackToHelpScreen class, so the owner string is what tells their
        // press targets apart.
        root.Add<parts::PressTargets>().owner = owner;
        Node& view = panel.AddChild("Text");
        kit::Place(view, {0.5f, 1.0f}, {0, -150}, {780, 1160});
        view.Add<platform::Image2D>().color = {0, 0, 0, 0.12f};
        auto& list = view.Add<parts::ScrollList>();
        // The list sits on the same node that clips it, so that node is its own viewport.
        list.viewport = &view;
        for (const std::string& paragraph : content.paragraphs) {
            // rfind with position 0 can match at the start alone, which makes it a prefix test
            // without searching the rest of the paragraph.
            bool heading = paragraph.rfind("# ", 0) == 0;
            // substr(2) drops the mark, so "# Kings" is shown as "Kings".
            if (heading) list.AddParagraph(paragraph.substr(2), 46, kGold, true);
            else list.AddParagraph(paragraph, 38, kSoft);
        }
        platform::NodeRef self = root.Ref();
        Node& back = parts::AddButton(panel, {.name = "back",
                                              .caption = "Back",
                                              .size = {300, 110},
                                              .skin = 1,
                                              .onClick = On(self, &BackToHelpScreen::OnBack)});
        // The button hangs from the bottom edge, so it follows when the panel changes height
        // between the orientations.
        back.rect.anchorMin = back.rect.anchorMax = {0.5f, 0.0f};
        back.rect.pivot = {0.5f, 0.0f};
        back.rect.anchoredPosition = {0, 50};
        // Landscape keeps the page readable at a lower height: a wider, shorter text area.
        Node* panelNode = &panel;
        // Both raw pointers are used by a function stored on the panel itself, and the text area
        // is the panel's child, so they last as long as the panel keeps that child.
        Node* viewNode = &view;
        panel.Get<parts::PanelLayout>()->apply = [panelNode, viewNode](bool portrait) {
            panelNode->rect.sizeDelta = portrait ? Vec2{900, 1500} : Vec2{1400, 1040};
            // The text area shrinks and grows with the panel: it is 120 narrower and 340 lower
            // than the panel in both orientations (1500 - 1160 and 1040 - 700), which keeps the
            // room for the title and the back button the same.
            viewNode->rect.sizeDelta = portrait ? Vec2{780, 1160} : Vec2{1280, 700};
            if (Node* title = panelNode->Find("Title")) title->rect.sizeDelta.x = panelNode->rect.sizeDelta.x - 80;
            // The new width changes where the lines break, so the paragraphs are laid out again,
            // after the area has its new size.
            if (auto* list = viewNode->Get<parts::ScrollList>()) list->Reflow();
        };
    };
}

} // namespace

void RegisterHelpTemplates() {
    const storage::WindowSettings& w = storage::WindowSettings::Instance();
    auto reg = [](const std::string& name, platform::Templates::Builder builder) {
        // An empty name in the record means that window gets no template.
        if (!name.empty()) platform::Templates::Register(name, std::move(builder));
    };
    reg(w.ManualPref, ManualWindow);
    reg(w.CenterPref, CenterWindow);
    // The pages need a builder made for their text, while the help and centre windows above are
    // plain functions that serve as builders themselves.
    reg(w.RulePref, PageWindow(&RulesPage, "RulePage"));
    reg(w.ControlPref, PageWindow(&ControlsPage, "ControlPage"));
    reg(w.ScoringPref, PageWindow(&ScoringPage, "ScoringPage"));
    reg(w.TipsPref, PageWindow(&TipsPage, "TipsPage"));
}

} // namespace ui
