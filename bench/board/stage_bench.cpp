// Frame cost of the game scene (every behaviour, routine and flight; nothing is drawn), a whole scripted
// game, and the time from process start to the first dealt frame.
#include "board/solitaire_stage_view_helper_class.h"
#include "board/stage_scene.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/world.h"
#include "session/stage_manager.h"
#include "storage/game_settings.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using platform::World;

// Three kinds of cost are timed here: single frames of the scene at rest and during a deal, a
// whole scripted game, and a launch of the separate program. The in-process benchmarks begin with
// LoadStage, which rebuilds the world and steps it until the deal is done. Every frame stepped
// directly here advances this fixed 1/60 s however long it takes to compute, so a run simulates
// the same times on any machine.
constexpr float kFrame = 1.0f / 60.0f;

void Frame() {
    World::Get().Step(kFrame);
    World::Get().EndOfFrame();
}

// Both instances may still be null while the scene loads, so they are checked before use.
bool Dealt() {
    auto* board = board::SolitaireStageViewHelperClass::instance;
    auto* stage = session::StageManager::instance;
    return board && stage && !stage->IsDealPending() && board->IsDealt();
}

// Log level and scene registration are set once per process, because the library calls a benchmark
// function several times to find its iteration count. World and settings start afresh on each
// call.
void LoadStage() {
    static bool registered = false;
    if (!registered) {
        platform::Log::SetMinimumLevel(platform::LogLevel::Warning);
        board::RegisterStageScene();
        registered = true;
    }
    World::Reset();
    storage::GameSettings::Reset();
    platform::Screen::Resize(1280, 800);
    World::Get().LoadScene("Stage");
    // Gives up after 600 frames, 10 s of game time, so a deal that never finishes can't hang the
    // run.
    for (int i = 0; i < 600 && !Dealt(); ++i) Frame();
}

void BM_StageFrameAtRest(benchmark::State& state) {
    LoadStage();
    for (auto _ : state) Frame();
    World::Reset();
}
BENCHMARK(BM_StageFrameAtRest)->Unit(benchmark::kMicrosecond);

// The first 1.5 s of a deal: 28 flights, turn-overs and the deal routines.
void BM_StageFrameDuringDeal(benchmark::State& state) {
    LoadStage();
    int frame = 0;
    for (auto _ : state) {
        // 90 frames at 1/60 s make 1.5 s. Frame 0 restarts too, so the first timed frame already
        // belongs to a new deal, and the press itself stays outside the timing.
        if (frame % 90 == 0) {
            state.PauseTiming();
            session::StageManager::instance->OnRestartPressed();
            state.ResumeTiming();
        }
        Frame();
        ++frame;
    }
    World::Reset();
}
BENCHMARK(BM_StageFrameDuringDeal)->Unit(benchmark::kMicrosecond);

std::string WinScript() {
    // Ids run from 1 to 52: suit 3, rank 13 gives 52, and the text below turns it back into rank
    // 51 % 13 + 1 = 13 and suit 51 / 13 = 3.
    auto id = [](int suit, int rank) { return suit * 13 + rank; };
    const int S = 3, H = 1, D = 0, C = 2;
    std::vector<int> slots = {id(S, 13), id(S, 1),  id(S, 12), id(S, 2),  id(S, 11), id(S, 3),  id(S, 10),
                              id(H, 1),  id(H, 12), id(H, 2),  id(H, 11), id(H, 3),  id(H, 10), id(H, 13),
                              id(S, 4),  id(S, 9),  id(S, 5),  id(S, 8),  id(H, 4),  id(H, 9),  id(H, 5),
                              id(H, 8),  id(D, 13), id(S, 6),  id(S, 7),  id(H, 6),  id(H, 7),  id(C, 13)};
    std::vector<int> order(52);
    // One entry more than the cards, since ids start at 1.
    std::vector<bool> used(53);
    for (int i = 0; i < 28; ++i) {
        // The slots fill the order from its end: slot 0 goes to place 51 and slot 27 to place 24,
        // which leaves places 0 to 23 for the other 24 cards.
        order[51 - i] = slots[i];
        used[slots[i]] = true;
    }
    int k = 0;
    for (int c = 1; c <= 52; ++c)
        if (!used[c]) order[k++] = c;
    std::string text;
    for (int i = 0; i < 52; ++i) {
        int c = order[i];
        text += (i ? "*" : "") + std::to_string(c) + ":" + std::to_string((c - 1) % 13 + 1) + ":" +
                std::to_string((c - 1) / 13) + ":1";
    }
    std::string script = "deal \"" + text + "\"\nnewgame random\nidle\n";
    // The 16 taps account for all 28 slot cards: four of rank 13 alone, and twelve that each name
    // one card of a pair adding up to 13, such as 1 for 12.
    for (int tap : {id(S, 13), id(S, 1), id(S, 2), id(S, 3), id(H, 1), id(H, 2), id(H, 3), id(H, 13), id(S, 4),
                    id(S, 5), id(H, 4), id(H, 5), id(D, 13), id(S, 6), id(H, 6), id(C, 13)})
        script += "tap " + std::to_string(tap) + "\nidle\n";
    // The state line comes last because BM_ScriptedGame looks for the win in its output.
    return script + "draw\nidle\nstate\n";
}

// A whole won game played through the script driver, in this process: deal, 16 taps, the win.
void BM_ScriptedGame(benchmark::State& state) {
    platform::Loop loop;
    platform::LoopOptions options;
    options.headless = true;
    // A true result from Open means failure.
    if (loop.Open(options)) {
        state.SkipWithError("no offscreen surface");
        return;
    }
    platform::Loop::SetSkipStartupDelays(true);
    const std::string script = WinScript();
    int frames = 0;
    for (auto _ : state) {
        LoadStage();
        // Taken after LoadStage, so the counter holds only the script's frames of the last game,
        // while the measured time includes loading.
        uint64_t before = platform::Time::frameCount;
        std::istringstream in(script);
        std::ostringstream out, err;
        platform::RunScript(loop, in, out, err);
        frames = static_cast<int>(platform::Time::frameCount - before);
        if (out.str().find("\"won\":true") == std::string::npos) state.SkipWithError("the game was not won");
    }
    state.counters["frames"] = frames;
    World::Reset();
}
BENCHMARK(BM_ScriptedGame)->Unit(benchmark::kMillisecond)->Iterations(5);

// Process start to the first dealt frame: the game program under a script (start-up waits skipped), asked for
// its state.
void BM_StartToFirstDealtFrame(benchmark::State& state) {
    const std::string dir = "/tmp/cardelia-bench-start";
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // the program reads it.
    std::ofstream(dir + ".txt") << "state\n";
    const std::string command = std::string("SDL_VIDEODRIVER=dummy ") + STAGE_DRIVER + " --data-dir " + dir +
                                " --script " + dir + ".txt > /dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("the game program failed");
}
BENCHMARK(BM_StartToFirstDealtFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
