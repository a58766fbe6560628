/*
 * Builds the nodes of a card's face and redraws them for a suit, a rank and the chosen face set.
 * BuildCardFace creates the parts once and hands their pointers to a CardImage. Start then asks
 * ownCard for the card, and SetCard picks the set, has DescribeFace work out what to show, places
 * the parts through ApplyLayout and switches them on or off. Positions are kept as anchors in
 * fractions of the face, while insets and font sizes are absolute and are worked out again on a
 * draw. The groups in cardJQKs must keep the order of the record's face sets, because one index
 * serves both.
 */
#include "board/art/card_image.h"

#include "board/art/card_face.h"
#include "platform/log.h"

namespace board::art {

using platform::Color;
using platform::Image2D;
using platform::Node;
using platform::Text;
using platform::Vec2;

namespace {

// Cap height of the rank font over its em size, to turn a box height into a font size.
constexpr float kCapHeight = 0.73f;

// Parts of the template are optional, so a null image is skipped.
void SetActive(Image2D* image, bool on) {
    if (image) image->node().SetActive(on);
}

// Stretches the node over its parent less the insets (scene units).
void SetInsets(Node& node, float left, float right, float top, float bottom) {
    // The size shrinks by both insets and the centre moves by half their difference. With left 10
    // and right 30 the node is 40 narrower and sits 10 to the left, which leaves exactly those
    // gaps. Vertically the sign is swapped because scene y runs upwards.
    node.rect.anchorMin = {0, 0};
    node.rect.anchorMax = {1, 1};
    node.rect.pivot = {0.5f, 0.5f};
    node.rect.sizeDelta = {-(left + right), -(top + bottom)};
    node.rect.anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
}

// A face that has no size yet counts as the design size, so scales come out as 1 and fonts do not
// collapse to zero.
Vec2 FaceSize(const Node& face) {
    Vec2 size = face.Size();
    return {size.x > 0 ? size.x : kFaceWidth, size.y > 0 ? size.y : kFaceHeight};
}

} // namespace

// Face boxes measure y down from the top, anchors up from the bottom, so the box's bottom edge
// gives the lower anchor. On a 280 high face, a box with y 28 and height 56 spans anchors 0.7 to
// 0.9.
void AnchorToFaceBox(Node& node, platform::raster::Box box) {
    node.rect.anchorMin = {box.x / kFaceWidth, 1.0f - box.Bottom() / kFaceHeight};
    node.rect.anchorMax = {box.Right() / kFaceWidth, 1.0f - box.y / kFaceHeight};
    node.rect.pivot = {0.5f, 0.5f};
    node.rect.sizeDelta = {0, 0};
    node.rect.anchoredPosition = {0, 0};
}

// Cards count ranks from 1 and SetCard from 0. A pile root's -1 becomes -2, which SetCard ignores.
void CardImage::Start() {
    if (prevCardItem || !ownCard) return;
    auto [suit, rank] = ownCard();
    SetCard(suit, rank - 1);
}

void CardImage::ApplyLayout(const FaceLayout& layout, bool pipLayout) {
    // The area around the big suit is moved, not the picture itself, whose own rect holds the
    // insets set by SetCard.
    if (suitMain && suitMain->node().parent())
        AnchorToFaceBox(*suitMain->node().parent(), pipLayout ? layout.pips : layout.center);
    // Anchors follow a resized face but a font size does not, so it is derived from the current
    // height. A rank box 73 units high on a face 280 high gives 73 / 0.73 = 100.
    float fontSize = FaceSize(node()).y * layout.rank.h / kFaceHeight / kCapHeight;
    if (iconSuit) AnchorToFaceBox(iconSuit->node(), layout.suit);
    if (suitName) AnchorToFaceBox(suitName->node(), layout.rank);
    if (numberRank) {
        AnchorToFaceBox(numberRank->node(), layout.rank);
        numberRank->fontSize = fontSize;
    }
    if (iconSuitBottom) AnchorToFaceBox(iconSuitBottom->node(), TurnedBox(layout.LowSuit()));
    if (suitNameBottom) AnchorToFaceBox(suitNameBottom->node(), TurnedBox(layout.LowRank()));
    if (numberRankBottom) {
        AnchorToFaceBox(numberRankBottom->node(), TurnedBox(layout.LowRank()));
        numberRankBottom->fontSize = FaceSize(node()).y * layout.LowRank().h / kFaceHeight / kCapHeight;
    }
    for (platform::Node* n :
         {iconSuitBottom ? &iconSuitBottom->node() : nullptr, suitNameBottom ? &suitNameBottom->node() : nullptr,
          numberRankBottom ? &numberRankBottom->node() : nullptr})
        if (n) n->rect.rotation = 180.0f;
}

// The checks come before the first change, so a negative rank, a record without sets or a card
// DescribeFace rejects leaves the previous face standing.
void CardImage::SetCard(int suit, int r) {
    if (r < 0) return;
    const ImageSettings& s = Settings();
    int index = ArtChoice::FaceSet();
    const CardFaceGroup* g = ChosenFaceSet(s, index);
    if (!g) return;
    // ChosenFaceSet may have fallen back to the first set, so the index is taken again from the
    // set it returned. A stored 7 in a record of three sets becomes 0, which keeps cardJQKs in
    // step with the layout and art in use.
    index = static_cast<int>(g - s.cardFaceGroups.data());
    auto face = DescribeFace(*g, suit, r);
    if (!face) return;

    // The last draw may have used another set, so the figures of every group are hidden, not just
    // those of the current one.
    for (auto& group : cardJQKs)
        for (Node* object : group.cardsObject)
            if (object) object->SetActive(false);
    if (suitMain) SetInsets(suitMain->node(), 0, 0, 0, 0);

    ApplyLayout(g->layout, face->pipLayout);
    if (blankCard) blankCard->sprite = face->blankCard;
    // An earlier court card may have switched the big suit off.
    SetActive(suitMain, true);
    if (iconSuit) iconSuit->sprite = face->suitPicture;
    if (iconSuitBottom) iconSuitBottom->sprite = face->suitPicture;
    SetActive(iconSuitBottom, face->bottomIndex);
    if (suitMain) {
        suitMain->sprite = face->mainPicture;
        // Pips fill their area as painted; a big suit keeps its own shape.
        suitMain->preserveAspect = !face->pipLayout;
    }

    if (face->courtIndex >= 0) {
        // Stays null when the face has no group for this set, the group is too short or the slot
        // is empty.
        Node* object = nullptr;
        if (index < static_cast<int>(cardJQKs.size()) &&
            face->courtIndex < static_cast<int>(cardJQKs[index].cardsObject.size()))
            object = cardJQKs[index].cardsObject[face->courtIndex];
        // Without an object for it, the card keeps its big suit rather than showing an empty middle.
        if (object) {
            object->SetActive(true);
            SetActive(suitMain, false);
            if (Image2D* art = object->Get<Image2D>()) {
                const auto& shared = g->courtArt;
                // The suit's own figure wins over the set's shared one; with neither, the sprite
                // is cleared.
                art->sprite = face->courtPicture                                   ? face->courtPicture
                              : face->courtIndex < static_cast<int>(shared.size()) ? shared[face->courtIndex]
                                                                                   : nullptr;
            }
            // A tint replaces the colour VisibleJQK last gave this figure; without one that colour
            // stays.
            if (face->tintCourt)
                if (Image2D* art = object->Get<Image2D>()) art->color = face->courtColor;
        } else {
            platform::Log::Warning("No court art for rank index " + std::to_string(r) + " in face set " +
                                   std::to_string(index));
        }
    }

    if (suitMain) {
        // Insets come in face units and are scaled to the face's present size: on a face 100 wide,
        // an inset of 20 becomes 10.
        Vec2 size = FaceSize(node());
        float sx = size.x / kFaceWidth, sy = size.y / kFaceHeight;
        SetInsets(suitMain->node(), face->insetLeft * sx, face->insetRight * sx, face->insetTop * sy,
                  face->insetBottom * sy);
    }

    if (face->showRankPicture) {
        for (Image2D* picture : {suitName, suitNameBottom})
            if (picture) {
                // White clears an earlier tint, so the picture shows in its own colours.
                picture->color = Color{1, 1, 1, 1};
                picture->sprite = face->rankPicture;
            }
        SetActive(suitName, true);
        SetActive(suitNameBottom, face->bottomIndex);
        if (numberRank) numberRank->node().SetActive(false);
        if (numberRankBottom) numberRankBottom->node().SetActive(false);
        return;
    }
    for (Text* text : {numberRank, numberRankBottom})
        if (text) {
            // namesSuit takes precedence; the face's own text serves only ranks beyond the end of
            // that list.
            text->text = r < static_cast<int>(namesSuit.size()) ? namesSuit[r] : face->rankText;
            text->bold = g->font.find("Bold") != std::string::npos;
            text->color = face->rankColor;
        }
    if (numberRank) numberRank->node().SetActive(true);
    if (numberRankBottom) numberRankBottom->node().SetActive(face->bottomIndex);
    SetActive(suitName, false);
    SetActive(suitNameBottom, false);
}

// Hidden figures are coloured too, so one shown later already has the current dimming.
void CardImage::VisibleJQK(Color colour) {
    for (auto& group : cardJQKs)
        for (Node* object : group.cardsObject)
            if (object)
                if (Image2D* art = object->Get<Image2D>()) art->color = colour;
}

CardImage& BuildCardFace(Node& face, const ImageSettings& settings) {
    // The face object's own picture only takes the touches; the blank face is its first child, which is
    // the picture the dimming of covered cards tints.
    Image2D& touchArea = face.image() ? *face.image() : face.Add<Image2D>();
    touchArea.sprite = nullptr;
    touchArea.color = Color{1, 1, 1, 0};
    Node& blankNode = face.AddChild("Blank");
    // First among the children, the blank lies behind the other parts.
    blankNode.SetAsFirstSibling();
    SetInsets(blankNode, 0, 0, 0, 0);
    Image2D* blank = &blankNode.Add<Image2D>();
    blank->raycastTarget = false;
    // Parts made here let touches through to the face object.
    auto picture = [](Node& node) -> Image2D& {
        Image2D& image = node.Add<Image2D>();
        image.raycastTarget = false;
        image.preserveAspect = true;
        return image;
    };
    // One group per set, even for a set without court art, so that positions match the record.
    std::vector<CardJQK> groups;
    static const char* courtNames[] = {"Jack", "Queen", "King"};
    for (const auto& g : settings.cardFaceGroups) {
        Node& holder = face.AddChild("JQK " + g.nameGroup);
        AnchorToFaceBox(holder, g.layout.court);
        CardJQK group{g.nameGroup, {}};
        for (int i = 0; i < 3; ++i) {
            // The order must match courtIndex: 0 Jack, 1 Queen, 2 King.
            Node& object = holder.AddChild(courtNames[i]);
            SetInsets(object, 0, 0, 0, 0);
            picture(object).sprite = i < static_cast<int>(g.courtArt.size()) ? g.courtArt[i] : nullptr;
            object.SetActive(false);
            group.cardsObject.push_back(&object);
        }
        groups.push_back(std::move(group));
    }
    FaceLayout layout = settings.cardFaceGroups.empty() ? FaceLayout{} : settings.cardFaceGroups.front().layout;
    Node& area = face.AddChild("SuitArea");
    AnchorToFaceBox(area, layout.center);
    Node& main = area.AddChild("SuitMain");
    SetInsets(main, 0, 0, 0, 0);
    Node& icon = face.AddChild("IconSuit");
    Node& rankText = face.AddChild("NumberRank");
    Node& rankPicture = face.AddChild("SuitName");
    Node& iconBottom = face.AddChild("IconSuitBottom");
    Node& rankTextBottom = face.AddChild("NumberRankBottom");
    Node& rankPictureBottom = face.AddChild("SuitNameBottom");

    CardImage& renderer = face.Add<CardImage>();
    renderer.blankCard = blank;
    renderer.suitMain = &picture(main);
    renderer.iconSuit = &picture(icon);
    renderer.suitName = &picture(rankPicture);
    renderer.numberRank = &rankText.Add<Text>();
    renderer.numberRank->bold = true;
    renderer.numberRank->align = platform::TextAlign::Center;
    renderer.numberRank->valign = platform::TextVAlign::Middle;
    renderer.iconSuitBottom = &picture(iconBottom);
    renderer.suitNameBottom = &picture(rankPictureBottom);
    renderer.numberRankBottom = &rankTextBottom.Add<Text>();
    renderer.numberRankBottom->bold = true;
    renderer.numberRankBottom->align = platform::TextAlign::Center;
    renderer.numberRankBottom->valign = platform::TextVAlign::Middle;
    iconBottom.SetActive(false);
    rankTextBottom.SetActive(false);
    rankPictureBottom.SetActive(false);
    renderer.cardJQKs = std::move(groups);
    // Only the address is kept, so the record must outlive the renderer.
    renderer.settings = &settings;
    rankPicture.SetActive(false);
    // Lay the parts out for the first set now, so a face shows sensibly even before its first draw.
    AnchorToFaceBox(icon, layout.suit);
    AnchorToFaceBox(rankPicture, layout.rank);
    AnchorToFaceBox(rankText, layout.rank);
    renderer.numberRank->fontSize = FaceSize(face).y * layout.rank.h / kFaceHeight / kCapHeight;
    return renderer;
}

} // namespace board::art
