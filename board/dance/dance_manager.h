#pragma once

#include "board/dance/dancer_data.h"
#include "platform/scene.h"

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace board {

// The rise of one dance card from the pile to its track.
struct DancerCard {
    bool isFlyingToStart = false;
    bool isFlyingInfinity = false; // never set
    platform::Vec2 fromStartPosition, toStartPosition;
    float totalTimeStartFlying = 0.0f;   // seconds
    float currentTimeStartFlying = 0.0f; // seconds

    void StartFlying(platform::Vec2 from, platform::Vec2 to, float seconds);
    // Advances the rise by dt seconds and returns the new position; raises "Flying mode is not activated."
    // when the card is not rising.
    platform::Vec2 NextStep(float dt);
};

// Plays a figure with the 52 dance cards: rise from the pile, laps on the tracks, fly-out.
class DanceManager : public platform::Behaviour {
public:
    static constexpr float autoStopTime = 20.0f;     // seconds of laps
    static constexpr float WAKE_UP_DECK_TIME = 2.0f; // seconds
    static constexpr float START_FLY_TIME = 0.6f;    // seconds
    static constexpr int kCards = 52;

    std::function<void()> callback;
    std::vector<platform::Node*> cardObj; // in card order: suit 0 Ace..King, suit 1 ...
    std::vector<platform::Image2D*> cardsImage;
    platform::Node* dancePlace = nullptr;
    platform::Vec2 cardSize{110, 154};
    // Paints the face of a card id (1 to 52); the scene sets it to the board's faces.
    std::function<platform::SpritePtr(int cardId)> faceOf;
    DancerData dancerData;
    bool isAnimate = false;
    float startDeckCurrentTime = 0.0f;
    bool isWakingDeck = false;
    float workAnimationTime = 0.0f;
    bool isCircleAnimate = false;
    std::array<DancerCard, kCards> danceCard{};
    bool inited = false;
    bool isOutsideFlying = false;
    std::vector<platform::Vec2> startOutsizeCardPos, finalOutsizeCardPos;
    int countCard = 0;

    // Makes the 52 dance cards under the dance area (hidden) unless they exist.
    void BuildCards();
    void Init(platform::Node& slot, DancerData figure);
    void Run(std::function<void()> onEnd);
    // Starts the fly-out now.
    void DanceStop();
    void DirectStop();
    void FixedUpdate(float dt) override;

    // The dance area's size in its own units.
    platform::Vec2 AreaSize() const;
    // A fly-out target for a card at `from`: outside the area, drawn as the celebration does.
    platform::Vec2 OutsideTarget(platform::Vec2 from);
    void DrawFlyOutTargets();
    // Seeds the fly-out draws (tests).
    void Seed(uint32_t seed) { random_.seed(seed); }

private:
    void RiseStep(float dt);
    void LapStep(float dt);
    void FlyOutStep();
    std::minstd_rand random_{std::random_device{}()};
};

namespace dance_messages {
inline constexpr const char* kNotFlying = "Flying mode is not activated.";
inline constexpr const char* kSuitOutOfRange = "Suit index is out of range";
} // namespace dance_messages

} // namespace board
