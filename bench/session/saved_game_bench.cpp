// What the saved game costs: taking the game on the table into a record, writing its text, writing the file
// atomically (the cost of every action), and reading it back at start, for a game with a long undo history
// (`state.range(0)` draws and recycles).
#include "board/solitaire_stage_view_helper_class.h"
#include "board/stage_scene.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/world.h"
#include "session/saved_game.h"
#include "session/saved_game_file.h"
#include "session/stage_manager.h"
#include "storage/game_settings.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

using platform::World;
namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;

void Frame() {
    World::Get().Step(kFrame);
    World::Get().EndOfFrame();
}

bool AtRest() {
    auto* board = board::SolitaireStageViewHelperClass::instance;
    auto* stage = session::StageManager::instance;
    return board && stage && !stage->IsDealPending() && board->IsDealt();
}

void Settle() {
    for (int i = 0; i < 600 && !AtRest(); ++i) Frame();
}

fs::path Folder() {
    static fs::path folder = fs::temp_directory_path() / ("cardelia-save-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

// The game scene with a game of `actions` draws (and the recycles they come to) on its undo history.
session::StageManager& PlayedGame(int actions) {
    static bool registered = false;
    if (!registered) {
        platform::Log::SetMinimumLevel(platform::LogLevel::Error);
        board::RegisterStageScene();
        registered = true;
    }
    World::Reset();
    storage::GameSettings::Reset();
    storage::GameSettings::Instance().stockRuns = 1000;
    session::SavedGameFile::Open(Folder());
    std::error_code error;
    fs::remove(session::SavedGameFile::Path(), error);
    platform::Screen::Resize(1280, 800);
    World::Get().LoadScene("Stage");
    Settle();
    for (int i = 0; i < actions; ++i) {
        board::SolitaireStageViewHelperClass::instance->PressDraw();
        Settle();
    }
    return *session::StageManager::instance;
}

void Close() {
    World::Reset();
    session::SavedGameFile::Open({});
    std::error_code error;
    fs::remove_all(Folder(), error);
}

// The whole save of one action: record, text and the atomic write with its flush to disk.
void BM_SaveAfterAnAction(benchmark::State& state) {
    session::StageManager& stage = PlayedGame(static_cast<int>(state.range(0)));
    state.counters["history"] = static_cast<double>(stage.executor.executedCommands.size());
    for (auto _ : state) {
        // A changed clock makes every save a real write (the file skips a text it already holds).
        stage.managerLogic->timer += 0.25f;
        stage.SaveGame();
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(session::SavedGameFile::Path()));
    Close();
}
BENCHMARK(BM_SaveAfterAnAction)->Arg(10)->Arg(60)->Arg(200)->Unit(benchmark::kMicrosecond);

// The same without the disk: the record and its text.
void BM_SavedGameText(benchmark::State& state) {
    session::StageManager& stage = PlayedGame(static_cast<int>(state.range(0)));
    stage.SaveGame();
    auto game = session::ReadSavedGame(*platform::ReadFile(session::SavedGameFile::Path())).game;
    if (!game) return state.SkipWithError("no saved game");
    for (auto _ : state) benchmark::DoNotOptimize(session::WriteSavedGame(*game));
    Close();
}
BENCHMARK(BM_SavedGameText)->Arg(10)->Arg(60)->Arg(200)->Unit(benchmark::kMicrosecond);

// Reading and checking the file at start.
void BM_ReadSavedGame(benchmark::State& state) {
    session::StageManager& stage = PlayedGame(static_cast<int>(state.range(0)));
    stage.SaveGame();
    std::string text = *platform::ReadFile(session::SavedGameFile::Path());
    for (auto _ : state) benchmark::DoNotOptimize(session::ReadSavedGame(text));
    Close();
}
BENCHMARK(BM_ReadSavedGame)->Arg(10)->Arg(60)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
