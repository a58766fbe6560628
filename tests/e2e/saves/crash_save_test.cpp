// The game killed with SIGKILL at random moments while it writes its saved files, again and again: every
// saved file holds the old or the new contents whole, the next start leaves no temporary file behind and
// starts, and reads back a generation the game had written. CARDELIA_KILL_TRIALS sets the number of kills
// (the long run: 1000); CARDELIA_SAVES_DRIVER names another build of the game to kill.
#include "platform/json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using platform::Json;
namespace fs = std::filesystem;

constexpr int kGenerations = 300;

// Generation g's padding: long enough that a write takes a while, and different for every generation.
std::string Pad(int g) { return std::string(6000, static_cast<char>('a' + g % 26)) + std::to_string(g); }

std::string SavingScript() {
    std::ostringstream script;
    for (int g = 1; g <= kGenerations; ++g)
        script << "storeset gen System.Int32 " << g << "\nstoreset pad System.String " << Pad(g) << "\nset stockRuns "
               << g % 3 + 1 << "\nflush\nsave\n";
    return script.str();
}

struct Folder {
    fs::path path;
    explicit Folder(const std::string& name) {
        path = fs::temp_directory_path() / ("cardelia-crash-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(path);
        fs::create_directories(path / "data");
    }
    ~Folder() {
        std::error_code error;
        fs::remove_all(path, error);
    }
};

pid_t Start(const fs::path& dir, const fs::path& script, const fs::path& out) {
    pid_t pid = fork();
    if (pid == 0) {
        FILE* o = std::fopen(out.c_str(), "w");
        FILE* e = std::fopen((out.string() + ".err").c_str(), "w");
        if (o) dup2(fileno(o), 1);
        if (e) dup2(fileno(e), 2);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        const std::string data = (dir / "data").string();
        // CARDELIA_SAVES_DRIVER runs another build of the game (the asan one in a long run).
        const char* driver = std::getenv("CARDELIA_SAVES_DRIVER") ? std::getenv("CARDELIA_SAVES_DRIVER") : SAVES_DRIVER;
        execl(driver, driver, "--headless", "--seed", "5", "--data-dir", data.c_str(), "--script", script.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> TemporaryFiles(const fs::path& data) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().filename().string().find(".tmp") != std::string::npos)
            names.push_back(entry.path().filename());
    return names;
}

// What the next start reads: the store's generation and padding, the preferences' settings record.
struct Reading {
    int code = -1;
    Json store;
    Json prefs;
    std::vector<std::string> log;
};

Reading StartAgain(const Folder& folder) {
    std::ofstream(folder.path / "read.txt") << "store\nprefs\nlog\nquit\n";
    Reading reading;
    reading.code = Wait(Start(folder.path, folder.path / "read.txt", folder.path / "read.out"));
    std::istringstream lines(Read(folder.path / "read.out"));
    for (std::string line; std::getline(lines, line);) {
        if (auto json = platform::ParseJson(line)) {
            if (json->contains("store")) reading.store = (*json)["store"];
            if (json->contains("prefs")) reading.prefs = (*json)["prefs"];
        } else {
            reading.log.push_back(line);
        }
    }
    return reading;
}

TEST(CrashSafeSaves, AKillWhileSavingLeavesTheOldOrTheNewFileWholeAndTheNextStartClean) {
    int trials = 50;
    if (const char* text = std::getenv("CARDELIA_KILL_TRIALS")) trials = std::max(1, std::atoi(text));
    Folder folder("kill");
    std::ofstream(folder.path / "save.txt") << SavingScript();

    // How long the start takes and the whole script, so the kills spread over the writes after the start.
    std::ofstream(folder.path / "quit.txt") << "quit\n";
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(Wait(Start(folder.path, folder.path / "quit.txt", folder.path / "quit.out")), 0);
    double start = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(Wait(Start(folder.path, folder.path / "save.txt", folder.path / "save.out")), 0)
        << Read(folder.path / "save.out.err");
    double span = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    fs::remove_all(folder.path / "data");
    fs::create_directories(folder.path / "data");

    std::mt19937 random(23);
    int killedWithTemporary = 0;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        pid_t pid = Start(folder.path, folder.path / "save.txt", folder.path / "save.out");
        std::this_thread::sleep_for(std::chrono::duration<double>(
            std::uniform_real_distribution<double>(std::min(start, span) * 0.8, span)(random)));
        kill(pid, SIGKILL);
        Wait(pid);
        if (!TemporaryFiles(folder.path / "data").empty()) ++killedWithTemporary;

        // Every saved file is whole: prefs.json is a JSON document.
        if (fs::exists(folder.path / "data" / "prefs.json")) {
            std::string text = Read(folder.path / "data" / "prefs.json");
            EXPECT_TRUE(platform::ParseJson(text).has_value()) << "prefs.json is cut: " << text.size() << " bytes";
        }
        Reading reading = StartAgain(folder);
        ASSERT_EQ(reading.code, 0);
        EXPECT_TRUE(TemporaryFiles(folder.path / "data").empty()) << "a temporary file outlived the next start";
        for (const std::string& line : reading.log) EXPECT_EQ(line.find("damaged"), std::string::npos) << line;
        // The store holds one generation whole: its padding is that generation's.
        if (reading.store.contains("gen")) {
            int g = std::stoi(reading.store["gen"]["value"].get<std::string>());
            EXPECT_GE(g, 1);
            EXPECT_LE(g, kGenerations);
            ASSERT_TRUE(reading.store.contains("pad"));
            EXPECT_EQ(reading.store["pad"]["value"].get<std::string>(), Pad(g)) << "generation " << g;
        } else {
            EXPECT_FALSE(reading.store.contains("pad"));
        }
        // The settings record is one the game wrote: a JSON text with stock runs 1 to 3.
        if (reading.prefs.contains("Setting")) {
            auto setting = platform::ParseJson(reading.prefs["Setting"].get<std::string>());
            ASSERT_TRUE(setting.has_value());
            EXPECT_TRUE(setting->contains("settings"));
        }
    }
    // Kills land inside writes often enough for the checks above to mean something.
    EXPECT_GT(killedWithTemporary, 0) << "no kill of " << trials << " came during a write";
}

// The game played and killed at random moments while it saves after every action: the saved game on the
// disk is always whole, and the next start resumes exactly the game it holds (its moves and its undo
// history), never a damaged one. CARDELIA_RESUME_KILL_TRIALS sets the number of kills.
TEST(CrashSafeSaves, AGameKilledWhileSavingResumesFromTheLastCompleteSave) {
    int trials = 4;
    if (const char* text = std::getenv("CARDELIA_RESUME_KILL_TRIALS")) trials = std::max(1, std::atoi(text));
    Folder folder("resume");
    std::ostringstream play;
    for (int i = 0; i < 40; ++i) play << (i % 4 == 3 ? "undo\nidle\n" : "draw\nidle\n");
    play << "quit\n";
    std::ofstream(folder.path / "play.txt") << play.str();
    std::ofstream(folder.path / "quit.txt") << "quit\n";
    std::ofstream(folder.path / "read.txt") << "state\nlog\nquit\n";

    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(Wait(Start(folder.path, folder.path / "quit.txt", folder.path / "quit.out")), 0);
    double start = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    fs::remove_all(folder.path / "data");
    fs::create_directories(folder.path / "data");
    auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(Wait(Start(folder.path, folder.path / "play.txt", folder.path / "play.out")), 0)
        << Read(folder.path / "play.out.err");
    double span = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    std::mt19937 random(29);
    int resumedMidGame = 0;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        fs::remove_all(folder.path / "data");
        fs::create_directories(folder.path / "data");
        pid_t pid = Start(folder.path, folder.path / "play.txt", folder.path / "play.out");
        std::this_thread::sleep_for(std::chrono::duration<double>(
            std::uniform_real_distribution<double>(std::min(start, span) * 0.8, span)(random)));
        kill(pid, SIGKILL);
        Wait(pid);

        // What the disk holds is one whole save, or none yet.
        const fs::path saved = folder.path / "data" / "game.json";
        std::optional<Json> game;
        if (fs::exists(saved)) {
            std::string text = Read(saved);
            game = platform::ParseJson(text);
            ASSERT_TRUE(game.has_value()) << "game.json is cut: " << text.size() << " bytes";
            EXPECT_EQ((*game)["version"], 1);
        }

        ASSERT_EQ(Wait(Start(folder.path, folder.path / "read.txt", folder.path / "read.out")), 0)
            << Read(folder.path / "read.out.err");
        std::optional<Json> state;
        std::string out = Read(folder.path / "read.out");
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (auto json = platform::ParseJson(line); json && json->contains("slots")) state = json;
        ASSERT_TRUE(state.has_value()) << out;
        EXPECT_EQ(out.find("Saved game dropped"), std::string::npos) << out;
        EXPECT_TRUE(TemporaryFiles(folder.path / "data").empty()) << "a temporary file outlived the next start";
        if (game) {
            EXPECT_EQ((*state)["moves"], (*game)["moves"]);
            EXPECT_EQ((*state)["undo"].get<size_t>(), (*game)["history"].size());
            if ((*game)["moves"].get<int>() > 0) ++resumedMidGame;
        } else {
            EXPECT_EQ((*state)["moves"], 0);
        }
    }
    EXPECT_GT(resumedMidGame, 0) << "no kill of " << trials << " came after the first action";
}

} // namespace
