#pragma once

#include "platform/image.h"

#include <memory>

struct SDL_Renderer;
struct SDL_Window;

namespace platform {

// How a renderer brings its target up to date.
enum class Compositing {
    // Only the parts of the frame that changed since the last one are drawn again; the rest of the target
    // keeps its pixels. For software targets, which keep what was drawn into them.
    ChangedOnly,
    // The whole frame every time. For accelerated targets, whose back buffer is undefined after presenting.
    EveryFrame,
};

// Draws the world: every canvas in sorting order, each node's picture and text at its exact on-screen pixel
// size (sprites are painted at that size and cached per size, text is rasterised at its pixel size), tinted
// and faded by the node's colour and groups.
class Renderer {
public:
    // Draws into an offscreen software surface; needs no display. Gives the same pixels run to run.
    static std::unique_ptr<Renderer> CreateOffscreen(int width, int height,
                                                     Compositing compositing = Compositing::ChangedOnly);
    // Draws into a window: accelerated with vsync when a graphics driver is there (the whole frame each time,
    // from pictures uploaded once per size), else in software, drawing again only what changed.
    static std::unique_ptr<Renderer> CreateForWindow(SDL_Window* window);
    ~Renderer();

    // Matches the offscreen surface to the screen size (a window renderer follows its window).
    void Resize(int width, int height);
    // Draws the scene: the whole frame, or what changed since the last Render (by the compositing mode).
    // Either way the target ends up with exactly the pixels a whole frame gives.
    void Render(Color clear);
    // The next Render draws the whole frame (the target lost or may have lost its pixels).
    void Invalidate();
    Compositing Mode() const;
    // A window: while the pictures of a new size paint, present the table (the first picture drawn) as soon
    // as it is painted, with whatever else is ready, before the whole frame.
    void ShowWhilePainting(bool on);
    // Pixels the last Render drew over (the whole target for a whole frame).
    long long LastRedrawnPixels() const;
    // Fills the whole target with one colour (nothing of the scene).
    void Clear(Color clear);
    void Present();
    // The pixels of the last rendered frame.
    Image ReadPixels();
    // True when presenting waits for the display's refresh.
    bool VSync() const;
    int Width() const;
    int Height() const;

    struct Impl;

private:
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A digest of everything a frame would show: the screen's size and area, the clear colour and, for every
// drawn node, its place on screen, opacity, picture, colour and text. Two frames with the same digest look
// the same, so a window need not draw the second. Live particles make every frame different.
uint64_t FrameSignature(Color clear);

// Starts SDL's video and TTF parts once (safe to call repeatedly). False with the SDL error logged.
bool InitVideo(bool headless);

} // namespace platform
