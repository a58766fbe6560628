#pragma once

#include "platform/scene.h"

#include <functional>
#include <string>

namespace ui {

// Small builders the HUD and the window templates share.
namespace kit {

// Fills the parent's rectangle.
void Stretch(platform::Node& node);
// A fixed-size rectangle at an anchor point of the parent (anchor and pivot alike).
void Place(platform::Node& node, platform::Vec2 anchor, platform::Vec2 position, platform::Vec2 size);

platform::Node& AddText(platform::Node& parent, const std::string& name, const std::string& text, float fontSize,
                        platform::Color color = {1, 1, 1, 1}, bool bold = false);
// A rounded panel with a soft shadow and a gentle vertical gradient.
platform::SpritePtr PanelSprite(platform::Color top, platform::Color bottom, float cornerRadius);
// A round icon button face (a disc with a glyph drawn by `glyph`, in a 100 x 100 design box).
platform::SpritePtr CircleSprite(platform::Color color);
// A bold chevron (a "V" with round ends) pointing up or down, with a faint shadow under it; square.
platform::SpritePtr ChevronSprite(bool up, platform::Color color);

} // namespace kit

// A pressable control: tints while held, plays its SoundButton effect (when it has one) on the press and runs
// `onClick` when released over it.
class Button : public platform::Component, public platform::PointerHandler {
public:
    std::function<void()> onClick;
    platform::Color normal{1, 1, 1, 1};

    void OnPointerDown(platform::Vec2) override;
    void OnPointerUp(platform::Vec2) override;
    void OnPointerClick(platform::Vec2) override;
};

// The opacity of a text goes up and down between 0 and 1 by `speed` per second.
class BlinkTextEffect : public platform::Behaviour {
public:
    float speed = 1.0f;
    void Start() override;
    void Update(float dt) override;

private:
    float alpha_ = 1.0f;
    float direction_ = -1.0f;
};

// Shrinks a fixed-size node (never grows it) so that it fits inside its parent's rectangle with a margin
// round it: windows designed for a tall phone stay whole in a short landscape window. It looks again only
// when the parent's size changes.
class FitInParent : public platform::Behaviour {
public:
    float margin = 0.04f; // of the parent's width and height, kept free on each side
    void Start() override;
    void Update(float dt) override;

private:
    void Fit();
    platform::Vec2 fittedTo_{-1, -1};
};

// The image kind (BlinkEffect) is the board's, beside its cards.

} // namespace ui
