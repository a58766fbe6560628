#pragma once

#include "platform/image.h"

namespace board::art {

// One picture with everything the art offers, for looking at it: the 52 faces of a face set (a row per
// suit), the card backs, every table background in landscape and portrait, the face-set previews, medals,
// button skins, row-bonus digits and the title. `cardWidth` is the width of one card in pixels.
platform::Image RenderContactSheet(int faceSet, int cardWidth = 100);

} // namespace board::art
