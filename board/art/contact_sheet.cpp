/*
 * Lays out art from the shared ImageSettings on a fresh canvas, asking for each item at the pixel
 * size it will be drawn at. The sheet derives its sizes from the card width, then moves a y cursor
 * down row by row and an x cursor along the mixed rows. The table preview goes the other way,
 * deriving the card size from the window. It draws from back to front, so later cards cover
 * earlier ones.
 */
#include "board/art/contact_sheet.h"

#include "board/art/card_face.h"
#include "platform/raster/canvas.h"

#include <algorithm>
#include <cmath>

namespace board::art {

using platform::Color;
using platform::Image;
using platform::SpritePtr;
using namespace platform::raster;

namespace {

// A missing sprite, one without a paint function or an empty size leaves its cell blank. Callers
// advance their own cursors, so the rest of the layout does not shift.
void Put(Canvas& canvas, const SpritePtr& sprite, int x, int y, int w, int h) {
    if (!sprite || !sprite->paint || w <= 0 || h <= 0) return;
    canvas.DrawImage(sprite->paint(w, h), x, y);
}

} // namespace

Image RenderContactSheet(int faceSet, int cardWidth) {
    const ImageSettings& s = ImageSettings::Instance();
    int cw = std::max(20, cardWidth);
    int ch = static_cast<int>(std::lround(cw * kFaceHeight / kFaceWidth));
    int gap = std::max(4, cw / 10);
    // Thirteen cards need twelve gaps between them and one at each side. With cw 100 the gap is 10
    // and the width 1440, so five tables across with six gaps are 276 x 172 each.
    int width = 13 * cw + 14 * gap;
    int tableW = (width - 6 * gap) / 5, tableH = tableW * 10 / 16;
    int portraitH = tableH * 2, portraitW = portraitH * 9 / 16;
    int iconSize = cw;
    // One term per row drawn below, in the same order. A row added or resized there must change
    // here too, or the last row runs off the sheet.
    int height = gap + 4 * (ch + gap) + (ch + gap) + (tableH + gap) + (portraitH + gap) + (iconSize + gap) + gap;
    Image sheet(width, height);
    Canvas canvas(sheet);
    canvas.Clear(Color::Rgb(0x30353A));
    int y = gap;
    for (int suit = 0; suit < 4; ++suit) {
        for (int rank = 1; rank <= 13; ++rank) {
            // Card numbers run from 1 to 52, thirteen to a suit: suit 2 with rank 5 is card 31.
            Image face = PaintCardFace(s, faceSet, suit * 13 + rank, cw, ch);
            canvas.DrawImage(face, gap + (rank - 1) * (cw + gap), y);
        }
        y += ch + gap;
    }
    for (size_t i = 0; i < s.cardbackHiResolurion.size(); ++i)
        Put(canvas, s.cardbackHiResolurion[i], gap + static_cast<int>(i) * (cw + gap), y, cw, ch);
    int x = gap + static_cast<int>(s.cardbackHiResolurion.size()) * (cw + gap) + gap;
    // The preview icons and the title share the rest of the backs' row.
    for (size_t i = 0; i < s.cardFacesIcon.size(); ++i) {
        Put(canvas, s.cardFacesIcon[i], x, y + (ch - iconSize) / 2, iconSize, iconSize);
        x += iconSize + gap;
    }
    // The title gets whatever width the icons left, and is skipped when they have reached the
    // right margin.
    if (x < width - gap) Put(canvas, s.title, x, y + ch / 4, width - gap - x, ch / 2);
    y += ch + gap;
    // The limit of five matches the division that gave tableW; a sixth table would fall outside
    // the sheet.
    for (size_t i = 0; i < s.background.size() && i < 5; ++i)
        Put(canvas, s.background[i], gap + static_cast<int>(i) * (tableW + gap), y, tableW, tableH);
    y += tableH + gap;
    for (size_t i = 0; i < s.backgroundPortrait.size(); ++i)
        Put(canvas, s.backgroundPortrait[i], gap + static_cast<int>(i) * (portraitW + gap), y, portraitW, portraitH);
    // Buttons beside the portrait tables.
    int bx = gap + static_cast<int>(s.backgroundPortrait.size()) * (portraitW + gap);
    // Buttons fill the space right of the portraits, at most a quarter of the portrait height
    // each, so four can stack before their gaps. The lower bound of 1 keeps the sizes positive
    // when little room is left.
    int buttonW = std::max(1, width - bx - gap), buttonH = std::max(1, std::min(portraitH / 4, buttonW / 3));
    for (size_t i = 0; i < s.buttonSkin.size(); ++i)
        Put(canvas, s.buttonSkin[i], bx, y + static_cast<int>(i) * (buttonH + gap), std::min(buttonW, buttonH * 4),
            buttonH);
    y += portraitH + gap;
    // Medals and digits share the last row, so x is reset once here and runs on from the medals
    // into the digits.
    x = gap;
    for (const auto& medal : s.medal) {
        Put(canvas, medal, x, y, iconSize, iconSize);
        x += iconSize + gap;
    }
    int digitW = iconSize * 7 / 10;
    for (const auto& digit : s.scoreNumbers) {
        Put(canvas, digit, x, y, digitW, iconSize);
        x += digitW + gap / 2;
    }
    return sheet;
}

Image RenderTablePreview(const TablePreview& choice, int w, int h) {
    const ImageSettings& s = ImageSettings::Instance();
    Image image(std::max(1, w), std::max(1, h));
    Canvas canvas(image);
    bool portrait = h > w;
    Put(canvas, ChosenPicture(portrait ? s.backgroundPortrait : s.background, choice.table), 0, 0, w, h);
    // Cards sized so the pyramid's base fits the width and its seven half-overlapping rows the height.
    float cw = std::min(w * (portrait ? 0.92f : 0.62f) / 7.35f, h * 0.62f / 4.0f * kFaceWidth / kFaceHeight);
    float ch = cw * kFaceHeight / kFaceWidth;
    // Pictures need whole pixels, but positions keep using the float sizes so that rounding errors
    // do not add up along a row.
    int icw = static_cast<int>(std::lround(cw)), ich = static_cast<int>(std::lround(ch));
    // A fixed shuffle (a plain linear congruential generator, so it is the same everywhere).
    int deck[52];
    for (int i = 0; i < 52; ++i) deck[i] = i + 1;
    uint32_t state = 20240601u;
    for (int i = 51; i > 0; --i) {
        // Unsigned arithmetic wraps, so the sequence is well defined. The shift below drops the
        // low bits, which repeat quickly in a generator of this kind. Changing the seed, the
        // constants or the shift changes the deal.
        state = state * 1664525u + 1013904223u;
        std::swap(deck[i], deck[(state >> 8) % static_cast<uint32_t>(i + 1)]);
    }
    auto drawCard = [&](const Image& picture, float x, float y) {
        Path outline = Path().AddRoundedRect({x, y, cw, ch}, cw * 0.075f);
        canvas.FillShadow(outline, Color::Rgb(0x000000, 0.35f), std::max(2.0f, cw * 0.06f),
                          {0, std::max(1.0f, cw * 0.025f)});
        canvas.DrawImage(picture, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    };
    float top = h * (portrait ? 0.2f : 0.1f);
    float gap = cw * 0.05f;
    int next = 0;
    for (int row = 0; row < 7; ++row) {
        float rowWidth = (row + 1) * cw + row * gap;
        for (int i = 0; i <= row; ++i) {
            // Each row is centred, so a card sits half a step to the side of the two it lies under
            // in the next row.
            float x = (w - rowWidth) * 0.5f + i * (cw + gap);
            drawCard(PaintCardFace(s, choice.faceSet, deck[next++], icw, ich), x, top + row * ch * 0.5f);
        }
    }
    // The pyramid ends at top + 4 * ch, so in portrait the piles start 0.4 of a card below it.
    float pileY = portrait ? top + 6 * ch * 0.5f + ch * 1.4f : top + 6 * ch * 0.5f + ch * 0.15f;
    float pileX = portrait ? w * 0.5f - cw - gap * 2 : w * 0.06f;
    if (!portrait) pileY = top;
    SpritePtr back = ChosenPicture(s.cardbackHiResolurion, choice.cardBack);
    if (back) {
        Image backPicture = back->paint(icw, ich);
        // Three copies, each shifted 3% of a card width up and to the left, suggest the thickness
        // of a pile.
        for (int k = 0; k < 3; ++k) drawCard(backPicture, pileX - k * cw * 0.03f, pileY - k * cw * 0.03f);
    }
    float wasteX = portrait ? w * 0.5f + gap * 2 : pileX;
    float wasteY = portrait ? pileY : pileY + ch * 1.25f;
    // The pyramid used deck entries 0 to 27, so next is 28 here and the waste shows the 29th card.
    drawCard(PaintCardFace(s, choice.faceSet, deck[next], icw, ich), wasteX, wasteY);
    return image;
}

} // namespace board::art
