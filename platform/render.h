#pragma once

#include "platform/image.h"

#include <memory>

struct SDL_Renderer;
struct SDL_Window;

namespace platform {

// Draws the world: every canvas in sorting order, each node's picture and text at its exact on-screen pixel
// size (sprites are painted at that size and cached per size, text is rasterised at its pixel size), tinted
// and faded by the node's colour and groups.
class Renderer {
public:
    // Draws into an offscreen software surface; needs no display. Gives the same pixels run to run.
    static std::unique_ptr<Renderer> CreateOffscreen(int width, int height);
    // Draws into a window (accelerated when available, with vsync).
    static std::unique_ptr<Renderer> CreateForWindow(SDL_Window* window);
    ~Renderer();

    // Matches the offscreen surface to the screen size (a window renderer follows its window).
    void Resize(int width, int height);
    void Render(Color clear);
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
