/*
 * Looks up a picture by its slash-separated name and hands back a sprite that holds a paint
 * function for it. The name is cut into words, and the tests run from top to bottom until one
 * matches the word count and the fixed words. Numbers and letters in the name become checked
 * values before the sprite is made, so the paint functions receive indices already in range for
 * their kind of picture. A name that matches no test, or carries a bad value, gives null.
 */
#include "board/art/art_library.h"

#include "board/art/card_face.h"
#include "board/art/painters_local.h"

#include <sstream>
#include <vector>

namespace board::art {

using platform::Sprite;
using platform::SpritePtr;

namespace {

// An empty name gives no words, and a doubled slash gives an empty word between its neighbours. A
// slash at the very end adds nothing, so "title/" splits into the same single word as "title".
std::vector<std::string> Split(const std::string& name) {
    std::vector<std::string> parts;
    std::stringstream stream(name);
    std::string part;
    while (std::getline(stream, part, '/')) parts.push_back(part);
    return parts;
}

// A whole number 0..max written plainly, or -1.
int SmallNumber(const std::string& s, int max) {
    // Two characters at most, so the sum below cannot overflow.
    if (s.empty() || s.size() > 2) return -1;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    // A leading zero is refused, which leaves one spelling per number: "7" passes, "07" does not,
    // and a lone "0" does.
    if (s.size() > 1 && s[0] == '0') return -1;
    return v <= max ? v : -1;
}

} // namespace

SpritePtr FindArt(const std::string& name) {
    auto p = Split(name);
    size_t n = p.size();
    // The word count is tested before the words are, here and in the tests below, because p[i] may
    // be read only when i is below n.
    if (n == 1 && p[0] == "title")
        return Sprite::Make(
            name, [](int w, int h) { return PaintTitle(w, h); }, 3.2f);
    if (name == "title/win")
        return Sprite::Make(
            name, [](int w, int h) { return PaintWinTitle(w, h); }, 4.4f);
    if (name == "burst/light")
        return Sprite::Make(
            name, [](int w, int h) { return PaintLightBurst(w, h); }, 1.0f);
    // The style is copied into the lambda. The word list is local to this call, so a reference to
    // it would dangle once the sprite is painted later.
    if (n == 3 && p[0] == "card" && p[1] == "blank" && KnownFaceStyle(p[2]))
        return Sprite::Make(
            name, [s = p[2]](int w, int h) { return PaintBlankCard(s, w, h); }, kCardAspect);
    if (n == 3 && p[0] == "suit" && KnownFaceStyle(p[1])) {
        int suit = SmallNumber(p[2], 3);
        if (suit < 0) return nullptr;
        return Sprite::Make(
            name, [s = p[1], suit](int w, int h) { return PaintSuit(s, suit, w, h); }, 1.0f);
    }
    if (n == 3 && p[0] == "court" && KnownCourtStyle(p[1])) {
        int court = p[2] == "J" ? 0 : p[2] == "Q" ? 1 : p[2] == "K" ? 2 : -1;
        if (court < 0) return nullptr;
        float aspect = p[1] == "portrait" ? 100.0f / 180.0f : 1.0f;
        return Sprite::Make(
            name, [s = p[1], court](int w, int h) { return PaintCourt(s, court, w, h); }, aspect);
    }
    // Rank index 9 is the ten. The court ranks 10 to 12 have no pip picture and give null here.
    if (n == 4 && p[0] == "pips" && KnownPipStyle(p[1])) {
        int suit = SmallNumber(p[2], 3), rank = SmallNumber(p[3], 9);
        if (suit < 0 || rank < 0) return nullptr;
        return Sprite::Make(name, [s = p[1], suit, rank](int w, int h) { return PaintPips(s, suit, rank, w, h); });
    }
    // This form has four words and the court test above has three, so the two cannot take each
    // other's names. "court/portrait/Q/1" gives court 1 and suit 1.
    if (n == 4 && p[0] == "court" && p[1] == "portrait") {
        int court = p[2] == "J" ? 0 : p[2] == "Q" ? 1 : p[2] == "K" ? 2 : -1;
        int suit = SmallNumber(p[3], 3);
        if (court < 0 || suit < 0) return nullptr;
        return Sprite::Make(
            name, [s = p[1], court, suit](int w, int h) { return PaintCourtFigure(s, court, suit, w, h); },
            100.0f / 258.0f);
    }
    if (n == 4 && p[0] == "rank" && KnownFaceStyle(p[1]) && (p[2] == "red" || p[2] == "black")) {
        int rank = SmallNumber(p[3], 12);
        if (rank < 0) return nullptr;
        bool red = p[2] == "red";
        return Sprite::Make(name, [s = p[1], red, rank](int w, int h) { return PaintRankPicture(s, red, rank, w, h); });
    }
    if (n == 2 && p[0] == "back" && KnownBack(p[1]))
        return Sprite::Make(
            name, [s = p[1]](int w, int h) { return PaintBack(s, w, h); }, kCardAspect);
    if (n == 3 && p[0] == "table" && KnownTable(p[1]) && (p[2] == "portrait" || p[2] == "landscape")) {
        bool portrait = p[2] == "portrait";
        return Sprite::Make(name, [s = p[1], portrait](int w, int h) { return PaintTable(s, portrait, w, h); });
    }
    if (n == 3 && p[0] == "icon" && p[1] == "faces") {
        int set = SmallNumber(p[2], 99);
        if (set < 0) return nullptr;
        return Sprite::Make(
            name, [set](int w, int h) { return PaintFaceSetIcon(set, w, h); }, 1.0f);
    }
    if (n == 2 && p[0] == "medal") {
        int type = p[1] == "none" ? 0 : p[1] == "bronze" ? 1 : p[1] == "silver" ? 2 : p[1] == "gold" ? 3 : -1;
        if (type < 0) return nullptr;
        return Sprite::Make(
            name, [type](int w, int h) { return PaintMedal(type, w, h); }, 1.0f);
    }
    if (name == "badge/locked")
        return Sprite::Make(
            name, [](int w, int h) { return PaintLockBadge(w, h); }, 1.0f);
    if (n == 2 && p[0] == "button" && KnownButton(p[1]))
        return Sprite::Make(name, [s = p[1]](int w, int h) { return PaintButton(s, w, h); });
    if (n == 2 && p[0] == "digit") {
        // Zero marks a word that is no digit. The character '0' is not the value zero, so
        // "digit/0" still passes the check below.
        char c = p[1] == "plus" ? '+' : (p[1].size() == 1 && p[1][0] >= '0' && p[1][0] <= '9') ? p[1][0] : 0;
        if (!c) return nullptr;
        return Sprite::Make(
            name, [c](int w, int h) { return PaintDigit(c, w, h); }, 0.7f);
    }
    return nullptr;
}

} // namespace board::art
