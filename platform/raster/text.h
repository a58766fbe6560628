#pragma once

#include "platform/fonts.h"
#include "platform/image.h"
#include "platform/raster/canvas.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform::raster {

// Text drawn with the free fonts through FreeType (SDL_ttf), at a whole pixel size.

// The smallest box around the inked pixels of a text, relative to the top-left of its line box.
struct InkBox {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// A line of text as a coverage picture (white, the alpha is the glyph coverage) with its ink box.
struct TextImage {
    Image image;
    InkBox ink;
};

// True when the font has a real glyph (no replacement box) for every character of the UTF-8 text. False too
// when the font file is missing.
bool HasGlyphs(FontFace face, std::string_view utf8);

// The line of text rendered at `pixelSize` (the font's em size in pixels); nullopt when the font is missing
// or the text is empty.
std::optional<TextImage> RenderText(FontFace face, int pixelSize, std::string_view utf8);

enum class TextFit { Height, Box };

struct TextOptions {
    FontFace face = FontFace::SansBold;
    // Height: the ink of the text gets the box's height (width shrinks it further when too wide).
    // Box: the same, used when the text must stay within the box both ways (the default).
    TextFit fit = TextFit::Box;
    float align = 0.5f;    // 0 left, 0.5 centre, 1 right inside the box
    bool capHeight = true; // size by the height of "H" rather than the text's own ink, so ranks match
    // A text too wide for the box is first narrowed down to this fraction of its width (like a condensed
    // face) before it is made smaller; 1 never narrows.
    float minCondense = 1.0f;
};

// Draws the text fitted into a box of the canvas (pixel coordinates; the canvas transform is not applied),
// in the paint, with its ink centred vertically. Returns false when nothing could be drawn.
bool DrawTextInBox(Canvas& canvas, std::string_view utf8, Box box, const Paint& paint, const TextOptions& options = {});

} // namespace platform::raster
