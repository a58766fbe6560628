#pragma once

#include "platform/scene.h"
#include "platform/scoped_instance.h"

namespace board {

class CardItem;

namespace deck_messages {
inline constexpr const char* kDeckEmpty = "Can't shift deck forward. Deck is empty.";
inline constexpr const char* kNoCardForShift = "Can't find card for shift";
inline constexpr const char* kNotReady = "Can't turn deck. Decks aren't ready yet!";
} // namespace deck_messages

// The deck's two piles: the hidden pile, which is the stock, and an opened pile that only the deck shift
// commands fill.
class CardItemsDeck : public platform::Behaviour {
public:
    static inline CardItemsDeck* instance = nullptr;
    static constexpr float kOpenedFan = 50.0f; // how far the top opened cards fan out, scene units

    CardItemsDeck();
    ~CardItemsDeck() override;
    CardItemsDeck(const CardItemsDeck&) = delete;
    CardItemsDeck& operator=(const CardItemsDeck&) = delete;

    platform::Image2D* image = nullptr;
    platform::SpritePtr sprire_refresh;
    platform::SpritePtr sprire_lock;
    CardItem* deckHiddenContainer = nullptr;
    CardItem* deckOpenedContainer = nullptr;

    int ShiftDeck(bool forward);
    void TurnDeck(bool forward);
    void updateDeckOffsets(bool animated);
    void SetDeckImage(bool refresh);

private:
    platform::ScopedInstance<CardItemsDeck> instanceView_{instance, this};
};

} // namespace board
