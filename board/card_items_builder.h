#pragma once

#include "platform/math.h"
#include "platform/scene.h"

#include <functional>

namespace board {

class CardItem;

// Builds the node of one card (its pictures, the card object and its shaker) under a parent.
using CardTemplate = std::function<CardItem&(platform::Node& parent)>;

// The card template of this board: a card of the given size with a back and a face picture.
CardTemplate MakeCardTemplate(platform::Vec2 size, platform::Vec2 childOffset, platform::Vec2 childOffsetOpened);

// Makes new card objects from the template.
class CardItemsBuilder {
public:
    CardItemsBuilder(CardTemplate cardOrigin, platform::Node* parentTransform)
        : cardOrigin(std::move(cardOrigin)), parentTransform(parentTransform) {}

    CardTemplate cardOrigin;
    platform::Node* parentTransform = nullptr;

    CardItem* BuildNewCardItem(int id, bool isOpen, int suit, int rank);
};

} // namespace board
