// Turns, resizes, forced orientations and the left-hand switch, run through the game program headless and
// checked on the state lines and screenshots it writes.
#include "platform/image.h"
#include "platform/json.h"
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using platform::Json;
namespace fs = std::filesystem;

constexpr int S = 3; // spades
// Ranks count from 1: the ace of spades is 3 * 13 + 1 = 40 and the King 3 * 13 + 13 = 52.
constexpr int Id(int suit, int rank) { return suit * 13 + rank; }

using GameRun = testsupport::ProgramRun;

// A temporary folder for one run, removed with it.
struct TempDir : testsupport::TempFolder {
    TempDir() : TempFolder("cardelia-layout-e2e") {}
};

// "@DIR" in the script stands for a folder that lives as long as `dir`.
GameRun RunGame(std::string script, const std::string& size, const TempDir& dir) {
    // The script is this function's own copy and is edited in place; the search starts over after
    // each replacement until no placeholder is left.
    for (size_t at; (at = script.find("@DIR")) != std::string::npos;) script.replace(at, 4, dir.path().string());
    // No ad fills, so nothing covers the table.
    return testsupport::RunHeadless(LAYOUT_DRIVER, dir.path(), script, "--seed 3 --ads fill=0 --size " + size);
}

// For scripts whose output is all in the state lines. The folder goes when this returns, so a
// script that leaves a screenshot to be read needs the overload above.
GameRun RunGame(const std::string& script, const std::string& size = "1280x800") {
    TempDir dir;
    return RunGame(script, size, dir);
}

// A rectangle in window pixels, with y growing downwards: the base row of the pyramid has a larger
// y than the apex.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Box&) const = default;
};
// The state lines write a rectangle as an array in the order x, y, width, height.
Box BoxOf(const Json& rect) { return {rect[0].get<int>(), rect[1].get<int>(), rect[2].get<int>(), rect[3].get<int>()}; }
// Lets a failed EXPECT print the numbers of both boxes; it has to stay in the namespace of Box for
// GoogleTest to find it.
std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "[" << b.x << "," << b.y << "," << b.w << "," << b.h << "]";
}

// The boxes compared by most tests. The ends of the base row are named separately by the tests
// that need them.
const char* const kPiles[] = {"stock", "waste", "draw", "apex"};

// What a turn must never change: the cards, the score, the history and the windows.
Json Game(const Json& state) {
    Json game = Json::object();
    // A key the state lacks is left out, so a field present on only one side makes the two games
    // unequal. Orientation, layout and bottom panel are not copied, since those are what a turn or
    // a press on the panel changes.
    for (const char* key : {"slots", "stock", "waste", "removed", "score", "moves", "undo", "stockRunsLeft",
                            "indexClearRow", "complete", "won", "windows", "status", "mode"})
        if (state.contains(key)) game[key] = state[key];
    // The clock goes on while the board waits to be laid out again, so a turn may add a second to it.
    if (game.contains("status")) game["status"].erase("time");
    return game;
}

// Deals the winning rows through the HUD's new-game menu.
std::string DealTheWinningRows() {
    // The deal line comes before the presses because it names the cards for the game that the
    // random-shuffle button then starts. The closing idle lets the table settle, so callers append
    // their own steps to a board at rest.
    return "deal \"" + testsupport::DealText(testsupport::kWinningSlots) +
           "\"\npress newgame\npress random-shuffle\nidle\n";
}

std::string Tap(int id) { return "tap " + std::to_string(id) + "\n"; }

// A game started in portrait supplies the expected boxes, and a landscape game is then turned to
// the same size. Its four states are taken before the turn, on the turn's frame, after 0.5 seconds
// and after 0.5 + 0.6 = 1.1 seconds, which puts the last two on either side of the one-second
// delay.
TEST(LayoutEndToEnd, ThePilesReachTheNewOrientationsAnchorsOneSecondAfterATurn) {
    GameRun fresh = RunGame("idle\nwait 1\nstate\n", "720x1280");
    ASSERT_EQ(fresh.code, 0) << fresh.err;
    GameRun run = RunGame("idle\nwait 1\nstate\nresize 720x1280\nstate\nwait 0.5\nstate\nwait 0.6\nstate\n");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 4u);
    EXPECT_EQ(run.states[0]["orientation"],
              (Json{{"current", 3}, {"vertical", false}, {"screen", 3}, {"handSet", true}}));
    // A quiet second had passed, so the turn is taken at once; the piles wait a second.
    EXPECT_EQ(run.states[1]["orientation"],
              (Json{{"current", 1}, {"vertical", true}, {"screen", 1}, {"handSet", true}}));
    const Json& settled = fresh.states[0]["layout"];
    for (const char* pile : kPiles) {
        SCOPED_TRACE(pile);
        EXPECT_NE(BoxOf(run.states[2]["layout"][pile]), BoxOf(settled[pile])) << "half a second after the turn";
        EXPECT_EQ(BoxOf(run.states[3]["layout"][pile]), BoxOf(settled[pile])) << "laid out as a game started so";
    }
    for (const Json& state : run.states) EXPECT_EQ(Game(state), Game(run.states[0]));
}

TEST(LayoutEndToEnd, TheRightHandsPilesAreTheMirrorImageOfTheLeftHands) {
    for (const char* size : {"1280x800", "720x1280", "2560x1080", "1080x2520"}) {
        SCOPED_TRACE(size);
        // The conversion stops at the "x", so "1280x800" gives 1280.
        int width = std::stoi(size);
        GameRun run = RunGame("state\nset isHandSet false\nframes 2\nstate\nset isHandSet true\nframes 2\nstate\n",
                              size);
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(run.states.size(), 3u);
        EXPECT_FALSE(run.states[1]["orientation"]["handSet"].get<bool>());
        for (const char* pile : kPiles) {
            Box left = BoxOf(run.states[0]["layout"][pile]);
            Box right = BoxOf(run.states[1]["layout"][pile]);
            // A box at x 100 and 80 wide in a 1280 window mirrors to 1280 - 100 - 80 = 1100. The
            // boxes are whole pixels, so rounding may put the two sides one apart.
            EXPECT_NEAR(right.x, width - left.x - left.w, 1) << pile;
            EXPECT_EQ(right.y, left.y) << pile;
            EXPECT_EQ(right.w, left.w) << pile;
            EXPECT_EQ(right.h, left.h) << pile;
            // Going back has to be exact, with no pixel of tolerance, or repeated switching could
            // make the piles drift.
            EXPECT_EQ(BoxOf(run.states[2]["layout"][pile]), left) << pile << ": back to the left hand";
        }
        // A centred pile is its own mirror image and would pass even if the switch did nothing, so
        // the stock must really have moved.
        EXPECT_NE(BoxOf(run.states[0]["layout"]["stock"]), BoxOf(run.states[1]["layout"]["stock"]));
        EXPECT_EQ(Game(run.states[1]), Game(run.states[0]));
    }
}

TEST(LayoutEndToEnd, ForcedOrientationsLetterboxAWindowOfTheOtherShape) {
    struct Case {
        const char* size;
        int setting;
        int current;
        bool vertical;
        int screen;
        Box area; // window pixels
    };
    // The area has the window's shape turned over, fitted inside and centred. For 1280x800 that is
    // 800 * 800 / 1280 = 500 wide, leaving (1280 - 500) / 2 = 390 at each side. For 720x1280 it is
    // 720 * 720 / 1280 = 405 high, starting at 437 of the 437.5 left above. In the last two cases
    // the forced orientation is the window's own, and the area fills it.
    const Case cases[] = {
        {"1280x800", 1, 2, true, 1, {390, 0, 500, 800}},
        {"720x1280", 2, 3, false, 3, {0, 437, 720, 405}},
        {"720x1280", 1, 2, true, 1, {0, 0, 720, 1280}},
        {"1280x800", 2, 3, false, 3, {0, 0, 1280, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.size) + " setting " + std::to_string(c.setting));
        // Declared here so that the folder, and the screenshot in it, is still there when the
        // picture is loaded below.
        TempDir dir;
        GameRun run = RunGame("idle\nwait 1\nset orientationType " + std::to_string(c.setting) +
                                  "\nwait 1.2\nstate\nscreenshot @DIR/shot.png\n",
                              c.size, dir);
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(run.states.size(), 1u);
        const Json& state = run.states[0];
        EXPECT_EQ(state["orientation"],
                  (Json{{"current", c.current}, {"vertical", c.vertical}, {"screen", c.screen}, {"handSet", true}}));
        for (const char* pile : kPiles) {
            Box b = BoxOf(state["layout"][pile]);
            EXPECT_GE(b.x, c.area.x) << pile;
            EXPECT_GE(b.y, c.area.y) << pile;
            EXPECT_LE(b.x + b.w, c.area.x + c.area.w) << pile;
            EXPECT_LE(b.y + b.h, c.area.y + c.area.h) << pile;
        }
        auto shot = platform::LoadPng(dir.path() / "shot.png");
        ASSERT_TRUE(shot.has_value());
        EXPECT_EQ(shot->width, std::stoi(c.size));
        // Skipped when the area fills the window, as there are no bars to sample.
        if (c.area.w < shot->width || c.area.h < shot->height) {
            // The bars on both sides are one plain colour, greener than anything else.
            const uint8_t* first = shot->At(2, 2);
            // With the pixel at 2, 2 this gives two opposite corners, which lie in different bars
            // whether the bars stand at the sides or above and below.
            const uint8_t* last = shot->At(shot->width - 3, shot->height - 3);
            // Three channels are compared, in the order red, green, blue.
            EXPECT_EQ(std::vector<uint8_t>(first, first + 3), std::vector<uint8_t>(last, last + 3));
            EXPECT_GT(first[1], first[0]);
            EXPECT_GT(first[1], first[2]);
        }
    }
}

TEST(LayoutEndToEnd, APressOnAForcedLayoutReachesThePileUnderIt) {
    // This run only finds out where the draw button is. RunGame passes the same seed each time, so
    // the second run has the same cards and the button in the same place.
    GameRun run = RunGame("idle\nwait 1\nset orientationType 1\nwait 1.2\nstate\n");
    ASSERT_EQ(run.code, 0) << run.err;
    Box draw = BoxOf(run.states[0]["layout"]["draw"]);
    size_t before = run.states[0]["stock"].size();
    // Through the window's pixels: the tap on the draw button lands in the letterboxed area.
    GameRun tapped = RunGame("idle\nwait 1\nset orientationType 1\nwait 1.2\ntapxy " +
                             std::to_string(draw.x + draw.w / 2) + " " + std::to_string(draw.y + draw.h / 2) +
                             "\nidle\nstate\ntapxy 10 400\nidle\nstate\n");
    ASSERT_EQ(tapped.code, 0) << tapped.err;
    ASSERT_EQ(tapped.states.size(), 2u);
    EXPECT_EQ(tapped.states[0]["stock"].size(), before - 1) << "the tap drew a card";
    EXPECT_EQ(tapped.states[0]["waste"].size(), 1u);
    // The forced portrait area begins at x 390 of the 1280 window, so the tap at 10, 400 falls in
    // the left bar.
    EXPECT_EQ(Game(tapped.states[1]), Game(tapped.states[0])) << "a tap in the bar does nothing";
}

TEST(LayoutEndToEnd, TwoTurnsWithinASecondAreTakenInTheNextSecond) {
    // The wait before the first resize lets it be taken at once. The second comes six frames
    // later, too soon, and is still pending after six more; the last 0.9 seconds carry the run
    // past a full second since the first turn.
    GameRun run = RunGame("idle\nwait 1\nresize 720x1280\nstate\nframes 6\nresize 1280x800\nframes 6\nstate\n"
                          "wait 0.9\nstate\n");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 3u);
    EXPECT_EQ(run.states[0]["orientation"]["current"], 1);
    EXPECT_EQ(run.states[1]["orientation"]["current"], 1) << "the second turn waits";
    EXPECT_EQ(run.states[2]["orientation"]["current"], 3);
}

// Each case plays the same script twice, once with a turn at an awkward moment and once without,
// and the two games must end equal. The comparison is between runs, not with the state before the
// turn, because the action under way goes on and changes the game itself.
TEST(LayoutEndToEnd, ATurnInTheMiddleOfAnythingKeepsTheGame) {
    struct Case {
        const char* name;
        std::string before; // up to the moment of the turn
        std::string after;  // then, until the state is compared
    };
    std::string won;
    // The idle after each tap lets the cards come to rest before the next one, so the whole
    // winning sequence is played.
    for (int id : testsupport::kWinningTaps) won += Tap(id) + "idle\n";
    // Where something should be in motion, the text before the turn ends without an idle: the
    // drawn card is still flying, the ace and queen (1 + 12 = 13) are still leaving, the undone
    // King is still returning. The text after the turn waits long enough for that to finish, so
    // neither run is compared halfway through an animation.
    const Case cases[] = {
        {"a card flying to the waste", DealTheWinningRows() + "draw\n", "idle\n"},
        {"a pair on its way out", DealTheWinningRows() + Tap(Id(S, 1)) + Tap(Id(S, 12)), "idle\n"},
        {"a King tapped and then undone", DealTheWinningRows() + Tap(Id(S, 13)) + "idle\nundo\n", "idle\n"},
        {"a running hint", DealTheWinningRows() + "hint\nframes 20\n", "wait 3\nidle\n"},
        {"the statistics window", DealTheWinningRows() + "press stats\nwait 0.5\n", "wait 1.5\n"},
        {"the new-game menu", DealTheWinningRows() + "press newgame\n", "wait 1.5\n"},
        {"the calendar", DealTheWinningRows() + "press daily\nwait 0.5\n", "wait 1.5\n"},
        {"the win splash", DealTheWinningRows() + won + "wait 2\n", "wait 1.5\n"},
        {"the card dance", DealTheWinningRows() + won + "wait 8\n", "wait 22\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same frames with and without the turn (resize runs one frame).
        GameRun still = RunGame(c.before + "frames 1\n" + c.after + "state\n");
        GameRun turned = RunGame(c.before + "resize 720x1280\n" + c.after + "state\n");
        ASSERT_EQ(still.code, 0) << still.err;
        ASSERT_EQ(turned.code, 0) << turned.err;
        ASSERT_EQ(still.states.size(), 1u);
        ASSERT_EQ(turned.states.size(), 1u);
        // Shows that the turn was really taken by then; without it, equal games would prove
        // nothing.
        EXPECT_EQ(turned.states[0]["orientation"]["current"], 1);
        EXPECT_EQ(Game(turned.states[0]), Game(still.states[0]));
    }
}

TEST(LayoutEndToEnd, TheOpenCalendarShowsTheLayoutOfEachScreenItIsTurnedTo) {
    // Each wait of 1.5 seconds is longer than the second a turn may need, so every state shows the
    // calendar after it has settled.
    GameRun run = RunGame("idle\nwait 1\npress daily\nwait 0.5\nstate\nresize 2048x1536\nwait 1.5\nstate\n"
                          "resize 1536x2048\nwait 1.5\nstate\nresize 1920x1080\nwait 1.5\nstate\n",
                          "720x1280");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 4u);
    // 1536x2048 has the tablet's proportions too but stands upright, so it gets the portrait
    // layout: the shape only decides between the two landscape ones.
    const char* const layouts[] = {"portrait", "tablet", "portrait", "landscape"}; // 2048x1536 is 1.33, 1920x1080 1.78
    for (size_t i = 0; i < run.states.size(); ++i) {
        ASSERT_TRUE(run.states[i].contains("calendar")) << i;
        EXPECT_EQ(run.states[i]["calendar"]["layout"], layouts[i]) << i;
        EXPECT_EQ(run.states[i]["windows"], run.states[0]["windows"]) << i;
        EXPECT_EQ(Game(run.states[i]), Game(run.states[0])) << i;
    }
}

TEST(LayoutEndToEnd, TheBottomPanelKeepsItsStateAcrossATurn) {
    // The panel is pressed once in each orientation: the first press closes it in portrait, the
    // second opens it in landscape, and each state is then carried through a turn.
    GameRun run = RunGame(
        "idle\nwait 1\npress panel\nwait 1\nstate\nresize 1280x800\nwait 1.2\nstate\npress panel\nwait 1\n"
        "state\nresize 720x1280\nwait 1.2\nstate\n",
        "720x1280");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 4u);
    EXPECT_EQ(run.states[0]["bottomPanel"], (Json{{"shown", false}, {"place", "closed"}}));
    EXPECT_EQ(run.states[1]["bottomPanel"], (Json{{"shown", false}, {"place", "closed"}})) << "closed in landscape too";
    // Had the turn opened the panel unnoticed, or left its flag and its place disagreeing, this
    // single press would not end with it shown and open.
    EXPECT_EQ(run.states[2]["bottomPanel"], (Json{{"shown", true}, {"place", "open"}})) << "one press opens it";
    EXPECT_EQ(run.states[3]["bottomPanel"], (Json{{"shown", true}, {"place", "open"}}));
}

TEST(LayoutEndToEnd, ResizingWithinAnOrientationRelaysAtOnceAndKeepsThePileInside) {
    struct Case {
        const char* to;
        int width, height;
    };
    // All four are wider than high, like the 1280x800 the run starts from, so the resize is not a
    // turn and no one-second delay applies.
    const Case cases[] = {
        {"1920x1080", 1920, 1080}, {"2560x1080", 2560, 1080}, {"3440x1440", 3440, 1440}, {"1024x768", 1024, 768}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        GameRun fresh = RunGame("idle\nwait 1\nstate\n", c.to);
        // There is no wait between the resize and the state, so a layout put off to a later frame
        // would fail the comparison with the fresh game.
        GameRun run = RunGame(std::string("idle\nwait 1\nresize ") + c.to + "\nstate\n");
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.states[0]["orientation"]["current"], 3);
        for (const char* pile : kPiles) {
            Box b = BoxOf(run.states[0]["layout"][pile]);
            EXPECT_EQ(b, BoxOf(fresh.states[0]["layout"][pile])) << pile << ": laid out on the resize's frame";
            EXPECT_GE(b.x, 0);
            EXPECT_GE(b.y, 0);
            EXPECT_LE(b.x + b.w, c.width);
            EXPECT_LE(b.y + b.h, c.height);
        }
    }
}

TEST(LayoutEndToEnd, PortraitScreensKeepThePyramidWholeWithTheStockRowJustBelowIt) {
    struct Case {
        const char* size;
        bool phone; // 9:16 and taller: the base row should reach across most of the width
    };
    // 800x1280 and 768x1024 are wider than 9:16 for their height, so the base row is not asked to
    // span them; the other limits hold for all six.
    const Case cases[] = {{"720x1280", true},  {"1080x1920", true}, {"1080x2400", true},
                          {"1080x2520", true}, {"800x1280", false}, {"768x1024", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        int width = std::stoi(c.size),
            height = std::stoi(std::string(c.size).substr(std::string(c.size).find('x') + 1));
        GameRun run = RunGame("idle\nwait 1\nstate\n", c.size);
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(run.states.size(), 1u);
        const Json& layout = run.states[0]["layout"];
        Box apex = BoxOf(layout["apex"]), left = BoxOf(layout["baseLeft"]), right = BoxOf(layout["baseRight"]);
        Box stock = BoxOf(layout["stock"]), draw = BoxOf(layout["draw"]);
        EXPECT_GE(apex.y, 0);
        EXPECT_GE(left.x, 0);
        EXPECT_LE(right.x + right.w, width);
        EXPECT_LE(stock.y + stock.h, height);
        EXPECT_LE(draw.y + draw.h, height);
        // Together with the next line this bounds the gap: with a stock 100 pixels high it has to
        // be between 1 and 49 pixels.
        EXPECT_GT(stock.y, left.y + left.h) << "the stock row lies below the base row";
        EXPECT_LT(stock.y - (left.y + left.h), stock.h / 2) << "and close to it";
        if (c.phone) {
            // At 720 wide the row has to cover more than 720 * 85 / 100 = 612 pixels.
            EXPECT_GT(right.x + right.w - left.x, width * 85 / 100) << "the base row spans the width";
        }
    }
}

TEST(LayoutEndToEnd, TallPhonesSpreadThePyramidsRowsOverTheirHeightAndARowStillCoversTheOneAbove) {
    // Rows apart, in card heights: the base row's top below the apex's top, over six rows.
    auto rowStep = [](const Json& layout) {
        Box apex = BoxOf(layout["apex"]), base = BoxOf(layout["baseLeft"]);
        // The pyramid has seven rows, hence six steps. A base row 600 pixels below the apex with
        // cards 200 high gives 600 / 6 / 200 = 0.5, meaning half of each covered card shows.
        // Dividing by 6.0 keeps the fraction that whole-number division would drop.
        return (base.y - apex.y) / 6.0 / apex.h;
    };
    GameRun phone = RunGame("idle\nwait 1\nstate\n", "1080x1920");
    ASSERT_EQ(phone.code, 0) << phone.err;
    // The 9:16 phone sets the measure that the taller ones must exceed by at least a twentieth of
    // a card's height.
    double usual = rowStep(phone.states[0]["layout"]);
    double last = usual;
    for (const char* size : {"1080x2400", "1080x2520"}) {
        SCOPED_TRACE(size);
        GameRun fresh = RunGame("idle\nwait 1\nstate\n", size);
        ASSERT_EQ(fresh.code, 0) << fresh.err;
        const Json& layout = fresh.states[0]["layout"];
        double step = rowStep(layout);
        EXPECT_GT(step, usual + 0.05) << "the taller phone shows more of each covered card";
        EXPECT_GE(step, last);
        EXPECT_LT(step, 0.75) << "a card still covers most of the one above it";
        // Kept before the early continue, so that the next, taller size is compared with this one.
        // The sizes must stay in order of growing height for that check to make sense.
        last = step;
        if (std::string(size) != "1080x2400") continue;
        // A phone that grows taller without turning spreads its rows at once, as a game started there.
        GameRun grown = RunGame(std::string("idle\nwait 1\nresize ") + size + "\nstate\n", "1080x1920");
        // Both sizes are portrait, so the state is read straight after the resize, without the
        // wait that a turn needs.
        ASSERT_EQ(grown.code, 0) << grown.err;
        for (const char* pile : {"apex", "baseLeft", "baseRight", "stock", "waste", "draw"})
            EXPECT_EQ(BoxOf(grown.states[0]["layout"][pile]), BoxOf(layout[pile])) << pile;
        // And a turn from landscape lays it out the same a second later.
        std::string landscape = std::string(size).substr(std::string(size).find('x') + 1) + "x1080";
        // The start size is the target turned on its side, 2400x1080 for 1080x2400, and 1.1
        // seconds take the run past the delay before the piles move.
        GameRun turned = RunGame(std::string("idle\nwait 1\nresize ") + size + "\nwait 1.1\nstate\n", landscape);
        ASSERT_EQ(turned.code, 0) << turned.err;
        for (const char* pile : {"apex", "baseLeft", "baseRight", "stock", "waste", "draw"})
            EXPECT_EQ(BoxOf(turned.states[0]["layout"][pile]), BoxOf(layout[pile])) << pile << " after a turn";
    }
}

} // namespace
