#pragma once

#include "platform/raster/path.h"

namespace board::art {

// Suits as the card model numbers them.
enum Suit { kDiamonds = 0, kHearts = 1, kClubs = 2, kSpades = 3 };

// Our own suit outlines, fitted (keeping their shape) and centred in the box. Filled with the non-zero rule.
platform::raster::Path SuitPath(int suit, platform::raster::Box box);

// Suit and rank of a card id (1 to 52: id = suit * 13 + rank); suit -1 and rank -1 for anything else.
int SuitOfCard(int cardId);
int RankOfCard(int cardId);

} // namespace board::art
