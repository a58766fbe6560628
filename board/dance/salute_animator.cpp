/*
 * Plays a short grow-then-fade burst over a list of nodes: Show resets the progress and switches
 * the nodes on, and Update advances it each frame until it switches them off again.
 */
#include "board/dance/salute_animator.h"

#include "board/dance/dance_manager.h"
#include "platform/error.h"

#include <algorithm>

namespace board {

void SaluteAnimator::Show(int suit) {
    if (suit < 0 || suit > 3) platform::Raise(dance_messages::kSuitOutOfRange);
    if (cardHolder) {
        platform::Vec2 size = cardHolder->Size();
        maxHorizontalOffset = size.x / 1.25f;
        maxVerticalOffset = size.y / 1.45f;
    }
    time = 0.0f;
    for (platform::Image2D* image : animImage) image->color.a = 1.0f;
    for (platform::Node* rt : animRT) {
        rt->rect.scale = {0.0f, 0.0f};
        rt->SetActive(true);
    }
    showing_ = true;
}

void SaluteAnimator::Update(float dt) {
    if (!showing_) return;
    // Progress has no unit: at speed 6 a step of 1/60 s adds 0.1, so the burst grows for about ten
    // such frames and fades for about ten more.
    time += dt * speed;
    if (time < 1.0f) {
        for (platform::Node* rt : animRT) rt->rect.scale = {time, time};
        return;
    }
    for (platform::Node* rt : animRT) rt->rect.scale = {1.0f, 1.0f};
    for (platform::Image2D* image : animImage) image->color.a = std::max(0.0f, 1.0f - (time - 1.0f));
    if (time > 2.0f) {
        for (platform::Node* rt : animRT) rt->SetActive(false);
        showing_ = false;
    }
}

} // namespace board
