#pragma once

#include "platform/image.h"

namespace board::art {

// One picture with everything the art offers, for looking at it: the 52 faces of a face set (a row per
// suit), the card backs, every table background in landscape and portrait, the face-set previews, medals,
// button skins, row-bonus digits and the title. `cardWidth` is the width of one card in pixels.
platform::Image RenderContactSheet(int faceSet, int cardWidth = 100);

// A dealt game as it would look in a window of w x h pixels: the table (portrait when taller than wide),
// a fixed deal of 28 cards in the pyramid, the stock face down and one card on the waste.
struct TablePreview {
    int faceSet = 0;
    int cardBack = 0;
    int table = 0;
};
platform::Image RenderTablePreview(const TablePreview& choice, int w, int h);

} // namespace board::art
