#pragma once

#include "engine/board_view.h"
#include "platform/image.h"
#include "platform/math.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "session/i_command.h"

#include <vector>

namespace board {

class CardItem;

// Card touches into the board.
class ICardItemActions {
public:
    virtual ~ICardItemActions() = default;
    virtual void pressByCard(CardItem* targetCard) = 0;
    virtual void clickByCard(CardItem* clicked) = 0;
    virtual void startDragCard(CardItem* clicked) = 0;
    virtual void dragCard(platform::Vec2 position) = 0;
    virtual void endDragCard(CardItem* clicked) = 0;
};

enum class MoveEffectType : int { Center = 0, Left = 1, Right = 2 };

// Log and error texts of the card objects.
namespace card_messages {
inline constexpr const char* kRootHasNoBack = "Root card hasn't back image";
inline constexpr const char* kNoTemplate = "Can't create card instance from null";
inline constexpr const char* kCantSetParent = "Can't set new parent to card";
inline constexpr const char* kCardNamePrefix = "Card id: ";
} // namespace card_messages

// One card on screen, or the root of a pile (a root never shows a face). It knows its identity and face,
// where it lies in its pile, whether it is free, and animates its own turn-over, dimming and fly-off.
// The node holds two pictures, "Face" and "Back"; cards lying on this one are children after them.
class CardItem : public platform::Behaviour, public SolitaireEngine::IBoardCardItem {
public:
    // --- scene values ---
    bool isRootCard = false;   // a pile root (the board interface's isRoot())
    bool isFoundation = false; // on a root: the pile takes removed cards
    bool isDeck = false;       // on a root: a deck pile
    int debugZoneIndex = 0;
    platform::Node* faceImage = nullptr;
    platform::Node* backImage = nullptr;
    platform::Node* shadowImage = nullptr;     // the shadow under the card (a card lying on another casts none)
    platform::Vec2 offsetForAllChilds{};       // a child's place while this card is face down
    platform::Vec2 offsetForAllChildsOpened{}; // and while it is face up
    CardItem* blockCardA = nullptr;            // on a slot: the two slots of the next row that cover it
    CardItem* blockCardB = nullptr;
    bool isHighLight = false; // on a slot: dim the card on it while it is covered

    // --- state ---
    CardItem* parentCard = nullptr;
    CardItem* _childCard = nullptr;
    int cardId = 0; // Id()
    bool isOppened = false;
    int cardSuit = -1;   // Suit(): 0 Diamonds, 1 Hearts, 2 Clubs, 3 Spades
    int cardRank = -1;   // Rank(): 1 Ace ... 13 King
    bool hidden = false; // Hide(): set by the rules on a card they plan to move; it ignores presses
    bool Drop = false;   // being removed: it no longer lies on its slot
    float originScaleBackCard = 1.0f;
    bool turn = false;      // a turn-over is running
    bool turnOpen = false;  // the face state it ends in
    float speed = 8.0f;     // turn-over speed: a turn lasts 2 / speed seconds
    float time = 1.0f;      // turn-over phase, 1 down to -1
    float tintValue = 1.0f; // the brightness last given by VisibleCard

    // --- the board interface ---
    int Id() const override { return cardId; }
    int Rank() const override { return cardRank; }
    int Suit() const override { return cardSuit; }
    bool isRoot() const override { return isRootCard; }
    bool Hide() const override { return hidden; }
    void SetHide(bool hide) override { hidden = hide; }
    SolitaireEngine::IBoardCardItem* ChildCard() const override { return _childCard; }
    SolitaireEngine::IBoardCardItem* ParentCard() const override { return parentCard; }

    CardItem* childCard() const { return _childCard; }
    void setChildCard(CardItem* card) { _childCard = card; }
    platform::RectTransform& rect() { return node().rect; }

    void initCard(int id, bool isOpen, int suit, int rank);
    void openCard(bool isOpen);
    void openCardAnim(bool isOpen, float turnSpeed);
    bool CanClick() const;
    bool hasChildCard() const { return _childCard != nullptr; }
    CardItem* getChildestCard();
    std::vector<CardItem*> getChildCardsList() const;
    CardItem* getParentCard() const;
    CardItem* getRootCard();
    platform::Vec2 childOffset() const { return offsetForAllChilds; }
    platform::Vec2 childOffsetOpened() const { return offsetForAllChildsOpened; }
    void setChildOffset(platform::Vec2 v) { offsetForAllChilds = v; }
    void setChildOffsetOpened(platform::Vec2 v) { offsetForAllChildsOpened = v; }
    // The stage's move of this card to `best_place_id`, returning to its current parent on undo.
    ManagerUtils::CommandPtr GetMoveCommand(int best_place_id);
    // Starts the fly-off of a removed card.
    void MoveEffect(MoveEffectType type);
    void UpdateCardBack();
    void VisibleCard(bool visible);
    bool allowClick() const;
    void setAllowClick(bool allow);
    void enableHintEffect(bool on);
    void enableBlinkEffect(bool on);
    void attachListener(ICardItemActions* listener);
    bool isRed() const { return cardSuit == 0 || cardSuit == 1; }
    bool isBlack() const { return cardSuit == 2 || cardSuit == 3; }
    bool HasCoveringCard() const;
    // Sets the pictures' width for the turn-over phase v (0 to 1).
    void ScalePictures(float v);

    void Update(float dt) override;

private:
    platform::Routine FlyOff(MoveEffectType type);
    // Puts up the resting or the lifted shadow, each grown around the card by its own margin.
    void LayShadow(bool lifted);
    bool shadowLifted_ = false;
};

// Puts the resting or the lifted shadow picture on a card's shadow node, around the card and a little lower.
void PlaceShadow(platform::Node& shadow, bool lifted);

// Turns presses on a card into calls on the board.
class CardTouchHandler : public platform::Behaviour, public platform::PointerHandler {
public:
    bool draggable = true; // not used: cards are never dragged
    CardItem* targetCard = nullptr;
    ICardItemActions* view = nullptr;
    bool pressedIn = false;

    void OnPointerDown(platform::Vec2 position) override;
    void OnPointerUp(platform::Vec2 position) override;
};

// A short sideways shake of a card (a refused pair, a hint).
class CardShakerAnim : public platform::Behaviour {
public:
    platform::Vec2 originOffset{};
    CardItem* card = nullptr;
    bool shake = false;
    float time = 0.15f;   // seconds a shake lasts
    float speed = 50.0f;  // radians per second
    float amount = 20.0f; // scene units
    float timer = 0.0f;

    void Shake();
    void Update(float dt) override;
};

// An on/off visual effect.
class SimpleEffectAbstract : public platform::Behaviour {
public:
    virtual void start();
    virtual void stop();
};

// A glow that fades in and out while it runs.
class BlinkEffect : public SimpleEffectAbstract {
public:
    platform::Image2D* sprite = nullptr;
    platform::Color spriteColor{};
    float alpha = 0.0f;
    int fade_direction = 1;
    float speed_magic_number = 2.0f;

    void start() override;
    void Update(float dt) override;

private:
    void Step(float dt);
    bool taken_ = false;
};

class HightlightEffect : public SimpleEffectAbstract {};

} // namespace board
