/*
 * Builds card nodes with their pictures and behaviours, then gives them an identity.
 * MakeCardTemplate returns a function that assembles a blank card under a given parent;
 * BuildNewCardItem calls such a function through cardOrigin, runs initCard and, without card art,
 * adds a text label. Both cardOrigin and parentTransform must be set before building.
 */
#include "board/card_items_builder.h"

#include "board/card_faces.h"
#include "board/card_item.h"
#include "platform/error.h"

namespace board {

CardTemplate MakeCardTemplate(platform::Vec2 size, platform::Vec2 childOffset, platform::Vec2 childOffsetOpened) {
    // Size and offsets are captured by value, so the template can outlive this call.
    return [=](platform::Node& parent) -> CardItem& {
        platform::Node& card = parent.AddChild("Card");
        card.rect.sizeDelta = size;
        auto picture = [&](const char* name) -> platform::Node& {
            platform::Node& n = card.AddChild(name);
            n.rect.anchorMin = {0, 0};
            n.rect.anchorMax = {1, 1};
            n.rect.sizeDelta = {0, 0};
            n.Add<platform::Image2D>();
            return n;
        };
        // The shadow lies under the card's pictures, grown around the card and a little lower.
        platform::Node& shadow = picture("Shadow");
        // Matches the item's initial resting state. Update lays the shadow only when that state
        // changes, so without this call it would have no picture until the first lift.
        PlaceShadow(shadow, false);
        // The shadow reaches beyond the card, and presses there must not count as touches on it.
        shadow.image()->raycastTarget = false;
        platform::Node& back = picture("Back");
        platform::Node& face = picture("Face");
        CardItem& item = card.Add<CardItem>();
        item.backImage = &back;
        item.faceImage = &face;
        item.shadowImage = &shadow;
        item.offsetForAllChilds = childOffset;
        item.offsetForAllChildsOpened = childOffsetOpened;
        CardShakerAnim& shaker = card.Add<CardShakerAnim>();
        shaker.card = &item;
        return item;
    };
}

CardItem* CardItemsBuilder::BuildNewCardItem(int id, bool isOpen, int suit, int rank) {
    if (!cardOrigin) platform::Raise(card_messages::kNoTemplate);
    if (!parentTransform) platform::Raise(card_messages::kCantSetParent);
    CardItem& item = cardOrigin(*parentTransform);
    item.initCard(id, isOpen, suit, rank);
    // Without the card art, the plain face carries its rank and suit as text.
    if (!CardFaces::HasArt() && item.faceImage && !item.faceImage->FindDescendant("Label")) {
        // As a child of the face, the label is hidden with it and narrows with it during a turn.
        platform::Node& label = item.faceImage->AddChild("Label");
        label.rect.anchorMin = {0, 0};
        label.rect.anchorMax = {1, 1};
        label.rect.sizeDelta = {-12, -12};
        platform::Text& text = label.Add<platform::Text>();
        text.text = CardFaces::PlainLabel(id);
        text.color = CardFaces::PlainColor(id);
        // Follows the card's width: 100 units give a size of 34.
        text.fontSize = item.node().rect.sizeDelta.x * 0.34f;
        text.bold = true;
        text.align = platform::TextAlign::Left;
        text.valign = platform::TextVAlign::Top;
    }
    return &item;
}

} // namespace board
