#pragma once

#include "platform/image.h"

namespace framework {

// Resizes an RGBA image in place, the rows shared out between one thread per processor. False (and the
// image unchanged) for an empty image or a size below 1.
class TextureScale {
public:
    static bool Point(platform::Image& texture, int newWidth, int newHeight);
    static bool Bilinear(platform::Image& texture, int newWidth, int newHeight);
};

} // namespace framework
