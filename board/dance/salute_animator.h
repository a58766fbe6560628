#pragma once

#include "platform/scene.h"

#include <vector>

namespace board {

// A burst of pictures that grows and fades over a card that lands on the removed pile.
class SaluteAnimator : public platform::Behaviour {
public:
    platform::Node* cardHolder = nullptr;
    std::vector<platform::Image2D*> animImage;
    std::vector<platform::Node*> animRT;
    float speed = 6.0f; // progress per second: grows for 1/speed s, fades for as long
    float time = 0.0f;
    float maxHorizontalOffset = 0.0f;
    float maxVerticalOffset = 0.0f;

    // Raises "Suit index is out of range" for a suit outside 0 to 3.
    void Show(int suit);
    void Update(float dt) override;
    bool IsShowing() const { return showing_; }

private:
    bool showing_ = false;
};

} // namespace board
