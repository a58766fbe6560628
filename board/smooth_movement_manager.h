#pragma once

#include "platform/math.h"
#include "platform/scene.h"
#include "session/movement_speed.h"

#include <array>
#include <functional>
#include <vector>

namespace board {

using session::Speed;

// One critically damped smoothing step toward `target` (the classic "smooth damp": a spring with damping
// ratio 1, integrated exactly for a constant goal over the step, then clamped so it never overshoots).
// `velocity` carries the state from one step to the next. smoothTime and dt in seconds.
platform::Vec2 SmoothDamp(platform::Vec2 current, platform::Vec2 target, platform::Vec2& velocity, float smoothTime,
                          float dt);

// Glides every card in flight toward its destination, snaps it in place when close and runs the move's
// finish. The board hands it every animated card move.
class SmoothMovementManager : public platform::Behaviour {
public:
    struct MovingObj {
        int id = 0;
        platform::NodeRef target;
        platform::NodeRef destination;
        platform::Vec2 velocity{};
        platform::Vec2 offset{}; // end point in the destination's local space
        std::function<void()> onFinish;
    };

    platform::NodeRef followContTransform;
    float smoothTimeMove = 10.0f; // seconds, the smoothing time in use
    float distMove = 5.0f;        // arrival distance, scene units
    Speed currentSpeedType = Speed::Deal;
    float speedDeal = 10.0f, speedDeck = 10.0f, speedMove = 10.0f, speedUndo = 10.0f, speedHint = 10.0f,
          speedAutoComplete = 10.0f, speedSolution1x = 10.0f, speedSolution2x = 10.0f, speedSolution3x = 10.0f;
    std::vector<MovingObj> cardsOnMoving;
    platform::NodeRef followTransform;
    float followSpeed = 0.05f; // seconds
    platform::Vec2 followVelocity{};

    // Starts a flight; a card already in flight keeps its first flight and this request (and its finish)
    // is dropped.
    void Move(int id, platform::Node& selectedCard, platform::Node& destinationCard, platform::Vec2 offset,
              std::function<void()> onFinish);
    void SetMovingSpeed(Speed speed);
    void SetMovingSpeed(int speed);
    // Lands every flight at once: each finish runs (it puts the card at its end position).
    void ClearAllMoves();
    // Forgets every flight without finishing it (the cards are about to be destroyed).
    void DropAllMoves() { cardsOnMoving.clear(); }
    bool isMoving() const { return !cardsOnMoving.empty(); }
    // True while the flight of card `id` runs.
    bool IsMoving(int id) const;
    void Follow(platform::Node* transform) { followTransform = transform ? transform->Ref() : platform::NodeRef{}; }
    void SetSpeeds(const std::array<float, 9>& speeds);

    void Update(float dt) override;

    // The world point `offset` of `destination`'s local space (its pivot plus the offset).
    static platform::Vec2 GoalOf(const platform::Node& destination, platform::Vec2 offset);
};

} // namespace board
