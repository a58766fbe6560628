// What drawing the game costs: a frame at rest and during the deal at three window sizes in the software
// renderer (drawing only what changed, as a software window does, and drawing every frame whole, as an
// accelerated window does, here in software), the first frame at a new size (every picture painted afresh), the CPU a window at rest takes,
// and a headless run from start to exit.
#include "board/solitaire_stage_view_helper_class.h"
#include "board/stage_scene.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/world.h"
#include "session/stage_manager.h"
#include "storage/game_settings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using platform::World;

constexpr float kFrame = 1.0f / 60.0f;

void Frame() {
    World::Get().Step(kFrame);
    World::Get().EndOfFrame();
}

bool Dealt() {
    auto* board = board::SolitaireStageViewHelperClass::instance;
    auto* stage = session::StageManager::instance;
    return board && stage && !stage->IsDealPending() && board->IsDealt();
}

void LoadStage(int width, int height) {
    static bool registered = false;
    if (!registered) {
        platform::Log::SetMinimumLevel(platform::LogLevel::Warning);
        board::RegisterStageScene();
        registered = true;
    }
    World::Reset();
    storage::GameSettings::Reset();
    platform::Screen::Resize(width, height);
    World::Get().LoadScene("Stage");
    for (int i = 0; i < 600 && !Dealt(); ++i) Frame();
}

const platform::Color kClear = platform::Color::Rgb(0x0b3d2a);

platform::Compositing ModeOf(const benchmark::State& state) {
    return state.range(2) ? platform::Compositing::EveryFrame : platform::Compositing::ChangedOnly;
}

// Third argument: 0 draws what changed, 1 whole frames.
void BM_DrawAtRest(benchmark::State& state) {
    int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    if (!platform::InitVideo(true)) return state.SkipWithError("no offscreen rendering");
    LoadStage(w, h);
    auto renderer = platform::Renderer::CreateOffscreen(w, h, ModeOf(state));
    renderer->Render(kClear); // the pictures painted once
    for (auto _ : state) renderer->Render(kClear);
    World::Reset();
}
BENCHMARK(BM_DrawAtRest)
    ->ArgsProduct({{1280}, {800}, {0, 1}})
    ->ArgsProduct({{1080}, {1920}, {0, 1}})
    ->ArgsProduct({{3840}, {2160}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// A frame of the deal's first second and a half, drawn: logic and drawing.
void BM_DrawDuringDeal(benchmark::State& state) {
    int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    if (!platform::InitVideo(true)) return state.SkipWithError("no offscreen rendering");
    LoadStage(w, h);
    auto renderer = platform::Renderer::CreateOffscreen(w, h, ModeOf(state));
    renderer->Render(kClear);
    int frame = 0;
    double worst = 0;
    for (auto _ : state) {
        if (frame % 90 == 0) {
            state.PauseTiming();
            session::StageManager::instance->OnRestartPressed();
            state.ResumeTiming();
        }
        auto start = std::chrono::steady_clock::now();
        Frame();
        renderer->Render(kClear);
        worst = std::max(worst,
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        ++frame;
    }
    // The slowest frame (wall clock): the one a player would see stutter.
    state.counters["worst_ms"] = worst;
    World::Reset();
}
BENCHMARK(BM_DrawDuringDeal)
    ->ArgsProduct({{1280}, {800}, {0, 1}})
    ->ArgsProduct({{1080}, {1920}, {0, 1}})
    ->ArgsProduct({{3840}, {2160}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

double ProcessCpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The first frame at a size: a fresh renderer has no picture painted yet. The CPU column is this thread's;
// `process_cpu_ms` counts every thread's (the pictures paint on several).
void BM_FirstFrameAtANewSize(benchmark::State& state) {
    int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    if (!platform::InitVideo(true)) return state.SkipWithError("no offscreen rendering");
    LoadStage(w, h);
    double cpu = 0;
    for (auto _ : state) {
        double before = ProcessCpuMilliseconds();
        auto renderer = platform::Renderer::CreateOffscreen(w, h);
        renderer->Render(kClear);
        cpu += ProcessCpuMilliseconds() - before;
    }
    state.counters["process_cpu_ms"] = cpu / static_cast<double>(state.iterations());
    World::Reset();
}
BENCHMARK(BM_FirstFrameAtANewSize)
    ->Args({1280, 800})
    ->Args({1080, 1920})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

bool Installed(const char* program) {
    return std::system((std::string("command -v ") + program + " > /dev/null 2>&1").c_str()) == 0;
}

double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 15 && stat >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The share of a core a window at rest takes over 20 s, after 6 s to deal, under a virtual display.
void BM_IdleWindowCpu(benchmark::State& state) {
    int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    if (!Installed("Xvfb")) return state.SkipWithError("no virtual display: install xvfb to measure a window");
    std::string display = ":" + std::to_string(700 + getpid() % 200);
    pid_t xvfb = fork();
    if (xvfb == 0) {
        execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "3840x2200x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::string data = "/tmp/cardelia-bench-idle-" + std::to_string(getpid());
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    double share = 0;
    for (auto _ : state) {
        pid_t game = fork();
        if (game == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            // A window needs the display's own driver (benchmarks are often run with the dummy one set).
            unsetenv("SDL_VIDEODRIVER");
            execl(STAGE_DRIVER, STAGE_DRIVER, "--skip-intro", "--seed", "3", "--ads", "fill=0", "--size", size.c_str(),
                  "--data-dir", data.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // A game that is gone has used no CPU: that is a failed run, not a figure.
        auto running = [game] { return waitpid(game, nullptr, WNOHANG) == 0; };
        std::this_thread::sleep_for(std::chrono::seconds(6));
        double before = CpuSeconds(game);
        auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(20));
        double used = CpuSeconds(game) - before;
        double span = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        share = 100.0 * used / span;
        bool ran = running();
        kill(game, SIGTERM);
        waitpid(game, nullptr, 0);
        if (!ran) {
            state.SkipWithError("the game did not keep its window open (no display?)");
            break;
        }
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    std::system(("rm -rf " + data).c_str());
    state.counters["cpu_percent"] = share;
}
BENCHMARK(BM_IdleWindowCpu)->Args({1280, 800})->Args({1080, 1920})->Unit(benchmark::kSecond)->Iterations(1);

// A headless run of one frame, from process start to exit.
void BM_HeadlessStartToExit(benchmark::State& state) {
    const std::string dir = "/tmp/cardelia-bench-exit-" + std::to_string(getpid());
    const std::string command = std::string("SDL_VIDEODRIVER=dummy ") + STAGE_DRIVER +
                                " --headless --frames 1 --seed 3 --data-dir " + dir + " > /dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("the game program failed");
    std::system(("rm -rf " + dir).c_str());
}
BENCHMARK(BM_HeadlessStartToExit)->Unit(benchmark::kMillisecond)->Iterations(10);

// A headless run that deals, draws the dealt table once and quits: from process start to the dealt frame's
// state line (the deal's 1.5 s are simulated, so this is start-up, dealing logic and one drawn frame), and
// from that line, printed after the last frame, to the process's exit.
void BM_HeadlessStartToDealtFrameAndExit(benchmark::State& state) {
    const std::string dir = "/tmp/cardelia-bench-dealt-" + std::to_string(getpid());
    const std::string shot = dir + "-shot.png";
    double toDealt = 0, toExit = 0;
    for (auto _ : state) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return state.SkipWithError("no pipe");
        auto start = std::chrono::steady_clock::now();
        pid_t game = fork();
        if (game == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            execl(STAGE_DRIVER, STAGE_DRIVER, "--headless", "--seed", "3", "--data-dir", dir.c_str(), "--script", "-",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        const std::string script = "idle\nscreenshot " + shot + "\nstate\nquit\n";
        if (write(in[1], script.data(), script.size()) != static_cast<ssize_t>(script.size()))
            state.SkipWithError("cannot write the script");
        close(in[1]);
        // The state line is the last thing printed; it ends with a newline.
        std::string text;
        char buffer[4096];
        for (ssize_t n; text.find('\n') == std::string::npos && (n = read(out[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<size_t>(n));
        auto dealt = std::chrono::steady_clock::now();
        while (read(out[0], buffer, sizeof buffer) > 0) {
        }
        int status = 0;
        waitpid(game, &status, 0);
        auto exited = std::chrono::steady_clock::now();
        close(out[0]);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.find("\"slots\"") == std::string::npos)
            state.SkipWithError("the game program failed");
        toDealt += std::chrono::duration<double, std::milli>(dealt - start).count();
        toExit += std::chrono::duration<double, std::milli>(exited - dealt).count();
    }
    std::system(("rm -rf " + dir + " " + shot).c_str());
    state.counters["to_dealt_ms"] = toDealt / static_cast<double>(state.iterations());
    state.counters["dealt_to_exit_ms"] = toExit / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HeadlessStartToDealtFrameAndExit)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
