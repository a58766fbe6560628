#pragma once

#include "platform/image.h"
#include "platform/json.h"
#include "platform/raster/path.h"
#include "platform/sprite.h"

#include <optional>
#include <string>
#include <vector>

namespace board::art {

// Where the parts of a face lie, in the units of the card template's face (200 x 280, from its top-left
// corner, y down).
struct FaceLayout {
    platform::raster::Box rank{4, 10, 58, 42};      // rank text or rank picture
    platform::raster::Box suit{15, 58, 36, 36};     // small suit picture under the rank
    platform::raster::Box center{40, 92, 140, 160}; // area of the big suit picture (before its insets)
    platform::raster::Box court{60, 12, 132, 256};  // court art of this face set
    platform::raster::Box pips{54, 24, 92, 232};    // where a set with pip layouts places the pips of 2 to 10
    // The index at the lower end, given as if it stood in the upper corner (it is drawn turned half round,
    // as on printed cards): a set with a large upper index repeats it smaller, where the centre picture
    // leaves room. Empty (zero width): the upper index itself, turned.
    platform::raster::Box lowRank{0, 0, 0, 0};
    platform::raster::Box lowSuit{0, 0, 0, 0};

    bool HasOwnLowIndex() const { return lowRank.w > 0 && lowSuit.w > 0; }
    platform::raster::Box LowRank() const { return HasOwnLowIndex() ? lowRank : rank; }
    platform::raster::Box LowSuit() const { return HasOwnLowIndex() ? lowSuit : suit; }
};

// A box of the face turned half a turn about the face's centre (the index corner at the lower end).
platform::raster::Box TurnedBox(platform::raster::Box box);

constexpr float kFaceWidth = 200.0f;
constexpr float kFaceHeight = 280.0f;

// One card-face set of ImageSettings. Pictures are given by name in the content record (art_library.h).
struct CardFaceGroup {
    std::string nameGroup;
    std::vector<platform::SpritePtr> numbers;
    platform::SpritePtr blankCard;
    std::vector<platform::SpritePtr> suitLarge; // index = suit
    std::vector<float> rotationZSuit;
    std::vector<platform::Vec2> offsetSuitLarge;          // per suit: left, right inset of the big suit
    std::vector<platform::Vec2> offsetTopBottomSuitLarge; // per suit: top, bottom inset
    std::string font;                                     // "Sans", "SansBold", "Serif", "SerifBold", "Mono"
    std::vector<platform::Color> colorGradient;
    bool useImageTextNumber = false;
    std::vector<platform::SpritePtr> numbersBlack; // index = rank index
    std::vector<platform::SpritePtr> numbersRed;
    platform::Color colorRed{1, 1, 1, 1};
    platform::Color colorBlack{1, 1, 1, 1};
    bool useIconColor = false;
    std::vector<int> cardsRankHasIcon;

    // Ours, beside the fields above: the court art pictures (Jack, Queen, King) the card template lays out
    // for this set, the layout of the face parts for this set, and optional rank-text colours per suit
    // (a four-colour deck; when empty the red/black pair applies).
    std::vector<platform::SpritePtr> courtArt;
    FaceLayout layout;
    std::vector<platform::Color> colorSuit;
    // Pips placed as on printed cards for the Ace to 10 (index suit * 10 + rank index), and one court figure
    // per suit (index suit * 3 + court); both empty for a set that shows one big suit and shared figures.
    std::vector<platform::SpritePtr> pips;
    std::vector<platform::SpritePtr> courtBySuit;
    // The rank and suit repeated upside down in the lower corner.
    bool bottomIndex = false;
};

// The pictures of the game: face sets, table backgrounds (landscape and portrait, indexed alike), card
// backs, face-set previews, medals (indexed by medal type: none, bronze, silver, gold), and the button
// skins, row-bonus digits ("0" to "9", then "+") and title the screens use.
struct ImageSettings {
    std::vector<CardFaceGroup> cardFaceGroups;
    std::vector<platform::SpritePtr> background;
    std::vector<platform::SpritePtr> backgroundPortrait;
    std::vector<platform::SpritePtr> cardbackHiResolurion;
    std::vector<platform::SpritePtr> cardFacesIcon;
    std::vector<platform::SpritePtr> medal;
    std::vector<platform::SpritePtr> buttonSkin;
    std::vector<platform::SpritePtr> scoreNumbers;
    platform::SpritePtr title;

    static constexpr const char* kResource = "ImageSettings";

    // The record of the content resource "ImageSettings", loaded on first use ("Asset can't found" when it
    // is missing).
    static const ImageSettings& Instance();
    // Replaces the shared record (tests); Reset() makes the next Instance() load it again.
    static void Set(ImageSettings settings);
    static void Reset();

    // Reads the record; an unknown picture name is logged and left empty.
    static ImageSettings Parse(const platform::Json& json);
};

// Parses "#RRGGBB" or "#RRGGBBAA"; nullopt for anything else.
std::optional<platform::Color> ParseColor(const std::string& text);

} // namespace board::art
