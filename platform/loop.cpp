#include "platform/loop.h"

#include "platform/audio.h"

#include "platform/clock.h"

#include "platform/input.h"
#include "platform/log.h"
#include "platform/script.h"
#include "platform/web.h"
#include "platform/world.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

namespace platform {
namespace {
int gExitCode = 0;
bool gQuit = false;
bool gSkipStartupDelays = false;
Loop* gCurrent = nullptr;

struct PauseHooks {
    std::vector<std::pair<std::string, ApplicationPause::Hook>> hooks;
    bool paused = false;
};
PauseHooks& ThePauseHooks() {
    static PauseHooks hooks;
    return hooks;
}
} // namespace

void ApplicationPause::Add(const std::string& owner, Hook hook) {
    Remove(owner);
    ThePauseHooks().hooks.emplace_back(owner, std::move(hook));
}

void ApplicationPause::Remove(const std::string& owner) {
    auto& hooks = ThePauseHooks().hooks;
    std::erase_if(hooks, [&](const auto& entry) { return entry.first == owner; });
}

void ApplicationPause::Notify(bool paused) {
    PauseHooks& state = ThePauseHooks();
    if (state.paused == paused) return;
    state.paused = paused;
    // A copy: a hook may add or remove hooks.
    auto hooks = state.hooks;
    for (const auto& [owner, hook] : hooks) hook(paused);
}

bool ApplicationPause::Paused() { return ThePauseHooks().paused; }

struct Loop::WindowState {
    SDL_Window* window = nullptr;
    ~WindowState() {
        if (window) SDL_DestroyWindow(window);
    }
};

void Loop::RequestQuit(int code) {
    gQuit = true;
    gExitCode = code;
}
bool Loop::QuitRequested() { return gQuit; }
int Loop::ExitCode() { return gExitCode; }
bool Loop::SkipStartupDelays() { return gSkipStartupDelays; }
void Loop::SetSkipStartupDelays(bool skip) { gSkipStartupDelays = skip; }
Loop* Loop::Current() { return gCurrent; }

Loop::Loop() = default;

Loop::~Loop() {
    if (gCurrent == this) gCurrent = nullptr;
    renderer_.reset();
    window_.reset();
}

std::optional<std::string> Loop::Open(const LoopOptions& options) {
    options_ = options;
    gQuit = false;
    gExitCode = 0;
    if (!InitVideo(options.headless)) {
        if (options.headless) return std::string("cannot start offscreen rendering: ") + SDL_GetError();
        return "no display available (set DISPLAY, or run with --headless)";
    }
    if (!options.headless) {
        // Without a display SDL quietly falls back to drivers that show nothing.
        std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (driver != "x11" && driver != "wayland") return "no display available (set DISPLAY, or run with --headless)";
    }
    if (options.headless) {
        Screen::Resize(options.width, options.height);
        renderer_ = Renderer::CreateOffscreen(options.width, options.height);
        if (!renderer_) return std::string("cannot create offscreen surface: ") + SDL_GetError();
    } else {
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        window_ = std::make_unique<WindowState>();
        window_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                           options.width, options.height,
                                           SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_->window) return "no display available (" + std::string(SDL_GetError()) + "); try --headless";
        SDL_SetWindowMinimumSize(window_->window, 320, 320);
        if (!options.icon.Empty()) {
            // The picture's bytes are R, G, B, A in memory order.
            SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(options.icon.rgba.data()),
                                                                   options.icon.width, options.icon.height, 32,
                                                                   options.icon.width * 4, SDL_PIXELFORMAT_RGBA32);
            if (icon) {
                SDL_SetWindowIcon(window_->window, icon);
                SDL_FreeSurface(icon);
            }
        }
        renderer_ = Renderer::CreateForWindow(window_->window);
        if (!renderer_) return std::string("cannot create a renderer: ") + SDL_GetError();
        renderer_->ShowWhilePainting(true);
        ApplyWindowSize();
    }
    gCurrent = this;
    return std::nullopt;
}

void Loop::ApplyWindowSize() {
    if (!window_) return;
    Screen::Resize(renderer_->Width(), renderer_->Height());
}

void Loop::PumpEvents() {
    if (!window_) return;
    int windowW = 1, windowH = 1;
    SDL_GetWindowSize(window_->window, &windowW, &windowH);
    // High-DPI: events come in window points, the screen is in drawable pixels.
    float kx = static_cast<float>(Screen::windowWidth) / std::max(1, windowW);
    float ky = static_cast<float>(Screen::windowHeight) / std::max(1, windowH);
    // With mouse-as-touch on, every click also arrives as a finger event; take only those then, so one click
    // is one press and the touch path is the one exercised.
    bool mouseAsTouch = SDL_GetHintBoolean(SDL_HINT_MOUSE_TOUCH_EVENTS, SDL_FALSE);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: RequestQuit(0); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                ApplyWindowSize();
                resized_ = true;
            }
            // Uncovered, shown, resized or focused again: what the window shows may be gone.
            redraw_ = true;
            renderer_->Invalidate();
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                ApplicationPause::Notify(true);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED)
                ApplicationPause::Notify(false);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (!mouseAsTouch && e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                Input::QueuePointerDown({e.button.x * kx, e.button.y * ky}, 0);
            break;
        case SDL_MOUSEBUTTONUP:
            if (!mouseAsTouch && e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                Input::QueuePointerUp({e.button.x * kx, e.button.y * ky}, 0);
            break;
        case SDL_FINGERDOWN:
            Input::QueuePointerDown({e.tfinger.x * Screen::windowWidth, e.tfinger.y * Screen::windowHeight},
                                    static_cast<int>(e.tfinger.fingerId % 1000) + 1);
            break;
        case SDL_FINGERUP:
            Input::QueuePointerUp({e.tfinger.x * Screen::windowWidth, e.tfinger.y * Screen::windowHeight},
                                  static_cast<int>(e.tfinger.fingerId % 1000) + 1);
            break;
        case SDL_MOUSEMOTION:
            if (!mouseAsTouch && e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
                Input::QueuePointerMove({e.motion.x * kx, e.motion.y * ky}, 0);
            break;
        case SDL_FINGERMOTION:
            Input::QueuePointerMove({e.tfinger.x * Screen::width, e.tfinger.y * Screen::height},
                                    static_cast<int>(e.tfinger.fingerId % 1000) + 1);
            break;
        case SDL_MOUSEWHEEL: {
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            float steps = static_cast<float>(e.wheel.y) * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
            Input::QueueWheel(steps, {mx * kx, my * ky});
            break;
        }
        case SDL_KEYDOWN:
            if (!e.key.repeat) Input::QueueKey(SDL_GetKeyName(e.key.keysym.sym));
            break;
        default: break;
        }
    }
}

void Loop::Frame(float dt) {
    PumpEvents();
    // Finished web requests report back here, on the main thread, before the frame's game logic.
    Web::Poll();
    World& world = World::Get();
    world.Step(dt);
    Audio::Update();
    if (!options_.headless) {
        // A frame that would look like the one on screen is not drawn again: a game at rest costs nothing.
        uint64_t signature = FrameSignature(options_.clear);
        if (redraw_ || signature != shownSignature_) {
            // A new size has its pictures painted first, which takes a moment at large sizes: the window
            // shows the table's colour at once instead of a stretched or empty frame meanwhile.
            if (resized_) {
                renderer_->Clear(options_.clear);
                renderer_->Present();
                resized_ = false;
            }
            auto start = std::chrono::steady_clock::now();
            renderer_->Render(options_.clear);
            auto drawn = std::chrono::steady_clock::now();
            renderer_->Present();
            double ms = std::chrono::duration<double, std::milli>(drawn - start).count();
            drawMilliseconds_ += ms;
            presentMilliseconds_ +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - drawn).count();
            slowestDraw_ = std::max(slowestDraw_, ms);
            shownSignature_ = signature;
            redraw_ = false;
            ++drawnFrames_;
        }
    }
    world.EndOfFrame();
    ++frames_;
    simulated_ += dt;
}

void Loop::Resize(int width, int height) {
    if (width < 1 || height < 1) return;
    if (window_) {
        // The window manager may refuse or adjust; the size the window really takes is the one applied.
        SDL_SetWindowSize(window_->window, width, height);
        ApplyWindowSize();
        return;
    }
    Screen::Resize(width, height);
}

Image Loop::Capture() {
    renderer_->Resize(Screen::windowWidth, Screen::windowHeight);
    renderer_->Render(options_.clear);
    return renderer_->ReadPixels();
}

bool Loop::SaveScreenshot(const std::string& path) {
    Image image = Capture();
    if (!SavePng(image, path)) return false;
    return true;
}

int Loop::Run() {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (!gQuit) {
        if (options_.frames && frames_ >= static_cast<uint64_t>(*options_.frames)) break;
        if (options_.seconds && simulated_ >= *options_.seconds - 1e-9) break;
        float dt = kFrameSeconds;
        if (!options_.headless) {
            auto now = clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
            // A stall (window dragged, debugger) must not jump the game forward by seconds.
            dt = std::clamp(dt, 0.0f, 0.1f);
        }
        Frame(dt);
        if (!options_.headless) {
            // Keep to about 60 frames a second where presenting does not wait for the display (software
            // renderers, virtual displays); with a real vsync the frame has already used its time.
            // The wait ends early when an event arrives, so a press is handled at once. Pointer motion alone
            // does not: nothing follows the pointer, and it would run frames as fast as the mouse reports.
            auto deadline = last +
                            std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(kFrameSeconds));
            for (;;) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
                if (left <= 0 || !SDL_WaitEventTimeout(nullptr, static_cast<int>(left))) break;
                SDL_FlushEvent(SDL_MOUSEMOTION);
                SDL_FlushEvent(SDL_FINGERMOTION);
                if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) break;
            }
        }
    }
    if (window_ && drawnFrames_ > 0) {
        char line[200];
        std::snprintf(
            line, sizeof line,
            "Window: %llu frames drawn of %llu, drawing %.2f ms each (the slowest %.2f ms), presenting %.2f ms",
            static_cast<unsigned long long>(drawnFrames_), static_cast<unsigned long long>(frames_),
            drawMilliseconds_ / static_cast<double>(drawnFrames_), slowestDraw_,
            presentMilliseconds_ / static_cast<double>(drawnFrames_));
        Log::Info(line);
    }
    if (!options_.screenshot.empty() && !SaveScreenshot(options_.screenshot)) {
        Log::Error("cannot write screenshot " + options_.screenshot);
        return 1;
    }
    return gExitCode;
}

// --- the script driver ---

namespace {

class DriverContext : public ScriptContext {
public:
    DriverContext(Loop& loop, std::ostream& out) : loop_(loop), out_(out) {}

    void RunFrames(int frames) override {
        for (int i = 0; i < frames && !Loop::QuitRequested(); ++i) loop_.Frame(Loop::kFrameSeconds);
    }
    bool RunUntil(const std::function<bool()>& done, double limitSeconds) override {
        int limit = static_cast<int>(std::ceil(limitSeconds * 60.0));
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            loop_.Frame(Loop::kFrameSeconds);
        }
        return done();
    }
    void Tap(float x, float y) override {
        Input::QueuePointerDown({x, y}, 0);
        RunFrames(1);
        Input::QueuePointerUp({x, y}, 0);
        RunFrames(1);
    }
    void Key(const std::string& name) override {
        Input::QueueKey(name);
        RunFrames(1);
    }
    void PrintLine(const std::string& line) override {
        out_ << line << '\n';
        out_.flush();
    }
    void SaveScreenshot(const std::string& path) override {
        if (!loop_.SaveScreenshot(path)) throw ScriptError("cannot write screenshot " + path);
    }
    void Resize(int width, int height) override { loop_.Resize(width, height); }

private:
    Loop& loop_;
    std::ostream& out_;
};

double ParseNumber(const std::vector<std::string>& words, size_t index, const char* what) {
    if (words.size() <= index) throw ScriptError(std::string("missing ") + what);
    try {
        size_t used = 0;
        double value = std::stod(words[index], &used);
        if (used != words[index].size() || !std::isfinite(value)) throw std::invalid_argument("");
        return value;
    } catch (const std::exception&) {
        throw ScriptError(std::string("bad ") + what + ": " + words[index]);
    }
}

void ExpectArgs(const std::vector<std::string>& words, size_t count) {
    if (words.size() - 1 != count)
        throw ScriptError(words[0] + " takes " + std::to_string(count) + " argument" + (count == 1 ? "" : "s"));
}

// "WxH" with both sides whole numbers of pixels, 1 to 16384.
std::pair<int, int> ParseSize(const std::string& word) {
    size_t x = word.find('x');
    auto side = [&word](const std::string& text) {
        if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
            throw ScriptError("bad size: " + word + " (expected WxH, e.g. 1280x800)");
        int value = std::stoi(text);
        if (value < 1 || value > 16384) throw ScriptError("bad size: " + word + " (sides from 1 to 16384)");
        return value;
    };
    if (x == std::string::npos) throw ScriptError("bad size: " + word + " (expected WxH, e.g. 1280x800)");
    return {side(word.substr(0, x)), side(word.substr(x + 1))};
}

} // namespace

namespace {

enum class Next { Go, Quit };

// Runs one command of the driver or of the registry; a refusal or a bad argument throws ScriptError.
Next RunCommand(DriverContext& context, const std::vector<std::string>& words) {
    const std::string& command = words[0];
    if (command == "wait") {
        ExpectArgs(words, 1);
        double seconds = ParseNumber(words, 1, "seconds");
        if (seconds < 0) throw ScriptError("bad seconds: " + words[1]);
        context.RunFrames(static_cast<int>(std::lround(seconds * 60.0)));
    } else if (command == "frames") {
        ExpectArgs(words, 1);
        double frames = ParseNumber(words, 1, "frame count");
        if (frames < 0 || frames != std::floor(frames)) throw ScriptError("bad frame count: " + words[1]);
        context.RunFrames(static_cast<int>(frames));
    } else if (command == "tapxy") {
        ExpectArgs(words, 2);
        context.Tap(static_cast<float>(ParseNumber(words, 1, "x")), static_cast<float>(ParseNumber(words, 2, "y")));
    } else if (command == "key") {
        ExpectArgs(words, 1);
        context.Key(words[1]);
    } else if (command == "resize") {
        ExpectArgs(words, 1);
        auto [width, height] = ParseSize(words[1]);
        context.Resize(width, height);
        // One frame, so the new size is laid out before the next command looks at the screen.
        context.RunFrames(1);
    } else if (command == "screenshot") {
        ExpectArgs(words, 1);
        context.SaveScreenshot(words[1]);
    } else if (command == "clock") {
        ExpectArgs(words, 1);
        if (words[1].empty() || words[1][0] != '+') throw ScriptError("clock takes +SECONDS");
        std::vector<std::string> number{words[0], words[1].substr(1)};
        double seconds = ParseNumber(number, 1, "seconds");
        if (seconds < 0) throw ScriptError("bad seconds: " + words[1]);
        Clock::Advance(seconds);
    } else if (command == "log") {
        ExpectArgs(words, 0);
        for (const std::string& logged : Log::TakeRecorded()) context.PrintLine(logged);
    } else if (command == "controls") {
        // What a tap reaches now: one line, "controls " and a JSON list of names and centres (window pixels).
        ExpectArgs(words, 0);
        Json list = Json::array();
        for (const Input::Control& control : Input::VisibleControls()) {
            Json entry = {{"name", control.node->name},
                          {"x", std::lround(control.centre.x)},
                          {"y", std::lround(control.centre.y)}};
            // A button's caption: its own text or its first child's that has one.
            const Text* caption = control.node->text();
            for (const auto& child : control.node->children())
                if (!caption && child->activeSelf()) caption = child->text();
            if (caption && !caption->text.empty()) entry["caption"] = caption->text;
            list.push_back(std::move(entry));
        }
        context.PrintLine("controls " + WriteJson(list));
    } else if (command == "try") {
        // try COMMAND ARGS: a command that may be turned down (a card under another, a control not on
        // screen); a refusal is one line "refused: MESSAGE" and the script goes on.
        if (words.size() < 2) throw ScriptError("try takes a command");
        if (words[1] == "try") throw ScriptError("try takes a command other than try");
        try {
            return RunCommand(context, std::vector<std::string>(words.begin() + 1, words.end()));
        } catch (const ScriptError& error) {
            context.PrintLine(std::string("refused: ") + error.what());
        }
    } else if (command == "quit") {
        ExpectArgs(words, 0);
        return Next::Quit;
    } else if (const ScriptHandler* handler = ScriptCommands::Find(command)) {
        (*handler)(context, std::vector<std::string>(words.begin() + 1, words.end()));
    } else {
        throw ScriptError("unknown command: " + command);
    }
    return Next::Go;
}

} // namespace

int RunScript(Loop& loop, std::istream& script, std::ostream& out, std::ostream& err) {
    DriverContext context(loop, out);
    // `log` shows what was logged since its last use, whatever the minimum level.
    Log::SetRecording(true);
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        try {
            if (RunCommand(context, SplitScriptLine(line)) == Next::Quit) return 0;
        } catch (const ScriptError& error) {
            err << "script line " << number << ": " << error.what() << std::endl;
            return 2;
        } catch (const std::exception& error) {
            // A game error inside a command is contained like anywhere else in the loop.
            Log::Error(error.what());
        }
        if (Loop::QuitRequested()) return Loop::ExitCode();
    }
    return 0;
}

} // namespace platform
