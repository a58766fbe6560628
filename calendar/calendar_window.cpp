/*
 * Builds the calendar window's node tree in code and hooks it into the game. One root carries
 * three complete layouts, for upright, wide and squarer screens, all driving a single
 * CalendarScreen, while the SmartOrientationCalendar on the same root decides which one shows. A
 * table of positions per layout kind feeds one shared routine, which makes the nodes and leaves
 * pointers to them in that layout's CalendarLayoutView. Presses find the screen through a
 * reference to the window root. Registration makes the window available as a template, and a
 * separate call from the game scene lets the dispatcher open it.
 */
#include "calendar/calendar_window.h"

#include "board/art/image_settings.h"
#include "calendar/calendar_flow.h"
#include "calendar/calendar_screen.h"
#include "calendar/smart_orientation_calendar.h"
#include "platform/raster/canvas.h"
#include "platform/script.h"
#include "platform/templates.h"
#include "session/game_flow_dispatcher.h"
#include "storage/content_records.h"
#include "storage/game_settings.h"
#include "ui/result_button.h"
#include "ui/ui_kit.h"

#include <functional>

namespace calendar {
namespace {

using platform::Color;
using platform::Node;
using platform::Vec2;
namespace kit = ui::kit;

const Color kPanelTop = Color::Rgb(0x2f5d8a);
const Color kPanelBottom = Color::Rgb(0x173350);
const Color kGold = Color::Rgb(0xffd862);
const Color kSoft = Color::Rgb(0xdce8f5);
const Color kDayShow = Color::Rgb(0x12314f); // date of a playable day, dark on the light cell
const Color kDayHide = Color::Rgb(0x9aa7b4); // date of a day that can't be played

// Where everything of one layout goes, in scene units from the panel's centre (y up).
struct Metrics {
    Vec2 panel;
    Vec2 close;
    Vec2 title;
    Vec2 monthText;
    float monthWidth;
    Vec2 prev, next;
    float arrowSize;
    float weekdayY;
    // Outer left and top edges of the grid, not the centre of the first cell; cell centres are
    // worked out from these and cellStep.
    float gridLeft, gridTop;
    // cellStep is the distance between neighbouring centres, so the gap between cells is step
    // minus size: 146 - 138 = 8 across in the landscape layout.
    Vec2 cellSize, cellStep;
    Vec2 selected;
    float infoWidth;
    // barLeft is the bar's left end, while nodes are placed by their centre, so the bar's node
    // goes to barLeft + barWidth / 2.
    float barLeft, barY, barWidth;
    Vec2 progress;
    Vec2 days; // the month's length, under the bar
    Vec2 play, playSize;
    Vec2 collection, menu, buttonSize;
};

// Portrait is served by the default case. The numbers of one layout depend on each other:
// monthText.x is the middle of the grid, gridLeft + 3.5 * cellStep.x, which in landscape is -835 +
// 511 = -324. When the grid is moved or its step changed, the month title, the two arrows and the
// weekday row have to follow by hand.
Metrics For(CalendarLayoutKind kind) {
    switch (kind) {
    case CalendarLayoutKind::Landscape:
        // Grid on the left, the day, the medal progress and the buttons in a column on the right.
        return {.panel = {1800, 1000},
                .close = {830, 430},
                .title = {540, 390},
                .monthText = {-324, 420},
                .monthWidth = 640,
                .prev = {-775, 420},
                .next = {125, 420},
                .arrowSize = 100,
                .weekdayY = 340,
                .gridLeft = -835,
                .gridTop = 300,
                .cellSize = {138, 104},
                .cellStep = {146, 112},
                .selected = {560, 270},
                .infoWidth = 460,
                .barLeft = 340,
                .barY = 110,
                .barWidth = 380,
                .progress = {560, -5},
                .days = {530, 62},
                .play = {560, -140},
                .playSize = {460, 125},
                .collection = {560, -280},
                .menu = {560, -395},
                .buttonSize = {460, 96}};
    case CalendarLayoutKind::TabletLandscape:
        // Closer to square: taller cells and more room between the rows.
        return {.panel = {1560, 1160},
                .close = {700, 500},
                .title = {480, 445},
                .monthText = {-225, 500},
                .monthWidth = 600,
                .prev = {-655, 500},
                .next = {205, 500},
                .arrowSize = 110,
                .weekdayY = 415,
                .gridLeft = -715,
                .gridTop = 375,
                .cellSize = {132, 124},
                .cellStep = {140, 132},
                .selected = {520, 330},
                .infoWidth = 420,
                .barLeft = 340,
                .barY = 170,
                .barWidth = 360,
                .progress = {520, 60},
                .days = {520, 122},
                .play = {520, -140},
                .playSize = {400, 130},
                .collection = {520, -290},
                .menu = {520, -420},
                .buttonSize = {400, 105}};
    default:
        // One column: month, grid, the chosen day, the medal progress, the buttons.
        return {.panel = {1040, 1680},
                .close = {430, 775},
                .title = {0, 770},
                .monthText = {0, 660},
                .monthWidth = 560,
                .prev = {-390, 660},
                .next = {390, 660},
                .arrowSize = 110,
                .weekdayY = 560,
                .gridLeft = -469,
                .gridTop = 515,
                .cellSize = {126, 112},
                .cellStep = {134, 122},
                .selected = {0, -290},
                .infoWidth = 760,
                .barLeft = -380,
                .barY = -420,
                .barWidth = 600,
                .progress = {345, -420},
                .days = {150, -468},
                .play = {0, -575},
                .playSize = {560, 130},
                .collection = {-235, -730},
                .menu = {235, -730},
                .buttonSize = {430, 110}};
    }
}

// Positions are offsets from the parent's centre, which is why the table's coordinates work
// unchanged for children of the panel and of nodes stretched over it.
Node& Centered(Node& parent, const std::string& name, Vec2 position, Vec2 size) {
    Node& node = parent.AddChild(name);
    kit::Place(node, {0.5f, 0.5f}, position, size);
    return node;
}

// Returns the text component instead of the node, so that a caller can keep it and change the
// wording later. The node tree owns it.
platform::Text* Label(Node& parent, const std::string& name, const std::string& text, Vec2 position, Vec2 size,
                      float fontSize, Color color, bool bold = false) {
    Node& node = kit::AddText(parent, name, text, fontSize, color, bold);
    kit::Place(node, {0.5f, 0.5f}, position, size);
    return node.Get<platform::Text>();
}

// Runs an action of the window's screen, looked up again at the press: the window may be gone by then.
std::function<void()> OnScreen(platform::NodeRef root, std::function<void(CalendarScreen&)> action) {
    return [root, action] {
        // Both lookups have to succeed; a press that finds no window, or a window without a
        // CalendarScreen, does nothing.
        if (auto window = root.lock())
            if (auto* screen = window->Get<CalendarScreen>()) action(*screen);
    };
}

Node& AddButton(Node& parent, const std::string& name, const std::string& caption, int skin, Vec2 position, Vec2 size,
                float fontSize, std::function<void()> onClick) {
    Node& button = Centered(parent, name, position, size);
    auto& image = button.Add<platform::Image2D>();
    const auto& skins = ui::ButtonSkins();
    // The index wraps round the skins there are: with two skins, skin 2 uses index 0. The empty
    // check comes first because a remainder by zero is undefined; the button then has no sprite
    // but still works.
    image.sprite = skins.empty() ? nullptr : skins[static_cast<size_t>(skin) % skins.size()];
    button.Add<ui::Button>().onClick = std::move(onClick);
    Node& text = kit::AddText(button, "Caption", caption, fontSize, {1, 1, 1, 1}, true);
    kit::Stretch(text);
    return button;
}

Node& AddRoundButton(Node& parent, const std::string& name, const std::string& glyph, Vec2 position, float size,
                     std::function<void()> onClick) {
    Node& button = Centered(parent, name, position, {size, size});
    button.Add<platform::Image2D>().sprite = kit::CircleSprite(Color::Rgb(0x3c79b4));
    button.Add<ui::Button>().onClick = std::move(onClick);
    button.Add<platform::CanvasGroup>();
    Node& text = kit::AddText(button, "Glyph", glyph, size * 0.5f, {1, 1, 1, 1}, true);
    kit::Stretch(text);
    return button;
}

// A rounded outline drawn at the size it is shown: the selection halo.
platform::SpritePtr HaloSprite() {
    return platform::Sprite::Make("calendar/halo", [](int w, int h) {
        using namespace platform::raster;
        platform::Image image(w, h);
        Canvas c(image);
        // The line is 7% of the shorter side but at least 3 pixels: a side of 100 gives 7, and
        // below about 43 the minimum takes over.
        const float line = std::max(3.0f, std::min(w, h) * 0.07f);
        // Insetting the box by a full line width on all sides leaves room for the outline's outer
        // half, which would otherwise be cut off at the image's edge.
        Box box{line, line, w - 2 * line, h - 2 * line};
        c.Stroke(Path().AddRoundedRect(box, std::min(w, h) * 0.18f), {.width = line},
                 Paint::Solid(Color::Rgb(0xffc93c)));
        return image;
    });
}

// Builds one complete layout under layoutRoot and returns its view. The screen is shared by the
// layouts, so a call adds to its lists and must not replace what an earlier call put there. The
// window root is passed as a reference to resolve later, since the button handlers are kept after
// this function returns.
CalendarLayoutView& BuildLayout(Node& layoutRoot, CalendarLayoutKind kind, CalendarScreen& screen,
                                platform::NodeRef windowRoot) {
    const Metrics m = For(kind);
    kit::Stretch(layoutRoot);
    Node& panel = Centered(layoutRoot, "Panel", {0, 0}, m.panel);
    panel.Add<platform::Image2D>().sprite = kit::PanelSprite(kPanelTop, kPanelBottom, 48);
    panel.Add<ui::FitInParent>();
    auto& view = layoutRoot.Add<CalendarLayoutView>();

    // Holds the whole calendar except the close button, which hangs on the panel itself, so hiding
    // calendarObj leaves the window closable. It is stretched over the panel to share its centre,
    // and with it the coordinates of the table.
    Node& main = panel.AddChild("Calendar");
    kit::Stretch(main);
    view.calendarObj = &main;

    Label(main, "Title", "DAILY CHALLENGE", m.title, {m.infoWidth, 70}, 48, kGold, true);
    view.infoMonthYearText = Label(main, "MonthYear", "", m.monthText, {m.monthWidth, 90}, 62, {1, 1, 1, 1}, true);
    view.arrowPrev = &AddRoundButton(main, "Prev", "<", m.prev, m.arrowSize,
                                     OnScreen(windowRoot, [](CalendarScreen& s) { s.OnPrevMonth(); }));
    view.arrowNext = &AddRoundButton(main, "Next", ">", m.next, m.arrowSize,
                                     OnScreen(windowRoot, [](CalendarScreen& s) { s.OnNextMonth(); }));

    // Weeks start on Monday, so columns 5 and 6 are the weekend and get the gold colour below. The
    // cells must be filled with dates in the same column order.
    static const char* const kWeekdays[7] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    for (int c = 0; c < 7; ++c) {
        // The same half-step formula as for the cells keeps each heading over its column: in
        // landscape, column 0 is at -835 + 146 * 0.5 = -762.
        const float x = m.gridLeft + m.cellStep.x * (static_cast<float>(c) + 0.5f);
        Label(main, std::string("Weekday") + kWeekdays[c], kWeekdays[c], {x, m.weekdayY}, {m.cellSize.x, 60}, 36,
              c >= 5 ? kGold : kSoft, true);
    }

    const platform::SpritePtr current = kit::PanelSprite(Color::Rgb(0xf7fbff), Color::Rgb(0xd9e6f2), 18);
    // Medal 3 doubles as the picture of a won day. With a shorter medal list the cells get a null
    // sprite for it, so the size is checked before indexing.
    const platform::SpritePtr won = board::art::ImageSettings::Instance().medal.size() > 3
                                        ? board::art::ImageSettings::Instance().medal[3]
                                        : nullptr;
    const platform::SpritePtr halo = HaloSprite();
    Node& grid = main.AddChild("Grid");
    kit::Stretch(grid);
    for (int i = 0; i < kCellCount; ++i) {
        // Cells run row by row from the top left, and y falls as the row grows because y points
        // up. In landscape, cell 9 is row 1, column 2, with its centre at x = -835 + 146 * 2.5 =
        // -470 and y = 300 - 112 * 1.5 = 132.
        const int row = i / 7, col = i % 7;
        const Vec2 centre{m.gridLeft + m.cellStep.x * (static_cast<float>(col) + 0.5f),
                          m.gridTop - m.cellStep.y * (static_cast<float>(row) + 0.5f)};
        Node& cell = Centered(grid, "Cell" + std::to_string(i), centre, m.cellSize);
        cell.Add<platform::CanvasGroup>();
        // The whole cell takes the tap: a transparent face over its rectangle.
        cell.Add<platform::Image2D>().color = {1, 1, 1, 0};
        // The index is captured by value because the loop variable is long gone when the press
        // comes. It is the same index under which the cell is stored in cellObj.
        cell.Add<ui::Button>().onClick = OnScreen(windowRoot, [i](CalendarScreen& s) { s.OnCellCick(i); });
        // The halo is 14 larger than the cell and the background 6 smaller, so 10 units of halo
        // show on each side. Half the extra, 7, is less than the 8-unit gap of the tightest grid,
        // so the halo stops short of the neighbouring cell; a larger margin or a smaller step
        // would make them overlap.
        Node& haloNode = Centered(cell, "Halo", {0, 0}, {m.cellSize.x + 14, m.cellSize.y + 14});
        auto& haloImage = haloNode.Add<platform::Image2D>();
        haloImage.sprite = halo;
        // The halo and the background give up taps so that these reach the cell's own transparent
        // face, where the button is.
        haloImage.raycastTarget = false;
        Node& bkg = Centered(cell, "bkg", {0, 0}, {m.cellSize.x - 6, m.cellSize.y - 6});
        auto& bkgImage = bkg.Add<platform::Image2D>();
        bkgImage.sprite = current;
        bkgImage.raycastTarget = false;
        Node& date = kit::AddText(cell, "Date", "", m.cellSize.y * 0.42f, kDayShow, true);
        kit::Stretch(date);
        auto& cellView = cell.Add<CellView>();
        cellView.dateText = date.Get<platform::Text>();
        cellView.haloObj = &haloNode;
        cellView.colorDayShow = kDayShow;
        cellView.colorDayHide = kDayHide;
        cellView.boardCurrent = current;
        cellView.boardComplete = won;
        view.cellObj[i] = &cell;
    }

    // One label is added per layout, so after the window is built the list holds three, and a
    // change of the selected day has to be written to all of them.
    screen.txtDateTime.push_back(Label(main, "SelectedDay", "", m.selected, {m.infoWidth, 70}, 50, {1, 1, 1, 1}, true));

    // The month's medal progress: a bar filled by the won share of the month, with the three medals above.
    Node& bar = Centered(main, "ProgressBar", {m.barLeft + m.barWidth * 0.5f, m.barY}, {m.barWidth, 34});
    auto& barImage = bar.Add<platform::Image2D>();
    barImage.sprite = kit::PanelSprite(Color::Rgb(0x0d2236), Color::Rgb(0x10283f), 14);
    barImage.raycastTarget = false;
    view.rectWidthFill = &bar;
    // The fill has the bar's full size and is shortened through fillAmount, not by resizing. It
    // starts at 0, so the bar is empty until progress is set.
    Node& fill = Centered(bar, "Fill", {0, 0}, {m.barWidth, 34});
    auto& fillImage = fill.Add<platform::Image2D>();
    fillImage.sprite = kit::PanelSprite(Color::Rgb(0x8ee07a), Color::Rgb(0x3fae3a), 14);
    fillImage.raycastTarget = false;
    fillImage.fillAmount = 0.0f;
    view.rankFills.push_back(&fillImage);
    // A bare position mark: the bar's left end, 62 units above its centre line, from which medal
    // positions can be measured.
    Node& begin = Centered(main, "MedalStart", {m.barLeft, m.barY + 62}, {1, 1});
    view.positionBeginMedal = &begin;
    const auto& medals = board::art::ImageSettings::Instance().medal;
    for (int i = 0; i < 3; ++i) {
        // The three markers all start on the same point as MedalStart; nothing here spreads them
        // along the bar.
        Node& marker = Centered(main, "Medal" + std::to_string(i), {m.barLeft, m.barY + 62}, {72, 72});
        auto& image = marker.Add<platform::Image2D>();
        // Markers 0, 1 and 2 show medals 1, 2 and 3, and entry 0 of the list is not used here. A
        // missing entry leaves the marker without a sprite.
        image.sprite = static_cast<size_t>(i + 1) < medals.size() ? medals[i + 1] : nullptr;
        image.preserveAspect = true;
        image.raycastTarget = false;
        view.rectMedals[i] = &marker;
    }
    // Won days of the month against its days.
    view.rankProgressText = Label(main, "Progress", "", m.progress, {200, 60}, 42, kGold, true);
    platform::Text* days = Label(main, "MonthDays", "", m.days, {140, 44}, 28, kSoft);
    // In portrait the 140-wide box is centred at 150 and ends at 220, which is also the bar's
    // right end (-380 + 600), so right alignment makes the text finish flush with the bar. In the
    // other two layouts the box is centred under the bar.
    if (kind == CalendarLayoutKind::Portrait) days->align = platform::TextAlign::Right;
    view.rankLastPoint.push_back(days);

    Node& play = AddButton(main, "Play", "PLAY", 1, m.play, m.playSize, 60,
                           OnScreen(windowRoot, [](CalendarScreen& s) { s.OnPlay(); }));
    Node& collection = AddButton(main, "Collection", "COLLECTION", 0, m.collection, m.buttonSize, 44,
                                 OnScreen(windowRoot, [](CalendarScreen& s) { s.OnCollection(); }));
    Node& menu = AddButton(main, "Menu", "MENU", 2, m.menu, m.buttonSize, 44,
                           OnScreen(windowRoot, [](CalendarScreen& s) { s.BackToMenu(); }));
    Node& close = AddRoundButton(panel, "Close", "X", m.close, 90,
                                 OnScreen(windowRoot, [](CalendarScreen& s) { s.OnClose(); }));
    // Gives the layout's buttons fixed names, so that code can reach one without knowing the node
    // tree. The pointers belong to this layout only; the same name leads to another node in the
    // other two.
    view.controls = {{"play", &play}, {"prev", view.arrowPrev}, {"next", view.arrowNext}, {"collection", &collection},
                     {"menu", &menu}, {"close", &close}};
    return view;
}

// Order matters here: the backdrop is the first child so that the layouts come after it and lie
// over it, and the CalendarScreen has to exist before the layouts, which register their labels
// with it.
void BuildCalendarWindow(Node& root) {
    kit::Stretch(root);
    Node& backdrop = root.AddChild("Backdrop");
    kit::Stretch(backdrop);
    backdrop.Add<platform::Image2D>().color = {0, 0, 0, 0.55f};
    auto& screen = root.Add<CalendarScreen>();
    auto& orientation = root.Add<SmartOrientationCalendar>();
    screen.orientation = &orientation;
    const platform::NodeRef self = root.Ref();
    Node& portrait = root.AddChild("Portrait");
    Node& landscape = root.AddChild("Landscape");
    Node& tablet = root.AddChild("Tablet");
    // The order portrait, landscape, tablet matches CalendarLayoutKind, so keep the two in step. A
    // braced list is evaluated from left to right, so the labels in txtDateTime end up in this
    // order too.
    screen.layouts.collection = {&BuildLayout(portrait, CalendarLayoutKind::Portrait, screen, self),
                                 &BuildLayout(landscape, CalendarLayoutKind::Landscape, screen, self),
                                 &BuildLayout(tablet, CalendarLayoutKind::TabletLandscape, screen, self)};
    // The orientation component skips layouts that are null, so it can't show or hide these before
    // they are assigned.
    orientation.portrait = &portrait;
    orientation.landscape = &landscape;
    orientation.tabletLandscape = &tablet;
}

// Reads the settings afresh at each call, so a script sees the day, month and year held at that
// moment and not those from start-up.
platform::Json DailyState() {
    const storage::GameSettings& s = storage::GameSettings::Instance();
    return {{"isCalendarGame", s.isCalendarGame},
            {"day", s.calendarGameDay},
            {"month", s.calendarGameMonth},
            {"year", s.calendarGameYear}};
}

} // namespace

void RegisterCalendar() {
    // The template's name comes from the window settings, and the window has to be opened under
    // that same name to get this builder.
    platform::Templates::Register(storage::WindowSettings::Instance().CalendarPref, BuildCalendarWindow);
    platform::ScriptState::Add("daily", DailyState);
}

void BuildStageCalendar(platform::World&) {
    // With no dispatcher yet, this does nothing and reports nothing, and showCalendar stays as it
    // was; that is why the scene's builder has to create the dispatcher first.
    if (session::GameFlowDispatcher* dispatcher = session::GameFlowDispatcher::instance)
        dispatcher->showCalendar = OpenCalendar;
}

} // namespace calendar
