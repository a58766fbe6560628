/*
 * Supplies the board's card, table and digit pictures as sprites, most of them painted from code
 * when a size is asked for. A face or back request first asks Art() for the loaded record, then
 * looks in one shared cache that is tied to the chosen face set or back. Without art, cards fall
 * back to plain painted sprites, while tables and digits come back null. Card faces and backs pass
 * through StableWidth, so a turn-over reuses one painting. The shape painters derive each pixel's
 * coverage from its distance to the outline, which gives smooth edges.
 */
#include "board/card_faces.h"

#include "board/art/art_library.h"
#include "board/art/card_face.h"
#include "board/art/image_settings.h"
#include "engine/card.h"
#include "platform/log.h"
#include "platform/math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <map>

namespace board {
namespace {

using platform::Color;
using platform::Image;
using platform::SpritePtr;

struct Cache {
    int checked = -1; // -1 not yet, 0 no art, 1 art
    // The set both arrays below were filled for; FaceSprite empties them when the chosen set
    // differs.
    int faceSet = -1;
    // Indexed directly by card id, so slot 0 is unused and ids 1 to 52 need no shift.
    std::array<SpritePtr, 53> faces{};
    std::array<SpritePtr, 53> covered{};
    SpritePtr back;
    int backIndex = -1;
};

Cache& Shared() {
    static Cache cache;
    return cache;
}

// HasArt runs first because it catches a failed load; Instance() is reached here only after it has
// succeeded. Also null when the record lists no face groups.
const board::art::ImageSettings* Art() {
    if (!CardFaces::HasArt()) return nullptr;
    return &board::art::ImageSettings::Instance();
}

// Coverage scales only the alpha byte; the colour bytes are not premultiplied. With c.a at 1, a
// cover of 0.5 gives 127.5, stored as 128. Clamping before the cast keeps out-of-range values from
// wrapping in a byte.
void Put(Image& image, int x, int y, Color c, float cover) {
    uint8_t* p = image.At(x, y);
    p[0] = static_cast<uint8_t>(std::lround(platform::Clamp01(c.r) * 255));
    p[1] = static_cast<uint8_t>(std::lround(platform::Clamp01(c.g) * 255));
    p[2] = static_cast<uint8_t>(std::lround(platform::Clamp01(c.b) * 255));
    p[3] = static_cast<uint8_t>(std::lround(platform::Clamp01(cover * c.a) * 255));
}

// A card picture keeps its painted look while a turn-over narrows it: at its natural shape it is painted
// at the exact size shown, and narrowed it is that same picture scaled, so a turn costs no repainting.
SpritePtr StableWidth(const std::string& name, SpritePtr inner, float aspect) {
    // A null sprite, or one without a paint function, is handed back as it is, so callers can
    // still receive null.
    if (!inner || !inner->paint) return inner;
    // Held by pointer so that the const lambda can fill it and copies of the lambda share one
    // memo.
    auto memo = std::make_shared<std::map<std::pair<int, int>, Image>>();
    return platform::Sprite::Make(
        name,
        [inner, aspect, memo](int w, int h) {
            // With an aspect of 0.7 and h = 200 the natural width is 140: widths 139 to 141 are
            // painted directly, and a width of 70 takes the memo's 140 by 200 picture. The
            // returned image is then wider than w and has to be scaled when drawn.
            int natural = std::max(1, static_cast<int>(std::lround(h * aspect)));
            if (std::abs(w - natural) <= 1) return inner->paint(w, h);
            auto key = std::make_pair(natural, h);
            auto it = memo->find(key);
            if (it == memo->end()) {
                // Bounds the memory: once nine sizes are held, the next new one empties the memo
                // first.
                if (memo->size() > 8) memo->clear();
                it = memo->emplace(key, inner->paint(natural, h)).first;
            }
            return it->second;
        },
        aspect);
}

} // namespace

// The outcome is remembered either way, so a failed load is logged once and not tried again.
// Refresh leaves it untouched.
bool CardFaces::HasArt() {
    Cache& cache = Shared();
    if (cache.checked < 0) {
        try {
            const auto& settings = board::art::ImageSettings::Instance();
            cache.checked = settings.cardFaceGroups.empty() ? 0 : 1;
        } catch (const std::exception& error) {
            platform::Log::Warning(std::string("Card art not available, drawing plain faces: ") + error.what());
            cache.checked = 0;
        }
    }
    return cache.checked == 1;
}

// `covered` is not emptied here: with faceSet at -1, the next face request sees a different chosen
// set and empties both arrays.
void CardFaces::Refresh() {
    Cache& cache = Shared();
    cache.faceSet = -1;
    cache.faces = {};
    cache.back.reset();
    cache.backIndex = -1;
}

SpritePtr CardFaces::Rounded(const std::string& name, uint32_t fill, uint32_t border, float cornerFraction) {
    return platform::Sprite::Make(name, [=](int w, int h) {
        Image image(w, h);
        float r = std::min(w, h) * cornerFraction;
        float bw = std::max(1.0f, std::min(w, h) * 0.025f);
        Color f = Color::Rgb(fill), b = Color::Rgb(border);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Distance past the straight part of each side; zero for pixels that lie between
                // the corner centres on that axis. Together qx and qy measure how far the pixel is
                // from the nearest corner centre.
                float qx = std::max(std::fabs(x + 0.5f - w * 0.5f) - (w * 0.5f - r), 0.0f);
                float qy = std::max(std::fabs(y + 0.5f - h * 0.5f) - (h * 0.5f - r), 0.0f);
                float d = std::sqrt(qx * qx + qy * qy) - r; // below 0 inside
                // Blends from border to fill over one pixel, bw inside the outline. At 100 by 140
                // with a corner of 0.07, r is 7 and bw 2.5: mid-height, x = 0 has d = -0.5 and is
                // all border, x = 2 has d = -2.5 and is half, x = 3 is all fill. Since d never
                // drops below -r, the radius must exceed bw by half a pixel for a full fill.
                float inner = platform::Clamp01(0.5f - (d + bw));
                Color c{platform::Lerp(b.r, f.r, inner), platform::Lerp(b.g, f.g, inner),
                        platform::Lerp(b.b, f.b, inner), 1};
                Put(image, x, y, c, platform::Clamp01(0.5f - d));
            }
        return image;
    });
}

SpritePtr CardFaces::Halo(const std::string& name, uint32_t color, float cornerFraction, float widthFraction) {
    return platform::Sprite::Make(name, [=](int w, int h) {
        Image image(w, h);
        float r = std::min(w, h) * cornerFraction;
        float band = std::max(2.0f, std::min(w, h) * widthFraction);
        Color c = Color::Rgb(color);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float qx = std::max(std::fabs(x + 0.5f - w * 0.5f) - (w * 0.5f - r), 0.0f);
                float qy = std::max(std::fabs(y + 0.5f - h * 0.5f) - (h * 0.5f - r), 0.0f);
                float d = std::sqrt(qx * qx + qy * qy) - r; // below 0 inside
                // Strongest at the outline, fading to nothing a band's width inside it.
                float outside = platform::Clamp01(0.5f - d);
                // Depth runs from 0 at the outline to 1 a band further in, and its complement is
                // squared for a soft fall-off: with a band of 10, d = -5 gives 0.25 cover. As d
                // bottoms out at -r, the middle is fully clear only when the corner radius is at
                // least the band.
                float depth = platform::Clamp01(-d / band);
                Put(image, x, y, c, outside * (1.0f - depth) * (1.0f - depth));
            }
        return image;
    });
}

SpritePtr CardFaces::Circle(const std::string& name, uint32_t fill) {
    return platform::Sprite::Make(
        name,
        [=](int w, int h) {
            Image image(w, h);
            float r = std::min(w, h) * 0.5f;
            Color c = Color::Rgb(fill);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    float dx = x + 0.5f - w * 0.5f, dy = y + 0.5f - h * 0.5f;
                    // Coverage falls from 1 to 0 over the last pixel inside the radius, so the
                    // disc stays within its image.
                    Put(image, x, y, c, platform::Clamp01(r - std::sqrt(dx * dx + dy * dy)));
                }
            return image;
        },
        1.0f);
}

std::string CardFaces::PlainLabel(int cardId) {
    // Ranks count from 1, so the empty entry 0 only keeps the index direct: rank 12 is "Q".
    static const char* const kRanks[14] = {"", "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
    // In suit number order: diamonds, hearts, clubs, spades.
    static const char* const kSuits[4] = {"\u2666", "\u2665", "\u2663", "\u2660"};
    if (!SolitaireEngine::IsCardId(cardId)) return "";
    return std::string(kRanks[SolitaireEngine::RankOfCardId(cardId)]) + kSuits[SolitaireEngine::SuitOfCardId(cardId)];
}

Color CardFaces::PlainColor(int cardId) {
    return SolitaireEngine::SuitOfCardId(cardId) <= 1 ? Color::Rgb(0xc62828) : Color::Rgb(0x111111);
}

namespace {

SpritePtr FaceSprite(int cardId, board::art::FaceParts parts) {
    static SpritePtr plain = StableWidth("card/plain", CardFaces::Rounded("card/plain", 0xffffff, 0x9aa3ad, 0.07f),
                                         board::art::kCardAspect);
    const auto* art = Art();
    // The id test must precede the array access below, which has no bounds check of its own.
    if (!art || !SolitaireEngine::IsCardId(cardId)) return plain;
    Cache& cache = Shared();
    int faceSet = board::art::ArtChoice::FaceSet();
    if (faceSet != cache.faceSet) {
        cache.faces = {};
        cache.covered = {};
        cache.faceSet = faceSet;
    }
    bool whole = parts == board::art::FaceParts::Whole;
    // A reference into the cache, so the assignment below also stores the new sprite.
    SpritePtr& face = whole ? cache.faces[cardId] : cache.covered[cardId];
    if (!face) {
        std::string name = std::string(whole ? "card/face/" : "card/covered/") + std::to_string(faceSet) + "/" +
                           std::to_string(cardId);
        face = StableWidth(name,
                           platform::Sprite::Make(
                               name,
                               [faceSet, cardId, parts](int w, int h) {
                                   // The set number was captured by value, so a sprite made for
                                   // one set keeps painting that set after the choice changes.
                                   return board::art::PaintCardFace(board::art::ImageSettings::Instance(), faceSet,
                                                                    cardId, w, h, parts);
                               },
                               board::art::kCardAspect),
                           board::art::kCardAspect);
    }
    return face;
}

} // namespace

SpritePtr CardFaces::Face(int cardId) { return FaceSprite(cardId, board::art::FaceParts::Whole); }
SpritePtr CardFaces::CoveredFace(int cardId) { return FaceSprite(cardId, board::art::FaceParts::IndexOnly); }

SpritePtr CardFaces::Shadow() {
    static SpritePtr shadow = platform::Sprite::Make("card/shadow",
                                                     [](int w, int h) { return board::art::PaintCardShadow(w, h); });
    return shadow;
}

SpritePtr CardFaces::LiftedShadow() {
    static SpritePtr shadow = platform::Sprite::Make("card/shadow/lifted", [](int w, int h) {
        return board::art::PaintCardShadow(w, h, board::art::kLiftedShadow);
    });
    return shadow;
}

SpritePtr CardFaces::Back() {
    static SpritePtr plain = StableWidth("card/plain-back", Rounded("card/plain-back", 0x2f5fa8, 0xf4f4f4, 0.07f),
                                         board::art::kCardAspect);
    const auto* art = Art();
    if (!art) return plain;
    Cache& cache = Shared();
    int index = board::art::ArtChoice::CardBack();
    // The index is compared on each call, so a new choice of back takes effect even without
    // Refresh.
    if (cache.back && cache.backIndex == index) return cache.back;
    cache.back = StableWidth("card/back/" + std::to_string(index),
                             board::art::ChosenPicture(art->cardbackHiResolurion, index), board::art::kCardAspect);
    cache.backIndex = index;
    // Storing the plain back when the chosen picture is missing lets later calls hit the cache
    // instead of looking it up again.
    if (!cache.back) cache.back = plain;
    return cache.back;
}

// Not cached here, so each call follows the current background choice; callers must handle null.
SpritePtr CardFaces::Table(bool portrait) {
    const auto* art = Art();
    if (!art) return nullptr;
    return board::art::ChosenPicture(portrait ? art->backgroundPortrait : art->background,
                                     board::art::ArtChoice::Background());
}

SpritePtr CardFaces::Digit(int index) {
    const auto* art = Art();
    if (!art || index < 0 || index >= static_cast<int>(art->scoreNumbers.size())) return nullptr;
    return art->scoreNumbers[index];
}

} // namespace board
