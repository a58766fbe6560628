#pragma once

#include "board/art/image_settings.h"

#include <functional>

namespace board::art {

// The player's picks, read whenever a face, back or table is drawn. The game wires them to its settings
// record (visualCardFacesSet, visualCardBacksSet, visualPlayBackgroundSet) and to its orientation handler;
// unset, they give index 0 and the screen's own orientation.
struct ArtChoice {
    static inline std::function<int()> faceSet;
    static inline std::function<int()> cardBack;
    static inline std::function<int()> background;
    static inline std::function<bool()> portrait;

    static int FaceSet() { return faceSet ? faceSet() : 0; }
    static int CardBack() { return cardBack ? cardBack() : 0; }
    static int Background() { return background ? background() : 0; }
    static bool Portrait();
};

// What a face shows for one suit and rank index with one face set: the outcome of drawing a face, as data,
// so the scene renderer (CardImage) and the picture painters draw exactly the same thing.
struct FaceState {
    platform::SpritePtr blankCard;
    platform::SpritePtr suitPicture; // small and big suit
    platform::SpritePtr mainPicture; // the middle: the big suit, or the pips laid out as on printed cards
    bool pipLayout = false;          // the middle shows pips, over the layout's pip area without insets
    bool showSuitMain = true;
    // Insets of the big suit picture from its area: left, right, top, bottom (face units).
    float insetLeft = 0, insetRight = 0, insetTop = 0, insetBottom = 0;
    int courtIndex = -1;              // 0 Jack, 1 Queen, 2 King; -1 none shown
    platform::SpritePtr courtPicture; // this suit's own figure, when the set has one per suit
    bool bottomIndex = false;         // the rank and suit again, upside down, in the lower corner
    bool tintCourt = false;
    platform::Color courtColor{1, 1, 1, 1};
    bool showRankText = false;
    std::string rankText;
    platform::Color rankColor{1, 1, 1, 1};
    bool showRankPicture = false;
    platform::SpritePtr rankPicture;
};

// Draws a face for suit 0..3 and rank index 0 (Ace) .. 12 (King) with the given face set. A rank index
// outside 0..12 or a suit outside 0..3 gives nullopt (nothing to draw).
std::optional<FaceState> DescribeFace(const CardFaceGroup& group, int suit, int rankIndex);

// The face set to draw with: the chosen index, or the first set when the index is outside the record
// (a stored choice from content that had more sets). Null when the record has no sets.
const CardFaceGroup* ChosenFaceSet(const ImageSettings& settings, int index);
// The same rule for backs and tables.
platform::SpritePtr ChosenPicture(const std::vector<platform::SpritePtr>& pictures, int index);

// The pictures the board puts up for the player's current picks: the card back of every card, and the
// table background (landscape, or the portrait version).
platform::SpritePtr SelectedCardBack(const ImageSettings& settings = ImageSettings::Instance());
platform::SpritePtr SelectedBackground(bool portrait = false,
                                       const ImageSettings& settings = ImageSettings::Instance());

// A whole face as one picture, laid out as the card template lays it out (for previews, the contact sheet
// and tests). Empty picture for a card id outside 1..52 or a missing face set.
// With FaceParts::IndexOnly the middle (pips, big suit or figure) is left out: the clean band a covered
// card shows between the cards over it.
enum class FaceParts { Whole, IndexOnly };
platform::Image PaintCardFace(const ImageSettings& settings, int faceSet, int cardId, int w, int h,
                              FaceParts parts = FaceParts::Whole);
// The soft shadow under a card. Its picture is the card's rectangle grown by `margin` of the card's width on
// every side and placed `drop` of the width lower; the shadow falls around the card and never inside it (a
// card's rounded corners show the table, not a shadow). A resting card lies on the table; a card in flight or
// picked up is lifted off it, so its shadow is darker, wider and falls further.
struct ShadowLook {
    float margin = 0.1f;   // of the card's width, on every side of the picture
    float drop = 0.04f;    // of the card's width, how much lower the shadow lies than the card
    float blur = 0.04f;    // of the card's width, the soft edge's radius
    float opacity = 0.55f; // of the shadow's core, before the blur
};
constexpr ShadowLook kRestingShadow{};
constexpr ShadowLook kLiftedShadow{.margin = 0.2f, .drop = 0.1f, .blur = 0.075f, .opacity = 0.75f};
platform::Image PaintCardShadow(int w, int h, const ShadowLook& look = kRestingShadow);
// Where the card lies in a shadow picture of w x h pixels.
platform::raster::Box CardBoxInShadow(int w, int h, const ShadowLook& look = kRestingShadow);

// The application's icon: a small pyramid of cards on the green table, in a rounded square.
platform::Image PaintAppIcon(int size);

// The preview of face set n: three cards of the set fanned out.
platform::Image PaintFaceSetIcon(int faceSet, int w, int h);

} // namespace board::art
