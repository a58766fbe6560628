#pragma once

#include "platform/scene.h"
#include "platform/sprite.h"

namespace ui {

// An animated on/off switch: a background that shows on or off and a knob that slides between the two ends.
class SwitchScript : public platform::Behaviour {
public:
    static constexpr float SPEED = 5.0f; // positions per second: a full slide takes 0.2 s

    platform::Image2D* buttonBackImage = nullptr;
    platform::Node* switcherRT = nullptr; // the knob
    platform::SpritePtr backOnSprite, backOffSprite;
    float switchOnPosition = 0.0f;                  // the knob's distance from the centre at either end
    float currentNormalizeAnimationPosition = 0.0f; // 0 off .. 1 on
    bool isAnimate = false;
    bool isSwitchOn = false;

    // Takes the knob's laid-out distance from the centre as the distance of both ends.
    void Awake() override;
    // Shows a state at once, without sliding.
    void Init(bool on);
    // Slides toward a state; nothing when it is already the state the switch heads for.
    void SwitchTo(bool on);
    void Update(float dt) override;

    // True when the knob sits on the on side of the centre (what the player sees).
    bool KnobOn() const;

private:
    void PlaceKnob();
    bool measured_ = false;
};

// The pictures of a switch background (a rounded track, green when on, grey when off) and of its knob.
platform::SpritePtr SwitchBackOnSprite();
platform::SpritePtr SwitchBackOffSprite();
platform::SpritePtr SwitchKnobSprite();

} // namespace ui
