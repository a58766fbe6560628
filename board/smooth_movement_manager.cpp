/*
 * Glides nodes toward their goals with a damped spring, one step per frame. Move appends a flight
 * to a list; Update steps the follower, discards flights whose nodes are gone, steps the rest and
 * then runs the finishes of those that arrived. All flights share one smoothing time, so changing
 * it also affects cards already in the air. A discarded flight never runs its finish, whereas
 * ClearAllMoves runs every pending one.
 */
#include "board/smooth_movement_manager.h"

#include <algorithm>
#include <cmath>

namespace board {

using platform::Vec2;

Vec2 SmoothDamp(Vec2 current, Vec2 target, Vec2& velocity, float smoothTime, float dt) {
    // The clamp below divides by dt, so a zero step must leave here; velocity stays as it was.
    if (dt <= 0.0f) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    // The spring's natural frequency for this smoothing time; the exponential decay over the step is
    // approximated by its Pade-like polynomial, accurate well beyond the step sizes of a frame.
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // With smoothTime 0.1 and dt 0.02, omega is 20, x is 0.4 and decay is 1/1.4918, about 0.670. A
    // card starting from rest then keeps 1.4 * 0.670, about 94%, of its distance after the first
    // step.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec2 change = current - target;
    Vec2 temp = (velocity + change * omega) * dt;
    velocity = (velocity - temp * omega) * decay;
    Vec2 output = target + (change + temp) * decay;
    // Never pass the goal: if the step crossed it, stop on it.
    Vec2 toGoal = target - current;
    Vec2 past = output - target;
    // A positive dot product means the output lies beyond the target as seen from the start: going
    // from 0 to 10 and reaching 11 gives 10 * 1.
    if (toGoal.x * past.x + toGoal.y * past.y > 0.0f) {
        output = target;
        velocity = (output - target) / dt;
    }
    return output;
}

Vec2 SmoothMovementManager::GoalOf(const platform::Node& destination, Vec2 offset) {
    // Using the full world matrix applies the destination's own transform to the offset. Update
    // asks again every frame, so a flight follows a destination that moves.
    return destination.WorldMatrix().Apply(offset);
}

void SmoothMovementManager::Move(int id, platform::Node& selectedCard, platform::Node& destinationCard, Vec2 offset,
                                 std::function<void()> onFinish) {
    for (const MovingObj& entry : cardsOnMoving)
        if (entry.id == id) return;
    // An empty finish is replaced by one that does nothing, because calling an empty std::function
    // throws and the finishes are called unchecked.
    cardsOnMoving.push_back({.id = id,
                             .target = selectedCard.Ref(),
                             .destination = destinationCard.Ref(),
                             .velocity = {},
                             .offset = offset,
                             .onFinish = onFinish ? std::move(onFinish) : [] {}});
}

bool SmoothMovementManager::IsMoving(int id) const {
    return std::any_of(cardsOnMoving.begin(), cardsOnMoving.end(),
                       [id](const MovingObj& entry) { return entry.id == id; });
}

void SmoothMovementManager::SetSpeeds(const std::array<float, 9>& speeds) {
    // The order must match the table in SetMovingSpeed. New values take effect at the next
    // SetMovingSpeed call, since smoothTimeMove is a copy.
    speedDeal = speeds[0];
    speedDeck = speeds[1];
    speedMove = speeds[2];
    speedUndo = speeds[3];
    speedHint = speeds[4];
    speedAutoComplete = speeds[5];
    speedSolution1x = speeds[6];
    speedSolution2x = speeds[7];
    speedSolution3x = speeds[8];
}

void SmoothMovementManager::SetMovingSpeed(Speed speed) { SetMovingSpeed(static_cast<int>(speed)); }

void SmoothMovementManager::SetMovingSpeed(int speed) {
    currentSpeedType = static_cast<Speed>(speed);
    const float settings[9] = {speedDeal,         speedDeck,       speedMove,       speedUndo,      speedHint,
                               speedAutoComplete, speedSolution1x, speedSolution2x, speedSolution3x};
    // An index outside 0 to 8 keeps the smoothing time in use.
    if (speed >= 0 && speed < 9) smoothTimeMove = settings[speed];
}

void SmoothMovementManager::ClearAllMoves() {
    // A finish may start another flight; land what was pending when asked and keep anything new.
    std::vector<MovingObj> pending;
    pending.swap(cardsOnMoving);
    // No node is moved here; putting the card at its end position is left to its finish.
    for (MovingObj& entry : pending) entry.onFinish();
}

void SmoothMovementManager::Update(float dt) {
    if (auto follow = followTransform.lock())
        if (auto goal = followContTransform.lock())
            follow->SetWorldPosition(
                SmoothDamp(follow->WorldPosition(), goal->WorldPosition(), followVelocity, followSpeed, dt));

    // Walking backwards lets an erase shift only entries already visited. The second loop locks
    // its nodes without checking them and relies on this pass having removed the dead ones.
    for (size_t i = cardsOnMoving.size(); i-- > 0;) {
        const MovingObj& entry = cardsOnMoving[i];
        auto target = entry.target.lock();
        auto destination = entry.destination.lock();
        if (!target || !destination || target->IsDestroyed() || destination->IsDestroyed())
            cardsOnMoving.erase(cardsOnMoving.begin() + static_cast<long>(i));
    }

    // Arrived flights finish after the scan, so a finish that starts a new flight cannot disturb it.
    std::vector<std::function<void()>> finished;
    for (size_t i = cardsOnMoving.size(); i-- > 0;) {
        MovingObj& entry = cardsOnMoving[i];
        auto target = entry.target.lock();
        auto destination = entry.destination.lock();
        Vec2 goal = GoalOf(*destination, entry.offset);
        Vec2 next = SmoothDamp(target->WorldPosition(), goal, entry.velocity, smoothTimeMove, dt);
        if (Vec2::Distance(next, goal) < distMove) {
            target->SetWorldPosition(goal);
            // Because the scan runs backwards, flights that arrive in the same frame finish with
            // the latest started first.
            finished.push_back(std::move(entry.onFinish));
            cardsOnMoving.erase(cardsOnMoving.begin() + static_cast<long>(i));
        } else {
            target->SetWorldPosition(next);
        }
    }
    for (auto& finish : finished) finish();
}

} // namespace board
