/*
 * Works out what a card face shows and paints it, and also paints the card's shadow, the app icon
 * and the previews of face sets. A face takes two steps: a description is built from the chosen
 * face set, suit and rank without painting anything, then its pictures are laid over the blank
 * face in layout units scaled to pixels. Blank faces are shared between threads through a small
 * list guarded by a mutex, while the rest of a face is painted on the caller's own copy. Stored
 * choices that no longer fit the settings fall back to the first entry.
 */
#include "board/art/card_face.h"

#include "board/art/suits.h"
#include "platform/log.h"
#include "platform/raster/canvas.h"
#include "platform/raster/text.h"
#include "platform/world.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <tuple>

namespace board::art {

using platform::Color;
using platform::Image;
using platform::SpritePtr;
using namespace platform::raster;

// A function set in `portrait` takes precedence over the screen's own orientation.
bool ArtChoice::Portrait() {
    if (portrait) return portrait();
    return platform::Screen::Orientation() == platform::ScreenOrientation::Portrait;
}

namespace {

bool IsRed(int suit) { return suit == 0 || suit == 1; }

// Reads past the end give the fallback, so a face set may leave lists short or empty: a missing
// picture becomes null and a missing inset zero.
template <typename T> T At(const std::vector<T>& v, int i, T fallback = {}) {
    return i >= 0 && i < static_cast<int>(v.size()) ? v[i] : fallback;
}

} // namespace

// The rank here is an index, 0 for the Ace to 12 for the King, while cards carry 1 to 13, so
// PaintCardFace subtracts one. Values outside the ranges give nothing rather than a partial face.
std::optional<FaceState> DescribeFace(const CardFaceGroup& g, int suit, int r) {
    if (r < 0 || r > 12 || suit < 0 || suit > 3) return std::nullopt;
    FaceState f;
    f.blankCard = g.blankCard;
    f.suitPicture = At(g.suitLarge, suit);
    f.mainPicture = f.suitPicture;
    f.showSuitMain = true;
    f.bottomIndex = g.bottomIndex;
    bool listed = std::find(g.cardsRankHasIcon.begin(), g.cardsRankHasIcon.end(), r) != g.cardsRankHasIcon.end();
    // Court art exists for Jack, Queen and King only; a listed rank below the Jack has no object to show,
    // so it keeps its big suit instead of a blank middle.
    if (listed && r >= 10) {
        f.courtIndex = r - 10;
        // Three courts per suit in a row: the Queen of hearts is 1 * 3 + 1 = 4. If the list has no
        // such entry the picture stays null and PaintCardFace turns to the set's shared court art.
        f.courtPicture = At(g.courtBySuit, suit * 3 + f.courtIndex);
        f.showSuitMain = false;
        if (g.useIconColor) {
            f.tintCourt = true;
            f.courtColor = IsRed(suit) ? g.colorRed : g.colorBlack;
        }
    }
    // The pairs hold left and right in the first list, top and bottom in the second.
    platform::Vec2 lr = At(g.offsetSuitLarge, suit), tb = At(g.offsetTopBottomSuitLarge, suit);
    f.insetLeft = lr.x;
    f.insetRight = lr.y;
    f.insetBottom = tb.y;
    f.insetTop = tb.x;
    if (r < 10)
        if (SpritePtr pips = At(g.pips, suit * 10 + r)) {
            // The pip picture is made for its own area of the layout, so the insets meant for the
            // single large suit are cleared. Pictures lie ten to a suit: the seven of clubs is 2 *
            // 10 + 6 = 26. Without one, the large suit set above stays.
            f.mainPicture = pips;
            f.pipLayout = true;
            f.insetLeft = f.insetRight = f.insetTop = f.insetBottom = 0;
        }
    // With rank pictures the text and its colour are left unset, and the painter looks at the
    // picture flag first.
    if (g.useImageTextNumber) {
        f.showRankPicture = true;
        f.rankPicture = At(IsRed(suit) ? g.numbersRed : g.numbersBlack, r);
        return f;
    }
    static const char* names[] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
    f.showRankText = true;
    f.rankText = names[r];
    f.rankColor = IsRed(suit) ? g.colorRed : g.colorBlack;
    // Colours per suit replace the red and black pair only when the list has exactly four, which
    // also keeps the index within it.
    if (g.colorSuit.size() == 4) f.rankColor = g.colorSuit[suit];
    return f;
}

// The result points into the settings' own list, so it must not be kept across a change to that
// list. Null means there are no face sets at all; a bad index is logged and becomes 0.
const CardFaceGroup* ChosenFaceSet(const ImageSettings& settings, int index) {
    if (settings.cardFaceGroups.empty()) return nullptr;
    if (index < 0 || index >= static_cast<int>(settings.cardFaceGroups.size())) {
        platform::Log::Warning("Face set " + std::to_string(index) + " is not in the image settings; using 0");
        index = 0;
    }
    return &settings.cardFaceGroups[index];
}

SpritePtr ChosenPicture(const std::vector<SpritePtr>& pictures, int index) {
    if (pictures.empty()) return nullptr;
    if (index < 0 || index >= static_cast<int>(pictures.size())) {
        platform::Log::Warning("Picture " + std::to_string(index) + " is not in the image settings; using 0");
        index = 0;
    }
    return pictures[index];
}

SpritePtr SelectedCardBack(const ImageSettings& settings) {
    return ChosenPicture(settings.cardbackHiResolurion, ArtChoice::CardBack());
}

SpritePtr SelectedBackground(bool portrait, const ImageSettings& settings) {
    return ChosenPicture(portrait ? settings.backgroundPortrait : settings.background, ArtChoice::Background());
}

namespace {

// Any other name, "SansBold" included, gives the bold sans face.
platform::FontFace FaceOf(const std::string& font) {
    using platform::FontFace;
    if (font == "Sans") return FontFace::Sans;
    if (font == "Serif") return FontFace::Serif;
    if (font == "SerifBold") return FontFace::SerifBold;
    if (font == "Mono") return FontFace::Mono;
    return FontFace::SansBold;
}

Box Union(Box a, Box b) {
    float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.Right(), b.Right()) - x0, std::max(a.Bottom(), b.Bottom()) - y0};
}

// The blank face at a size, painted once for all the faces painted on it. A new window size paints a few
// dozen faces at once on several threads: the first to need a size paints it, the others wait for it, and
// each gets its own copy to paint on.
Image BlankFace(const SpritePtr& blank, int w, int h) {
    // The weak pointer lets a sprite be freed while its entry is still listed; a freed one locks
    // to null and so cannot match a living blank. The serial names the entry for removal, since
    // its position may change while another thread adds or drops entries.
    struct Entry {
        std::weak_ptr<const platform::Sprite> sprite;
        int w = 0, h = 0;
        uint64_t serial = 0;
        std::shared_future<Image> image;
    };
    // Faces are shown at two or three sizes at a time (a card at rest, lifted, turning); a few more are kept
    // for a size the window has just left.
    constexpr size_t kKept = 6;
    static std::mutex mutex;
    static std::deque<Entry> entries; // the newest last
    static uint64_t serials = 0;
    std::promise<Image> promise;
    std::shared_future<Image> image;
    uint64_t mine = 0; // the entry this call paints, if any
    {
        std::lock_guard lock(mutex);
        for (const Entry& entry : entries)
            if (entry.w == w && entry.h == h && entry.sprite.lock() == blank) image = entry.image;
        if (!image.valid()) {
            // The future is listed before the lock is released, so a second thread wanting this
            // size finds it and waits instead of painting the same face again.
            image = promise.get_future().share();
            mine = ++serials;
            entries.push_back({blank, w, h, mine, image});
            // Dropping the oldest entry does not disturb threads still waiting on it, as they hold
            // their own copy of the shared future.
            if (entries.size() > kKept) entries.pop_front();
        }
    }
    // Painting happens outside the lock, so threads that need another size, or one already
    // finished, are not held up by it.
    if (mine) {
        try {
            promise.set_value(blank->paint(w, h));
        } catch (...) {
            // Not kept: the next face asks the painter again (and gets its error to log).
            {
                // The entry goes before the exception is set. In the other order a new caller
                // could still find the failed entry and get the old error without a fresh attempt.
                std::lock_guard lock(mutex);
                std::erase_if(entries, [&](const Entry& entry) { return entry.serial == mine; });
            }
            promise.set_exception(std::current_exception());
        }
    }
    // Blocks until the painter is done, and rethrows its exception in the painting thread and the
    // waiting ones alike.
    return image.get();
}

// Paints a sprite into a box of the canvas (whole pixels, as the renderer would place it), tinted.
void Place(Canvas& canvas, const SpritePtr& sprite, Box box, Color tint = {1, 1, 1, 1}) {
    if (!sprite || !sprite->paint) return;
    // The edges are rounded, not the width, so boxes that share an edge still meet without a gap.
    // A box from 10.4 that is 5.2 wide ends at 15.6 and covers pixels 10 to 16, six of them, where
    // the rounded width would give five.
    int x0 = static_cast<int>(std::lround(box.x)), y0 = static_cast<int>(std::lround(box.y));
    int x1 = static_cast<int>(std::lround(box.Right())), y1 = static_cast<int>(std::lround(box.Bottom()));
    if (x1 <= x0 || y1 <= y0) return;
    Image picture = sprite->paint(x1 - x0, y1 - y0);
    // White leaves the picture as it is, so the pass over the pixels is skipped. Tint parts must
    // lie within 0 to 1, because a larger product would not fit the byte.
    if (tint != Color{1, 1, 1, 1}) {
        for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
            picture.rgba[i] = static_cast<uint8_t>(picture.rgba[i] * tint.r + 0.5f);
            picture.rgba[i + 1] = static_cast<uint8_t>(picture.rgba[i + 1] * tint.g + 0.5f);
            picture.rgba[i + 2] = static_cast<uint8_t>(picture.rgba[i + 2] * tint.b + 0.5f);
            picture.rgba[i + 3] = static_cast<uint8_t>(picture.rgba[i + 3] * tint.a + 0.5f);
        }
    }
    canvas.DrawImage(picture, x0, y0);
}

} // namespace

// The layers go on in a fixed order: blank face, court or main picture, then the index corners on
// top. An empty image comes back when there is no face set, the card id gives no suit or the size
// is not positive, so callers need to check for it, as PaintFaceSetIcon does.
Image PaintCardFace(const ImageSettings& settings, int faceSet, int cardId, int w, int h, FaceParts parts) {
    const CardFaceGroup* group = ChosenFaceSet(settings, faceSet);
    int suit = SuitOfCard(cardId), rank = RankOfCard(cardId);
    if (!group || suit < 0 || w <= 0 || h <= 0) return {};
    auto state = DescribeFace(*group, suit, rank - 1);
    if (!state) return {};
    // The blank face is the bottom layer at the full size: painted straight into the picture.
    Image image = state->blankCard && state->blankCard->paint ? BlankFace(state->blankCard, w, h) : Image(w, h);
    // A blank that comes back in another size is discarded, since the positions below are scaled
    // for w by h.
    if (image.width != w || image.height != h) image = Image(w, h);
    Canvas canvas(image);
    // Across and down scale separately, so a size with other proportions stretches the layout
    // rather than cutting it.
    float sx = w / kFaceWidth, sy = h / kFaceHeight;
    auto toPixels = [&](Box b) { return Box{b.x * sx, b.y * sy, b.w * sx, b.h * sy}; };
    const FaceLayout& layout = group->layout;
    if (parts == FaceParts::IndexOnly) {
        // Both middle pictures are switched off here in the description, and the index code below
        // runs unchanged.
        state->courtIndex = -1;
        state->showSuitMain = false;
    }
    if (state->courtIndex >= 0) {
        SpritePtr court = state->courtPicture ? state->courtPicture : At(group->courtArt, state->courtIndex);
        Place(canvas, court, toPixels(layout.court), state->tintCourt ? state->courtColor : Color{1, 1, 1, 1});
    }
    if (state->showSuitMain) {
        Box area = state->pipLayout ? layout.pips : layout.center;
        // Insets are in layout units and are taken off before scaling, so they shrink along with
        // the card.
        Box inset{area.x + state->insetLeft, area.y + state->insetTop, area.w - state->insetLeft - state->insetRight,
                  area.h - state->insetTop - state->insetBottom};
        Place(canvas, state->mainPicture, toPixels(inset));
    }
    // The index corner: drawn on its own, so the lower corner can take the same picture turned round.
    auto paintIndex = [&](Box rankBox, Box suitBox) {
        // One picture holds rank and suit together, so turning it moves both as a unit and keeps
        // their spacing.
        Box corner = Union(rankBox, suitBox);
        Image index(std::max(1, static_cast<int>(std::lround(corner.w * sx))),
                    std::max(1, static_cast<int>(std::lround(corner.h * sy))));
        Canvas indexCanvas(index);
        // The corner's origin is subtracted while still in layout units; the result is then scaled
        // to pixels of the small picture.
        auto local = [&](Box b) { return toPixels({b.x - corner.x, b.y - corner.y, b.w, b.h}); };
        Place(indexCanvas, state->suitPicture, local(suitBox));
        if (state->showRankPicture) {
            Place(indexCanvas, state->rankPicture, local(rankBox));
        } else if (state->showRankText) {
            // A "10" is narrowed a little rather than drawn smaller than the other ranks.
            DrawTextInBox(indexCanvas, state->rankText, local(rankBox), Paint::Solid(state->rankColor),
                          {.face = FaceOf(group->font), .minCondense = 0.8f});
        }
        return std::pair{index, corner};
    };
    auto [index, corner] = paintIndex(layout.rank, layout.suit);
    Box at = toPixels(corner);
    canvas.DrawImage(index, static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
    if (state->bottomIndex) {
        // Up to here index and corner hold the upper corner. A layout with its own lower index
        // paints them afresh; otherwise the upper picture is reused as it stands.
        if (layout.HasOwnLowIndex()) std::tie(index, corner) = paintIndex(layout.lowRank, layout.lowSuit);
        Image turned(index.width, index.height);
        // A half turn pixel by pixel: in a picture 10 wide and 20 high, (0, 0) goes to (9, 19).
        for (int y = 0; y < index.height; ++y)
            for (int x = 0; x < index.width; ++x)
                std::copy_n(index.At(x, y), 4, turned.At(index.width - 1 - x, index.height - 1 - y));
        Box low = toPixels(TurnedBox(corner));
        // The turned picture is placed by its right and bottom edges, as the upper one is by its
        // left and top, so rounding its size cannot shift it against the card's corner.
        canvas.DrawImage(turned, static_cast<int>(std::lround(low.Right())) - turned.width,
                         static_cast<int>(std::lround(low.Bottom())) - turned.height);
    }
    return image;
}

// Finds the card's place inside a shadow picture that has a margin round it. The box sits higher
// by the drop, which leaves more room below, where the shadow falls.
Box CardBoxInShadow(int w, int h, const ShadowLook& look) {
    // The picture is one card width plus a margin on both sides, and the margin is itself a share
    // of the card width. With a margin of 0.1, a picture 120 wide holds a card 100 wide and
    // margins of 10.
    float cardW = w / (1.0f + 2.0f * look.margin);
    float margin = cardW * look.margin, drop = cardW * look.drop;
    return {margin, margin - drop, cardW, h - 2.0f * margin};
}

// The shadow is drawn whole and then cut away where the card will lie, so a see-through or fading
// card does not show a dark patch beneath it.
Image PaintCardShadow(int w, int h, const ShadowLook& look) {
    Image image(std::max(w, 1), std::max(h, 1));
    Box card = CardBoxInShadow(image.width, image.height, look);
    float radius = card.w * 0.075f, drop = card.w * look.drop;
    Path outline = Path().AddRoundedRect(card, radius);
    Canvas canvas(image);
    canvas.FillShadow(outline, Color::Rgb(0x000000, look.opacity), card.w * look.blur, {0, drop});
    // Nothing of the shadow inside the card itself.
    std::vector<float> inside = Coverage(outline, image.width, image.height);
    // Coverage has one value per pixel and the picture four bytes, hence the index. A partly
    // covered edge pixel keeps the rest of its shadow: an alpha of 80 at half coverage becomes 40,
    // which keeps the cut smooth.
    for (size_t i = 0; i < inside.size(); ++i) {
        uint8_t& alpha = image.rgba[i * 4 + 3];
        alpha = static_cast<uint8_t>(std::lround(alpha * (1.0f - std::clamp(inside[i], 0.0f, 1.0f))));
    }
    return image;
}

// Measures are shares of the side length, so the picture looks alike at any size; sizes below 1
// give a single pixel.
Image PaintAppIcon(int size) {
    Image image(std::max(size, 1), std::max(size, 1));
    Canvas canvas(image);
    float s = static_cast<float>(image.width);
    Box tile{s * 0.03f, s * 0.03f, s * 0.94f, s * 0.94f};
    Path square = Path().AddRoundedRect(tile, s * 0.2f);
    canvas.FillShadow(square, Color::Rgb(0x000000, 0.35f), s * 0.02f, {0, s * 0.01f});
    canvas.Fill(square, Paint::Radial({s * 0.5f, s * 0.42f}, {s * 0.62f, s * 0.62f},
                                      {{0, Color::Rgb(0x2f9e5c)}, {1, Color::Rgb(0x0d4a2a)}}));
    // Three rows of cards, the apex an Ace of spades: the game at a glance.
    float cardW = s * 0.22f, cardH = cardW * 1.4f, radius = cardW * 0.12f;
    // Draws one card centred on cx, shadow first. Cards are drawn in call order, so later ones lie
    // over earlier ones.
    auto card = [&](float cx, float top, bool ace, bool covered) {
        Box box{cx - cardW / 2, top, cardW, cardH};
        Path outline = Path().AddRoundedRect(box, radius);
        canvas.FillShadow(outline, Color::Rgb(0x000000, 0.4f), cardW * 0.06f, {0, cardW * 0.04f});
        canvas.Fill(outline, Paint::Linear({0, box.y}, {0, box.Bottom()},
                                           {{0, Color::Rgb(0xffffff)}, {1, Color::Rgb(0xeeece4)}}));
        canvas.Stroke(outline, {.width = std::max(0.6f, cardW * 0.03f)}, Paint::Solid(Color::Rgb(0xb9b6ac)));
        int suit = ace ? kSpades : kHearts;
        float pip = cardW * (ace ? 0.5f : 0.42f);
        Color color = ace ? Color::Rgb(0x1b1b1f) : Color::Rgb(0xc62828);
        // A covered card shows its pip in the band the row below leaves free.
        float pipTop = covered ? top + cardH * 0.07f : top + (cardH - pip) / 2;
        canvas.Fill(SuitPath(suit, {cx - pip / 2, pipTop, pip, pip}), Paint::Solid(color));
    };
    // A step slightly above the card width leaves a narrow gap between neighbours, while the
    // smaller row step makes the rows overlap.
    float step = cardW * 1.02f, rowStep = cardH * 0.52f, top = s * 0.14f;
    card(s * 0.5f, top, true, true);
    // The offsets are -0.5 and 0.5 steps here and -1, 0 and 1 in the row below, so both rows are
    // centred under the apex. They must follow it from top to bottom, or upper cards would cover
    // the lower ones.
    for (int i = 0; i < 2; ++i) card(s * 0.5f + (i - 0.5f) * step, top + rowStep, false, true);
    for (int i = 0; i < 3; ++i) card(s * 0.5f + (i - 1.0f) * step, top + 2 * rowStep, false, false);
    return image;
}

Image PaintFaceSetIcon(int faceSet, int w, int h) {
    Image image(w, h);
    const ImageSettings& settings = ImageSettings::Instance();
    Canvas canvas(image);
    // Ace of spades, King of hearts and Queen of diamonds, fanned from a point below the middle.
    const int cards[] = {3 * 13 + 1, 1 * 13 + 13, 0 * 13 + 12};
    float cardH = h * 0.78f, cardW = cardH * kFaceWidth / kFaceHeight;
    // The face is painted upright at whole pixels, at least one each way, and the loop below turns
    // it while copying.
    int cw = std::max(1, static_cast<int>(std::lround(cardW))), ch = std::max(1, static_cast<int>(std::lround(cardH)));
    for (int i = 0; i < 3; ++i) {
        Image face = PaintCardFace(settings, faceSet, cards[i], cw, ch);
        if (face.Empty()) continue;
        // The three cards turn by -14, 0 and 14 degrees and stand at 0.32, 0.5 and 0.68 of the
        // width. Later cards cover earlier ones, so the Queen ends up on top.
        float angle = (i - 1) * 14.0f;
        float cx = w * (0.32f + 0.18f * i), cy = h * 0.52f;
        // Rotated copy: sample the face through the inverse rotation (bilinear).
        float rad = angle * 3.14159265f / 180.0f, cs = std::cos(rad), sn = std::sin(rad);
        Path outline = Path().AddRoundedRect({-cardW / 2, -cardH / 2, cardW, cardH}, cardW * 0.075f);
        // The turned transform serves the shadow alone. It is reset before the copy, which works
        // out the rotation itself in plain picture coordinates.
        canvas.SetTransform(platform::Affine::Translate({cx, cy + h * 0.02f}) * platform::Affine::RotateDegrees(angle));
        canvas.FillShadow(outline, Color::Rgb(0x000000, 0.35f), h * 0.03f, {0, 0});
        canvas.SetTransform({});
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
                // Starts from the pixel's centre relative to the card's, turns it back by the
                // angle and moves the origin to the face's corner. The last 0.5 converts a
                // position to a pixel index: unturned, the card's centre on a face 41 wide gives
                // 20.5 - 0.5 = 20, the middle column.
                float u = cs * dx + sn * dy + cw / 2.0f - 0.5f, v = -sn * dx + cs * dy + ch / 2.0f - 0.5f;
                // Points up to a pixel outside the face still go on, because they can blend with
                // its outermost pixels and soften the slanted edge.
                if (u < -1 || v < -1 || u > cw || v > ch) continue;
                int u0 = static_cast<int>(std::floor(u)), v0 = static_cast<int>(std::floor(v));
                float fu = u - u0, fv = v - v0;
                float acc[4] = {0, 0, 0, 0};
                for (int k = 0; k < 4; ++k) {
                    // Bit 0 of k selects the column and bit 1 the row of the four neighbours. With
                    // fu = 0.25 the left column weighs 0.75 and the right 0.25.
                    int uu = u0 + (k & 1), vv = v0 + (k >> 1);
                    float wgt = ((k & 1) ? fu : 1 - fu) * ((k >> 1) ? fv : 1 - fv);
                    // A neighbour outside the face adds nothing, which counts it as transparent
                    // and lowers the alpha along the edge.
                    if (uu < 0 || vv < 0 || uu >= cw || vv >= ch) continue;
                    const uint8_t* p = face.At(uu, vv);
                    // Colours are weighted by their own alpha, so the hidden colour of transparent
                    // pixels does not bleed into the rounded corners.
                    float a = p[3] / 255.0f * wgt;
                    acc[0] += p[0] / 255.0f * a;
                    acc[1] += p[1] / 255.0f * a;
                    acc[2] += p[2] / 255.0f * a;
                    acc[3] += a;
                }
                if (acc[3] <= 0) continue;
                // Dividing by the summed alpha undoes that weighting and gives the plain colour
                // back; the alpha goes in separately as the strength of the blend. The check above
                // keeps the divisor from being zero.
                canvas.BlendPixel(x, y, {acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], 1.0f}, acc[3]);
            }
    }
    return image;
}

} // namespace board::art
