// Each saved file damaged in the ways a disk, a crash or a hand can damage it: the game starts with what it
// can read, keeps a copy of the damaged file beside it, and the next save writes it whole again.
// CARDELIA_SAVES_DRIVER names another build of the game to run.
#include "platform/json.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using platform::Json;
namespace fs = std::filesystem;

// One finished run of the game. The code stays -1 when the shell did not exit normally, and lines
// holds just the output lines that parsed as JSON, in the order they were printed.
struct GameRun {
    int code = -1;
    std::vector<Json> lines;
    std::string err;
};

// Runs the game to its end on the given data folder. The script and both outputs go in the parent
// folder, so the data folder holds nothing of the test's own when it is searched for copies later.
GameRun Play(const fs::path& data, const std::string& script) {
    fs::path dir = data.parent_path();
    // The temporary stream closes at the end of this statement, so the script is fully on disk
    // before the game reads it.
    std::ofstream(dir / "script.txt") << script;
    const char* driver = std::getenv("CARDELIA_SAVES_DRIVER") ? std::getenv("CARDELIA_SAVES_DRIVER") : SAVES_DRIVER;
    // The dummy SDL drivers let the game run without a display or sound device. A game that hangs
    // is stopped after 60 seconds and timeout then exits with 124, so the checks for code 0 fail
    // instead of the test waiting forever.
    std::string command = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 ") + driver +
                          " --headless --seed 5 --data-dir " + data.string() + " --script " +
                          (dir / "script.txt").string() + " >" + (dir / "out.txt").string() + " 2>" +
                          (dir / "err.txt").string();
    GameRun run;
    int status = std::system(command.c_str());
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream out(dir / "out.txt");
    for (std::string line; std::getline(out, line);)
        if (auto json = platform::ParseJson(line)) run.lines.push_back(*json);
    std::ifstream err(dir / "err.txt");
    run.err = std::string(std::istreambuf_iterator<char>(err), {});
    return run;
}

// Answers the member from the first line that has it, or null when none does, so an is_object()
// check on the result fails plainly.
Json Member(const GameRun& run, const char* name) {
    for (const Json& line : run.lines)
        if (line.contains(name)) return line[name];
    return nullptr;
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

enum class Damage { Empty, Truncated, RandomBytes, FlippedByte, WrongShape, Huge, Directory };

struct DamageCase {
    const char* name;
    Damage damage;
};

// Expects a file that exists and has text in it, since the cut, the flip and the random bytes are
// all sized from its present contents.
void Apply(Damage damage, const fs::path& file) {
    std::string text = Read(file);
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    switch (damage) {
    case Damage::Empty: Write(file, ""); break;
    case Damage::Truncated: Write(file, text.substr(0, text.size() / 2)); break;
    case Damage::RandomBytes: {
        std::string bytes(text.size(), '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        Write(file, bytes);
        break;
    }
    case Damage::FlippedByte:
        // XOR with a value other than zero always changes the byte. In a file of 300 bytes it is
        // byte 100 that changes, and the length stays the same.
        text[text.size() / 3] = static_cast<char>(text[text.size() / 3] ^ 0x5a);
        Write(file, text);
        break;
    case Damage::WrongShape: Write(file, "[1, 2, {\"int\": \"three\"}, null]"); break;
    // 20 << 20 is 20,971,520 spaces, put before the original text, which is still whole at the
    // end.
    case Damage::Huge: Write(file, std::string(20 << 20, ' ') + text); break;
    case Damage::Directory:
        // The file has to go first, because a folder cannot be created over it. The inner folder
        // keeps the new one from being empty, so a plain remove of it fails.
        fs::remove(file);
        fs::create_directories(file / "inside");
        break;
    }
}

class DamagedSaves : public testing::TestWithParam<std::tuple<const char*, DamageCase>> {};

// Saves 7 and 3, while the later save uses 8 and 2, so reading back 8 shows that the value came
// from the save made after the damage.
const char* const kSeedScript = "storeset gen System.Int32 7\nset stockRuns 3\nflush\nsave\nquit\n";
const char* const kReadScript = "store\nprefs\nquit\n";

TEST_P(DamagedSaves, TheGameStartsKeepsACopyAndTheNextSaveRepairsTheFile) {
    const char* fileName = std::get<0>(GetParam());
    const DamageCase& damage = std::get<1>(GetParam());
    // Process id, file and damage together keep cases that run at the same time out of each
    // other's folders.
    fs::path dir = fs::temp_directory_path() /
                   ("cardelia-damaged-" + std::to_string(::getpid()) + "-" + fileName + "-" + damage.name);
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const fs::path data = dir / "data";
    ASSERT_EQ(Play(data, kSeedScript).code, 0);
    // The store's file has the build's name: release builds and debug builds write different files.
    std::string stored = fileName;
    if (stored == "store")
        for (const char* candidate :
             {"AdvancedQASettings.ini", "QASettings.ini", "TestPlayerPrefs.txt", "PlayerPrefs.txt"})
            if (fs::is_regular_file(data / candidate)) {
                stored = candidate;
                break;
            }
    // Points into stored, which must not change from here on.
    fileName = stored.c_str();
    const fs::path file = data / fileName;

    ASSERT_TRUE(fs::is_regular_file(file)) << fileName << " was not written";
    Apply(damage.damage, file);
    // Taken before the game starts, since that run may move or rewrite the file.
    std::string damaged = fs::is_regular_file(file) ? Read(file) : std::string();

    GameRun started = Play(data, kReadScript);
    EXPECT_EQ(started.code, 0) << "the game did not start: " << started.err;
    EXPECT_TRUE(Member(started, "store").is_object()) << started.err;
    EXPECT_TRUE(Member(started, "prefs").is_object()) << started.err;
    // A damaged file that held something is kept beside the file for a look later.
    bool readsWhole = std::string(fileName) == "prefs.json" && platform::ParseJson(damaged).has_value() &&
                      damage.damage == Damage::FlippedByte; // a flip inside a text of prefs.json still reads
    // A huge file either still reads (its padding is white space) or is refused for its size; the game
    // starts and the next save writes it whole either way.
    if (damage.damage != Damage::Empty && damage.damage != Damage::Directory && damage.damage != Damage::Huge &&
        !readsWhole) {
        bool kept = false;
        for (const auto& entry : fs::directory_iterator(data)) {
            std::string name = entry.path().filename().string();
            // rfind with position 0 tests that the name begins with the file's own. The copy must
            // also match the damaged bytes exactly.
            if (name != fileName && name.rfind(fileName, 0) == 0 && name.find("damaged") != std::string::npos &&
                entry.is_regular_file() && (damage.damage == Damage::Huge || Read(entry.path()) == damaged))
                kept = true;
        }
        EXPECT_TRUE(kept) << "no copy of the damaged " << fileName << " was kept";
    }

    // The next save writes the file whole again, and it reads back.
    GameRun saved = Play(data, "storeset gen System.Int32 8\nset stockRuns 2\nflush\nsave\nquit\n");
    EXPECT_EQ(saved.code, 0) << saved.err;
    // A folder in the file's place may stay there, so that case need not end with a regular file.
    EXPECT_TRUE(fs::is_regular_file(file) || damage.damage == Damage::Directory) << fileName << " not written again";
    // A new process can know the values only from disk.
    GameRun again = Play(data, kReadScript);
    ASSERT_EQ(again.code, 0) << again.err;
    Json store = Member(again, "store");
    ASSERT_TRUE(store.is_object());
    if (damage.damage != Damage::Directory) {
        ASSERT_TRUE(store.contains("gen")) << "the repaired store lost the value saved after the damage";
        EXPECT_EQ(store["gen"]["value"], "8");
        if (std::string(fileName) == "prefs.json") {
            EXPECT_TRUE(platform::ParseJson(Read(file)).has_value());
        }
    }
    // With an error code, a failed clean-up does not throw and fail the test.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

INSTANTIATE_TEST_SUITE_P(
    EveryFileEveryDamage, DamagedSaves,
    testing::Combine(testing::Values("prefs.json", "store"),
                     testing::Values(DamageCase{"empty", Damage::Empty}, DamageCase{"truncated", Damage::Truncated},
                                     DamageCase{"random", Damage::RandomBytes},
                                     DamageCase{"flipped", Damage::FlippedByte},
                                     DamageCase{"wrongshape", Damage::WrongShape}, DamageCase{"huge", Damage::Huge},
                                     DamageCase{"directory", Damage::Directory})),
    [](const auto& info) {
        // Test names may not contain a dot, so prefs.json with the empty damage becomes
        // prefs_empty. Without a dot, find gives npos and store stays whole.
        std::string file = std::get<0>(info.param);
        file = file.substr(0, file.find('.'));
        return file + "_" + std::get<1>(info.param).name;
    });

} // namespace
