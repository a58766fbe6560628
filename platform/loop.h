#pragma once

#include "platform/image.h"
#include "platform/render.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace platform {

struct LoopOptions {
    bool headless = false;
    int width = 1280;
    int height = 800;
    std::optional<int> frames;     // stop after this many frames
    std::optional<double> seconds; // stop after this much simulated time (headless) or real time (window)
    std::string screenshot;        // written when the run ends
    std::string title = "Cardelia Pyramid";
    Color clear = Color::Rgb(0x0b3d2a);
    Image icon; // the window's icon; none when empty
};

// The application's pause: the window lost the focus or was minimised (paused = true), or came back
// (false). Whatever must survive the program being killed while it is away is saved from a hook here.
// Hooks run on the main thread, in the order they were added; one owner has at most one hook.
class ApplicationPause {
public:
    using Hook = std::function<void(bool paused)>;
    static void Add(const std::string& owner, Hook hook);
    static void Remove(const std::string& owner);
    // Runs the hooks when the state changes (a second pause in a row does nothing).
    static void Notify(bool paused);
    static bool Paused();
};

// The frame loop: pumps window events into Input, steps the world at 60 frames a second (simulated in
// headless mode, measured in a window), runs the frame hooks, renders, and resumes end-of-frame routines.
class Loop {
public:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    // Opens the window or the offscreen surface. On failure returns the one-line error to print.
    std::optional<std::string> Open(const LoopOptions& options);
    Loop();
    ~Loop();
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    // One whole frame of dt seconds.
    void Frame(float dt);
    // Runs until quit, or the frame/seconds limit. Returns the exit code.
    int Run();
    // Resizes the window (or the headless screen) to this many pixels.
    void Resize(int width, int height);
    // Draws the current state (headless frames are not drawn unless asked) and returns its pixels.
    Image Capture();
    bool SaveScreenshot(const std::string& path);

    bool Headless() const { return options_.headless; }
    // Frames a window has drawn (a frame that would look like the one on screen is skipped).
    uint64_t DrawnFrames() const { return drawnFrames_; }
    Renderer* renderer() const { return renderer_.get(); }
    Color& ClearColor() { return options_.clear; }

    // Asks the loop to stop at the end of this frame with this exit code.
    static void RequestQuit(int code = 0);
    static bool QuitRequested();
    static int ExitCode();
    // True while start-up waits (logos, splash) should be skipped, as under the script driver.
    static bool SkipStartupDelays();
    static void SetSkipStartupDelays(bool skip);

    static Loop* Current();

private:
    void PumpEvents();
    void ApplyWindowSize();

    LoopOptions options_;
    bool redraw_ = true;          // the window must be drawn whatever the scene looks like
    bool resized_ = false;        // the window changed size since the last drawn frame
    uint64_t shownSignature_ = 0; // FrameSignature of the frame on screen
    uint64_t drawnFrames_ = 0;
    double drawMilliseconds_ = 0; // spent drawing and presenting the drawn frames
    double slowestDraw_ = 0;      // milliseconds, the slowest of them
    double presentMilliseconds_ = 0;
    struct WindowState;
    std::unique_ptr<WindowState> window_;
    std::unique_ptr<Renderer> renderer_;
    uint64_t frames_ = 0;
    double simulated_ = 0.0;
};

// Runs a script of commands against the loop (see ScriptCommands for the generic ones). Returns the exit
// code: 0 at the end of the script or on `quit`, 2 after "script line N: MESSAGE" on standard error.
int RunScript(Loop& loop, std::istream& script, std::ostream& out, std::ostream& err);

} // namespace platform
