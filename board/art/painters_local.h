#pragma once

// The painters behind the picture names of art_library.h. Each paints a whole picture at the size it is
// asked for; none keeps state, so the same arguments always give the same pixels.

#include "platform/image.h"
#include "platform/raster/canvas.h"

#include <string>
#include <vector>

namespace board::art {

using platform::Color;
using platform::Image;
using platform::Clamp01;
using platform::Lerp;

inline Color Hex(uint32_t rgb, float alpha = 1.0f) { return Color::Rgb(rgb, alpha); }
inline Color Alpha(Color c, float alpha) {
    c.a *= alpha;
    return c;
}

// Face parts. Styles: "classic", "bold", "four".
bool KnownFaceStyle(const std::string& style);
Color SuitColor(const std::string& style, int suit);
Image PaintBlankCard(const std::string& style, int w, int h);
Image PaintSuit(const std::string& style, int suit, int w, int h);
// Court art: "portrait" or "emblem"; court 0 Jack, 1 Queen, 2 King.
bool KnownCourtStyle(const std::string& style);
Image PaintCourt(const std::string& style, int court, int w, int h);
// Pips of the Ace to 10 placed as on printed cards ("classic"), painted into the pip area of the face: the
// design is kPipDesignW x kPipDesignH units with pips kPipSize units high (the Ace's kAcePipSize).
constexpr float kPipDesignW = 92.0f, kPipDesignH = 232.0f, kPipSize = 33.0f, kAcePipSize = 50.0f,
                kAceOfSpadesPipSize = 64.0f;
bool KnownPipStyle(const std::string& style);
Image PaintPips(const std::string& style, int suit, int rankIndex, int w, int h);
// Where PaintPips puts each pip of a rank in a picture of w x h pixels.
std::vector<platform::raster::Box> PipBoxes(int rankIndex, float w, float h, int suit);
// One court figure per suit and court, mirrored at the middle (a 100 x 258 design).
Image PaintCourtFigure(const std::string& style, int court, int suit, int w, int h);
// Rank pictures of the "bold" style (rank index 0 Ace to 12 King).
Image PaintRankPicture(const std::string& style, bool red, int rankIndex, int w, int h);
// The rank name of a rank index ("A", "2" ... "10", "J", "Q", "K").
std::string RankName(int rankIndex);

// Card backs.
bool KnownBack(const std::string& pattern);
Image PaintBack(const std::string& pattern, int w, int h);

// Table backgrounds.
bool KnownTable(const std::string& theme);
// A vignette darkens the table gently towards its corners, away from the cards; the middle is left as it is.
enum class TableFinish { Plain, Vignette };
Image PaintTable(const std::string& theme, bool portrait, int w, int h, TableFinish finish = TableFinish::Vignette);

// Interface pictures.
Image PaintMedal(int medalType, int w, int h); // 0 none, 1 bronze, 2 silver, 3 gold
bool KnownButton(const std::string& skin);
Image PaintButton(const std::string& skin, int w, int h);
Image PaintLockBadge(int w, int h);     // the recycle badge once no recycle is left
Image PaintDigit(char c, int w, int h); // '0'..'9' and '+'
Image PaintTitle(int w, int h);
Image PaintWinTitle(int w, int h);   // "You win!" in the title's gold serif
Image PaintLightBurst(int w, int h); // rays of warm light behind the win title

// Deterministic value noise in [0, 1] (smooth between integer lattice points).
float Noise(float x, float y, uint32_t seed);
float Hash01(int x, int y, uint32_t seed);

} // namespace board::art
