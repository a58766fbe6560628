// A daily challenge from the HUD's Daily control to the day shown won, through the game program run headless
// with its script read from a pipe: the test reads the dealt layout from a state line, has the exact solver
// find a winning line, and taps it in.
#include "engine/solver/exact_solver.h"
#include "platform/image.h"
#include "platform/json.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using platform::Json;
namespace fs = std::filesystem;

// Ids count from 1 in runs of thirteen, so the subtraction has to come before the remainder: id 13
// gives 12 % 13 + 1 = 13 and id 14 gives 13 % 13 + 1 = 1. Without it, id 13 would come out as rank
// 1.
constexpr int RankOf(int id) { return (id - 1) % 13 + 1; }
// Integer division groups the ids by thirteen: 1 to 13 give 0, 14 to 26 give 1, and 52 gives 51 /
// 13 = 3.
constexpr int SuitOf(int id) { return (id - 1) / 13; }

// The game program reading its script from standard input, one command at a time.
class Driver {
public:
    // `prefs` is written as the data folder's preferences before the program starts (empty: a fresh folder).
    // `data` names another run's data folder to start on instead of a fresh one.
    Driver(const std::string& size, const std::string& today, const Json& prefs = nullptr,
           const std::string& seed = "3", const fs::path& data = {}) {
        // The counter keeps the drivers of one process apart and the process id keeps test
        // processes running side by side apart, so each run has a folder of its own.
        static int counter = 0;
        dir_ = fs::temp_directory_path() /
               ("cardelia-calendar-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Process ids come round again, so a folder kept from an earlier run could have the same
        // name; its files must not reach this run.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
        // The temporary stream is destroyed at the end of the statement, which closes the file, so
        // the preferences are on disk before the program starts.
        if (!prefs.is_null()) std::ofstream(dir_ / "data" / "prefs.json") << platform::WriteJson(prefs);
        int toChild[2], fromChild[2];
        // On failure pid_ stays -1 and both streams stay null: Send then does nothing, Ask returns
        // null and Finish returns -1.
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            // In the child, the script pipe becomes standard input and the reply pipe standard
            // output; both survive the execl below.
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            FILE* err = std::fopen((dir_ / "err.txt").c_str(), "w");
            // Error output goes to a file, so it cannot mix with the JSON lines on standard
            // output, and Errors can quote it in a failure message.
            if (err) dup2(fileno(err), 2);
            // The child must drop its copy of the script's write end. Holding it would keep its
            // own input open, and it would never see the end of file that Finish relies on.
            close(toChild[1]);
            close(fromChild[0]);
            // SDL's dummy drivers let the test run on a machine without a display or a sound
            // device.
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            // Even when another run's data folder is used, this driver's own folder still holds
            // its error output and screenshots.
            const std::string folder = data.empty() ? (dir_ / "data").string() : data.string();
            execl(CALENDAR_DRIVER, CALENDAR_DRIVER, "--headless", "--seed", seed.c_str(), "--size", size.c_str(),
                  "--today", today.c_str(), "--data-dir", folder.c_str(), "--script", "-", static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit skips the exit handlers and stream buffers
            // copied from the test process, and 127 comes back through Finish as the exit code.
            _exit(127);
        }
        // The parent closes the ends the child uses. With its own copy of the reply pipe's write
        // end open, reading would never reach end of file after the program exits, and Ask or
        // Finish would hang.
        close(toChild[0]);
        close(fromChild[1]);
        in_ = fdopen(toChild[1], "w");
        out_ = fdopen(fromChild[0], "r");
    }
    // The program is waited for before its folder goes, so it cannot write there during the
    // removal. The error_code overload reports a failed removal without throwing from the
    // destructor. Setting CALENDAR_E2E_KEEP leaves the folder for inspection.
    ~Driver() {
        Finish();
        std::error_code error;
        if (!std::getenv("CALENDAR_E2E_KEEP")) fs::remove_all(dir_, error);
    }

    void Send(const std::string& lines) {
        if (!in_) return;
        std::fputs(lines.c_str(), in_);
        // Output to a pipe is buffered in full. Without the flush the command could stay in this
        // process while Ask waits for its reply, and both sides would wait for ever.
        std::fflush(in_);
    }
    // Sends a command that prints one line and returns that line as JSON (null when none came).
    Json Ask(const std::string& command) {
        // A command may hold several lines, but only one of them should print JSON: the first JSON
        // line read is returned, and a second one would be taken as the reply to the next Ask.
        Send(command + "\n");
        if (!out_) return nullptr;
        std::string line;
        char buffer[1 << 16];
        while (std::fgets(buffer, sizeof buffer, out_)) {
            line += buffer;
            // fgets hands over at most 65535 characters at a time, so a long state line arrives in
            // pieces that are joined until the newline comes.
            if (line.back() != '\n') continue;
            // A complete line that does not parse as JSON is dropped and the reading goes on, so
            // other output before the reply does no harm.
            if (auto json = platform::ParseJson(line)) return *json;
            line.clear();
        }
        return nullptr;
    }
    // Closes the script and waits for the program; its exit code.
    int Finish() {
        if (in_) {
            // Closing the write end gives the program end of file on its input, which is how the
            // script ends.
            std::fclose(in_);
            in_ = nullptr;
        }
        if (out_) {
            char buffer[4096];
            // What is left of the output is read and thrown away; a program blocked on a full pipe
            // would not exit, and waitpid below would wait for it without end.
            while (std::fgets(buffer, sizeof buffer, out_)) {
            }
            std::fclose(out_);
            out_ = nullptr;
        }
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
            // Marking the child as collected lets Finish be called again: a test calls it for the
            // exit code, and the destructor's later call just returns the stored code.
            pid_ = -1;
            // A program ended by a signal has no exit status and counts as -1, so a crash fails
            // the tests' comparison with 0.
            code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return code_;
    }
    std::string Errors() const {
        std::ifstream file(dir_ / "err.txt");
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    // The file lies in the driver's folder, so it must be read before the driver is destroyed.
    fs::path Shot(const std::string& name) const { return dir_ / name; }
    // This is the driver's own data folder, even when the run was started on another one.
    fs::path Data() const { return dir_ / "data"; }

private:
    fs::path dir_;
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
    int code_ = -1;
};

std::vector<int> Ints(const Json& list) { return list.get<std::vector<int>>(); }

SolitaireEngine::Pyramid::Layout LayoutOf(const Json& state) {
    using namespace SolitaireEngine::Pyramid;
    auto laid = [](int id) { return LaidCard{id, RankOf(id), SuitOf(id)}; };
    Layout layout;
    for (const Json& slot : state["slots"]) {
        int s = SlotIndex(slot["row"].get<int>(), slot["col"].get<int>());
        // An empty slot is marked by one bit of the mask, so slot index 4 sets 1u << 4 = 16, and
        // its entry in the pyramid keeps the default value.
        if (slot["id"].is_null()) layout.emptySlots |= 1u << s;
        else layout.pyramid[s] = laid(slot["id"].get<int>());
    }
    std::vector<int> stock = Ints(state["stock"]); // bottom to top
    // The solver's stock starts with the card drawn first, so the state's list is walked
    // backwards: 5, 9, 20 from bottom to top becomes 20, 9, 5.
    for (auto it = stock.rbegin(); it != stock.rend(); ++it) layout.stock.push_back(laid(*it));
    for (int id : Ints(state["waste"])) layout.waste.push_back(laid(id));
    return layout;
}

// The taps that play a solver's line on the board.
std::string TapsFor(const std::vector<SolitaireEngine::Pyramid::Step>& line) {
    using SolitaireEngine::Pyramid::StepKind;
    std::string taps;
    for (const auto& step : line) {
        // An idle follows every move, so that the board has settled before the next one. A pair of
        // cards 3 and 10 becomes tap 3, idle, tap 10, idle; a king needs one tap, and the
        // remaining kinds become a draw.
        switch (step.kind) {
        case StepKind::Pair:
            taps += "tap " + std::to_string(step.first) + "\nidle\ntap " + std::to_string(step.second) + "\nidle\n";
            break;
        case StepKind::King: taps += "tap " + std::to_string(step.first) + "\nidle\n"; break;
        default: taps += "draw\nidle\n"; break;
        }
    }
    return taps;
}

// Presses play on the chosen day, closes the daily-start interstitial when one shows, plays the dealt layout
// along the exact solver's winning line and waits past the win splash; the state then.
Json PlayChosenDay(Driver& game, const Json& before) {
    Json playing = game.Ask("press play\nframes 2\nstate");
    EXPECT_EQ(playing["ads"]["interstitialShown"].get<int>(), before["ads"]["interstitialShown"].get<int>() + 1)
        << "the daily start asks for an interstitial";
    if (playing["ads"]["onScreen"] == "interstitial") game.Send("ads close\n");
    Json dealt = game.Ask("idle\nstate");
    EXPECT_EQ(dealt.count("calendar"), 0u);
    EXPECT_EQ(dealt["mode"], "Daily challenge");
    EXPECT_TRUE(dealt["windows"].empty());
    using namespace SolitaireEngine::Pyramid;
    // The solver gets the rules the game is played by: callers set stockRuns to 3 beforehand, and
    // clear-all asks for the stock and waste to be used up as well as the pyramid.
    SolveResult solved = Solve(LayoutOf(dealt), {.stockRuns = 3, .completion = Completion::ClearAll});
    EXPECT_EQ(solved.verdict, Verdict::Winnable) << "a daily game is a winning deal in clear-all mode";
    // The whole line goes out in one piece with a single state at its end, so one reply comes
    // back, showing the board after the last move.
    return game.Ask(TapsFor(solved.line) + "wait 6\nstate");
}

// The result points into `calendar`, so the caller has to keep that object alive while using it.
// Null means that no cell shows the day.
const Json* CellOfDay(const Json& calendar, int day) {
    for (const Json& cell : calendar["cells"])
        if (cell["day"] == day) return &cell;
    return nullptr;
}

TEST(CalendarEndToEnd, ADayChosenInTheCalendarIsPlayedToAWinAndShownWon) {
    Driver game("720x1280", "2024-03-10");
    // Set before any day is dealt; the three stock runs match the number PlayChosenDay gives the
    // solver, so its line stays within what the game allows.
    game.Send("set isCongratsScreenSet false\nset isAutoTapMoveSet false\nset stockRuns 3\n");
    Json before = game.Ask("state");
    ASSERT_FALSE(before.is_null()) << game.Errors();
    EXPECT_EQ(before["daily"]["isCalendarGame"], false);
    EXPECT_EQ(before.count("calendar"), 0u) << "no calendar member while it is closed";

    Json opened = game.Ask("press daily\nframes 2\nstate");
    ASSERT_EQ(opened.count("calendar"), 1u) << game.Errors();
    const Json& calendar = opened["calendar"];
    EXPECT_EQ(calendar["title"], "MARCH 2024");
    EXPECT_EQ(calendar["selected"]["day"], 10);
    EXPECT_TRUE(calendar["prev"].get<bool>()) << "a fresh data folder starts the calendar a month before --today";
    EXPECT_FALSE(calendar["next"].get<bool>());
    EXPECT_EQ(opened["undo"], before["undo"]) << "opening the calendar leaves the game on the table alone";

    Json february = game.Ask("press prev\nstate");
    const Json* ninth = CellOfDay(february["calendar"], 9);
    const Json* tenth = CellOfDay(february["calendar"], 10);
    // Both pointers are followed below, so a missing cell has to end the test here. The two days
    // lie on either side of the start date.
    ASSERT_TRUE(ninth && tenth);
    EXPECT_FALSE((*ninth)["active"].get<bool>());
    EXPECT_TRUE((*tenth)["active"].get<bool>()) << "the start date is 10 February 2024";

    // 4 March 2024 is a Monday: cell 7.
    Json chosen = game.Ask("press next\npress cell 7\nstate");
    // Cells count from 0 with Monday first: 1 March 2024 is a Friday and has cell 4, so 4 March
    // has cell 4 + 3 = 7.
    EXPECT_EQ(chosen["calendar"]["selected"], (Json{{"cell", 7}, {"day", 4}}));
    EXPECT_EQ(chosen["calendar"]["labels"][0], "March 4");
    EXPECT_EQ(chosen["daily"], (Json{{"isCalendarGame", true}, {"day", 4}, {"month", 3}, {"year", 2024}}));
    Json stored = game.Ask("prefs")["prefs"];
    // Choosing the day is enough to store its deal and solution, before play is pressed. These
    // keys count days from 1, so 04 is 4 March.
    ASSERT_TRUE(stored.contains("04032024D1") && stored.contains("04032024D2"));
    // Win records count days from 0, so 00 stands for 1 March, and a value of 0 means not won.
    EXPECT_EQ(stored["00032024"], 0) << "the shown month got its record";
    game.Send("screenshot " + game.Shot("calendar.png").string() + "\n");

    Json won = PlayChosenDay(game, chosen);
    EXPECT_TRUE(won["won"].get<bool>()) << game.Errors();
    EXPECT_TRUE(won["stock"].empty());
    EXPECT_TRUE(won["waste"].empty());
    EXPECT_EQ(won["windows"], (Json{"ScrollPref"}));
    // Index 3 is 4 March in the win records, while the same day's deal is stored under 04.
    EXPECT_EQ(game.Ask("prefs")["prefs"]["03032024"], 1) << "the result window records the day under its key";
    game.Send("screenshot " + game.Shot("result.png").string() + "\n");

    Json back = game.Ask("press Continue\nframes 30\nstate");
    ASSERT_EQ(back.count("calendar"), 1u) << game.Errors();
    const Json* fourth = CellOfDay(back["calendar"], 4);
    ASSERT_NE(fourth, nullptr);
    EXPECT_TRUE((*fourth)["won"].get<bool>());
    // The total is the length of the month, not the number of days playable so far.
    EXPECT_EQ(back["calendar"]["progress"], "1/31");
    EXPECT_EQ(back["calendar"]["selected"]["day"], 10) << "the latest day not won is offered next";
    game.Send("screenshot " + game.Shot("after.png").string() + "\n");
    // The program has exited once Finish returns, so the screenshots are complete before they are
    // loaded below.
    EXPECT_EQ(game.Finish(), 0) << game.Errors();
    std::vector<platform::Image> shots;
    for (const char* shot : {"calendar.png", "result.png", "after.png"}) {
        auto image = platform::LoadPng(game.Shot(shot));
        ASSERT_TRUE(image.has_value()) << shot;
        EXPECT_EQ(image->width, 720) << shot;
        EXPECT_EQ(image->height, 1280) << shot;
        shots.push_back(std::move(*image));
    }
    // Images 0 and 2 both show the calendar, before and after the win; image 1 is the result
    // window and is not compared.
    EXPECT_NE(shots[0].rgba, shots[2].rgba) << "the won day changes how the calendar looks";
}

TEST(CalendarEndToEnd, AWinThatEarnsAMedalShowsTheAwardAndTheCollectionHasIt) {
    // Nine days of March 2024 won already; the tenth win makes the month bronze.
    Json prefs = Json::object();
    // The keys follow the win records' form: the index runs from 0, and indexes below 9 get a
    // leading zero. Index 3 gives 03032024 and index 9 gives 9032024. Indexes 0 to 8 are won,
    // which is 1 to 9 March.
    for (int index = 0; index < 31; ++index)
        prefs[(index < 9 ? "0" : "") + std::to_string(index) + "032024"] = {{"int", index < 9 ? 1 : 0}};
    Driver game("720x1280", "2024-03-10", prefs);
    game.Send("set isCongratsScreenSet false\nset isAutoTapMoveSet false\nset stockRuns 3\n");
    Json opened = game.Ask("press daily\nframes 2\nstate");
    ASSERT_EQ(opened.count("calendar"), 1u) << game.Errors();
    // The first nine days are won, which leaves today, the 10th, as the latest playable day still
    // open.
    EXPECT_EQ(opened["calendar"]["selected"]["day"], 10);
    EXPECT_EQ(opened["calendar"]["progress"], "9/31");
    EXPECT_EQ(opened["calendar"]["medal"], "NONE");
    Json won = PlayChosenDay(game, opened);
    EXPECT_TRUE(won["won"].get<bool>()) << game.Errors();

    Json award = game.Ask("press Continue\nframes 30\nstate");
    EXPECT_EQ(award["windows"], (Json{"CalendarPref", "EarnMedalPref"}));
    EXPECT_EQ(award["calendar"]["medal"], "BRONZE");
    EXPECT_EQ(award["calendar"]["progress"], "10/31");
    EXPECT_TRUE(award["calendar"]["selected"].is_null()) << "every playable day is won";
    game.Send("screenshot " + game.Shot("award.png").string() + "\n");

    Json closed = game.Ask("press Ok\nframes 30\nstate");
    EXPECT_EQ(closed["windows"], (Json{"CalendarPref"})) << "Ok closes the award only";
    Json collection = game.Ask("press collection\nframes 30\nstate");
    EXPECT_EQ(collection["windows"], (Json{"CalendarPref", "CollectionPref"}));
    game.Send("screenshot " + game.Shot("collection.png").string() + "\n");
    // The quotes keep a name containing spaces together as one argument.
    Json back = game.Ask("press \"Return to Callendar\"\nframes 30\nstate");
    EXPECT_EQ(back["windows"], (Json{"CalendarPref"}));
    // Leaving the calendar after a won day deals a new game in the player's own mode.
    Json left = game.Ask("press close\nidle\nstate");
    EXPECT_TRUE(left["windows"].empty());
    EXPECT_EQ(left["daily"]["isCalendarGame"], false);
    EXPECT_EQ(left["mode"], "Winnable deal");
    // A new pyramid game lays out 28 of the 52 cards, so 24 in the stock means that nothing has
    // been drawn yet.
    EXPECT_EQ(left["stock"].size(), 24u);
    EXPECT_EQ(game.Finish(), 0) << game.Errors();
    for (const char* shot : {"award.png", "collection.png"})
        EXPECT_TRUE(platform::LoadPng(game.Shot(shot)).has_value()) << shot;
}

TEST(CalendarEndToEnd, EveryPlayerGetsTheSameLayoutOfADay) {
    std::vector<Json> layouts;
    // The seeds differ on purpose: a daily deal that depended on the seed would give two unequal
    // layouts.
    for (const char* seed : {"3", "11"}) {
        Driver game("720x1280", "2024-03-10", nullptr, seed);
        Json opened = game.Ask("press daily\nframes 2\npress cell 7\nstate");
        ASSERT_EQ(opened["calendar"]["selected"]["day"], 4) << game.Errors();
        Json playing = game.Ask("press play\nframes 2\nstate");
        if (playing["ads"]["onScreen"] == "interstitial") game.Send("ads close\n");
        Json dealt = game.Ask("idle\nstate");
        EXPECT_EQ(dealt["mode"], "Daily challenge");
        // Only the cards in the pyramid and the stock are kept, so other differences between the
        // two states cannot affect the comparison.
        layouts.push_back({{"slots", dealt["slots"]}, {"stock", dealt["stock"]}});
        EXPECT_EQ(game.Finish(), 0) << game.Errors();
    }
    EXPECT_EQ(layouts[0], layouts[1]) << "two runs with different seeds deal 4 March 2024 alike";
}

int GamesPlayed(Driver& game) {
    // The statistics are JSON text stored inside JSON: the preference is parsed first, then its
    // gamesPlayedData member is parsed again. If either text does not parse the result is -1,
    // which no real count can equal.
    auto stats = platform::ParseJson(game.Ask("prefs")["prefs"]["StatsGame"].get<std::string>());
    auto played = stats ? platform::ParseJson((*stats)["gamesPlayedData"].get<std::string>()) : std::nullopt;
    return played ? (*played)["private_ad"][0].get<int>() : -1;
}

TEST(CalendarEndToEnd, LeavingTheCalendarWithoutPlayingGivesTheGameOnTheTableBackAsItWas) {
    // Each way out gets a fresh program and folder, so one round's draws and statistics cannot
    // reach the next.
    for (const char* leave : {"press close", "press menu", "key Escape"}) {
        Driver game("720x1280", "2024-03-10");
        // The draw gives the game one undo step and has it counted as played, so a lost history or
        // a second count would show later.
        Json playing = game.Ask("draw\nidle\nstate");
        ASSERT_EQ(playing["undo"], 1) << game.Errors();
        EXPECT_EQ(GamesPlayed(game), 1);
        // A day chosen and then left: the game on the table is still the player's own.
        Json chosen = game.Ask("press daily\nframes 2\npress cell 7\nstate");
        EXPECT_EQ(chosen["daily"]["isCalendarGame"], true) << leave;
        Json back = game.Ask(std::string(leave) + "\nframes 2\nstate");
        EXPECT_TRUE(back["windows"].empty()) << leave;
        EXPECT_EQ(back["undo"], 1) << leave << ": the undo history is kept";
        EXPECT_EQ(back["stock"], playing["stock"]) << leave;
        EXPECT_EQ(back["waste"], playing["waste"]) << leave;
        EXPECT_EQ(back["mode"], "Winnable deal") << leave;
        EXPECT_EQ(back["daily"]["isCalendarGame"], false) << leave;
        // The reply is not needed but has to be read: left in the pipe, this state line would be
        // taken by GamesPlayed as the answer to its prefs command.
        game.Ask("draw\nidle\nstate");
        EXPECT_EQ(GamesPlayed(game), 1) << leave << ": the game is counted once";
        EXPECT_EQ(game.Finish(), 0) << leave << game.Errors();
    }
}

// A daily challenge left half-way (the program ends) comes back at the next start, two days later too, as
// that day's game with its undo history; its win is recorded against its own day.
TEST(CalendarEndToEnd, ADailyGameLeftHalfWayResumesOnALaterDayAndItsWinCountsForItsOwnDay) {
    Driver first("720x1280", "2024-03-10");
    first.Send("set isCongratsScreenSet false\nset isAutoTapMoveSet false\nset stockRuns 3\n");
    Json chosen = first.Ask("press daily\nframes 2\npress cell 7\nstate");
    ASSERT_EQ(chosen["calendar"]["selected"]["day"], 4) << first.Errors();
    Json playing = first.Ask("press play\nframes 2\nstate");
    if (playing["ads"]["onScreen"] == "interstitial") first.Send("ads close\n");
    Json dealt = first.Ask("idle\nstate");
    ASSERT_EQ(dealt["mode"], "Daily challenge");
    using namespace SolitaireEngine::Pyramid;
    SolveResult solved = Solve(LayoutOf(dealt), {.stockRuns = 3, .completion = Completion::ClearAll});
    ASSERT_EQ(solved.verdict, Verdict::Winnable);
    // Both halves need moves of their own: a line of 5 steps splits into 2 before the program ends
    // and 3 after.
    ASSERT_GT(solved.line.size(), 4u);
    const size_t half = solved.line.size() / 2;
    std::vector<Step> start(solved.line.begin(), solved.line.begin() + static_cast<long>(half));
    std::vector<Step> rest(solved.line.begin() + static_cast<long>(half), solved.line.end());
    Json left = first.Ask(TapsFor(start) + "state");
    ASSERT_GT(left["undo"].get<int>(), 0);
    // The first run must have ended before the second starts on the same data folder, so that its
    // game is saved.
    EXPECT_EQ(first.Finish(), 0) << first.Errors();

    // `first` has to stay in scope, because its destructor deletes the folder used here. With
    // another seed and date, equal cards can only come from the saved game.
    Driver second("720x1280", "2024-03-12", nullptr, "11", first.Data());
    Json resumed = second.Ask("state");
    EXPECT_EQ(resumed["daily"], (Json{{"isCalendarGame", true}, {"day", 4}, {"month", 3}, {"year", 2024}}))
        << second.Errors();
    EXPECT_EQ(resumed["mode"], "Daily challenge");
    for (const char* member : {"slots", "stock", "waste", "removed", "score", "moves", "undo", "stockRunsLeft"})
        EXPECT_EQ(resumed[member], left[member]) << member;
    // The rest of the line was solved for the first run's board, so these taps win only if the
    // same cards lie in the same places.
    Json won = second.Ask(TapsFor(rest) + "wait 6\nstate");
    EXPECT_TRUE(won["won"].get<bool>()) << second.Errors();
    Json stored = second.Ask("prefs")["prefs"];
    EXPECT_EQ(stored["03032024"], 1) << "4 March is won, the day the game belongs to";
    // Index 11 is 12 March. The key may be absent when that month has no record, hence the default
    // of 0.
    EXPECT_NE(stored.value("11032024", 0), 1) << "12 March, the day it was finished on, is not";
    EXPECT_EQ(second.Finish(), 0) << second.Errors();
}

} // namespace
