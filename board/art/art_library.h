#pragma once

#include "platform/sprite.h"

#include <string>

namespace board::art {

// Turns a picture name of the content records into a sprite that paints it at the size it is shown at.
// Names are paths of words:
//   "card/blank/<style>"                 blank face of a face style (classic, bold, four)
//   "suit/<style>/<0..3>"                suit picture (0 diamonds, 1 hearts, 2 clubs, 3 spades)
//   "court/<portrait|emblem>/<J|Q|K>"    court art
//   "rank/<style>/<red|black>/<0..12>"   rank picture (rank index 0 Ace ... 12 King)
//   "back/<pattern>"                     card back (lattice, waves, diamonds, sunburst, scales, stars)
//   "table/<theme>/<portrait|landscape>" table background (green, blue, burgundy, walnut, slate)
//   "icon/faces/<n>"                     preview of face set n of ImageSettings
//   "medal/<none|bronze|silver|gold>", "button/<blue|green|orange>", "digit/<0..9|plus>", "title"
//   "badge/locked"                       the stock's recycle badge once no recycle is left (a padlock)
// An unknown name gives null.
platform::SpritePtr FindArt(const std::string& name);

// Width over height of cards (faces and backs).
constexpr float kCardAspect = 200.0f / 280.0f;

} // namespace board::art
