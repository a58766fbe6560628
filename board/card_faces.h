#pragma once

#include "platform/image.h"
#include "platform/sprite.h"

#include <string>

namespace board {

// The pictures the board shows: the card art's faces, backs, tables and bonus digits when its record
// loads, and plain readable stand-ins (rank and suit on white) when it does not.
class CardFaces {
public:
    // True when the card art's record is available (checked once).
    static bool HasArt();
    // The face of card 1..52 in the chosen face set; plain white when there is no art.
    static platform::SpritePtr Face(int cardId);
    // The same face as a covered card in the pyramid shows it: the index corner on a plain face, so the band
    // between the cards over it holds no fragments of pips or figures. The plain face without art.
    static platform::SpritePtr CoveredFace(int cardId);
    static platform::SpritePtr Back();
    // The soft shadow every card casts on the table (painted once per size on screen).
    static platform::SpritePtr Shadow();
    // The darker, wider shadow of a card lifted off the table: in flight or picked up (also once per size).
    static platform::SpritePtr LiftedShadow();
    static platform::SpritePtr Table(bool portrait);
    // Bonus digits: 0 to 9, then 10 for "+"; null when there is no art.
    static platform::SpritePtr Digit(int index);
    // A plain rounded rectangle with a border, painted at the asked size.
    static platform::SpritePtr Rounded(const std::string& name, uint32_t fill, uint32_t border, float cornerFraction);
    static platform::SpritePtr Circle(const std::string& name, uint32_t fill);
    // A glow along a rounded outline that fades inwards, clear in the middle (so what it rings stays
    // readable); the band is `widthFraction` of the shorter side.
    static platform::SpritePtr Halo(const std::string& name, uint32_t color, float cornerFraction, float widthFraction);
    // The text of a plain face: rank letter and suit sign, e.g. "Q♥".
    static std::string PlainLabel(int cardId);
    static platform::Color PlainColor(int cardId);
    // Forgets the cached pictures (after the player picks another face set or back).
    static void Refresh();
};

} // namespace board
