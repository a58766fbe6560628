#pragma once

#include "platform/image.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

// A picture that is painted at the size it is shown at, so it is sharp at any window size. The renderer asks
// for the exact pixel size of the rectangle on screen and caches the result per size.
struct Sprite {
    using Painter = std::function<Image(int width, int height)>;

    std::string name;
    Painter paint;
    // Width over height of the picture's natural shape (for preserveAspect); 0 when any shape fits.
    float aspect = 0.0f;

    static std::shared_ptr<const Sprite> Make(std::string name, Painter paint, float aspect = 0.0f) {
        return std::make_shared<const Sprite>(Sprite{std::move(name), std::move(paint), aspect});
    }
    // A fixed bitmap; drawn with linear filtering at other sizes (for pictures made at their final size).
    static std::shared_ptr<const Sprite> FromImage(std::string name, Image image);
};

using SpritePtr = std::shared_ptr<const Sprite>;

} // namespace platform
