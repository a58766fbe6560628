/*
 * Slides a switch's knob between two mirrored positions and paints the pictures it uses. Init sets
 * a state at once, while SwitchTo only changes the target and lets Update move a normalized
 * position toward it frame by frame. PlaceKnob turns that position into the knob's place, and the
 * background changes when the slide ends.
 */
#include "ui/switch_script.h"

#include "platform/raster/canvas.h"

#include <algorithm>
#include <cmath>

namespace ui {

void SwitchScript::Awake() {
    if (switcherRT && !measured_) {
        // The absolute value lets the template lay the knob out at either end. Measuring happens
        // once, because later the knob may be anywhere along its slide.
        switchOnPosition = std::abs(switcherRT->rect.anchoredPosition.x);
        measured_ = true;
    }
    currentNormalizeAnimationPosition = 0.0f;
    isAnimate = false;
    isSwitchOn = false;
}

void SwitchScript::Init(bool on) {
    // A switch wired after it was created measures its knob on first use.
    if (!measured_ && switcherRT) {
        switchOnPosition = std::abs(switcherRT->rect.anchoredPosition.x);
        measured_ = true;
    }
    isSwitchOn = on;
    isAnimate = false;
    if (buttonBackImage) buttonBackImage->sprite = on ? backOnSprite : backOffSprite;
    currentNormalizeAnimationPosition = on ? 1.0f : 0.0f;
    PlaceKnob();
}

void SwitchScript::SwitchTo(bool on) {
    // Compares with the target, not with the knob's place, so repeating a request during a slide
    // doesn't restart it.
    if (on == isSwitchOn) return;
    // Turned back while still sliding: the background shows where the knob came from until it arrives.
    if (isAnimate && buttonBackImage) buttonBackImage->sprite = on ? backOffSprite : backOnSprite;
    isSwitchOn = on;
    isAnimate = true;
}

void SwitchScript::Update(float dt) {
    if (!isAnimate) return;
    // At SPEED 5 and a frame of 0.016 s the position changes by 0.08. Turning back halfway
    // continues from the present position, so the knob doesn't jump.
    currentNormalizeAnimationPosition += (isSwitchOn ? SPEED : -SPEED) * dt;
    // The test is strict: landing on exactly 1 keeps the animation going for one more frame, which
    // then overshoots and is pulled back to 1.
    if (currentNormalizeAnimationPosition > 1.0f) {
        if (buttonBackImage) buttonBackImage->sprite = backOnSprite;
        currentNormalizeAnimationPosition = 1.0f;
        isAnimate = false;
    } else if (currentNormalizeAnimationPosition < 0.0f) {
        if (buttonBackImage) buttonBackImage->sprite = backOffSprite;
        currentNormalizeAnimationPosition = 0.0f;
        isAnimate = false;
    }
    PlaceKnob();
}

void SwitchScript::PlaceKnob() {
    if (!switcherRT) return;
    float t = std::clamp(currentNormalizeAnimationPosition, 0.0f, 1.0f);
    // Maps 0..1 onto the two ends: with a distance of 40, 0 gives -40, 0.5 gives the centre and
    // 0.75 gives 20.
    switcherRT->rect.anchoredPosition = {switchOnPosition * (2.0f * t - 1.0f), 0.0f};
}

// Reads the knob itself, so during a slide this can differ from isSwitchOn. A knob exactly at the
// centre counts as off.
bool SwitchScript::KnobOn() const { return switcherRT && switcherRT->rect.anchoredPosition.x > 0.0f; }

namespace {

using namespace platform;
using namespace platform::raster;

// The colours are captured by value, so the painter doesn't depend on this call's arguments still
// existing when it runs.
SpritePtr Track(Color top, Color bottom) {
    return Sprite::Make("ui/switch", [=](int w, int h) {
        Image image(w, h);
        raster::Canvas c(image);
        // Sizes follow the height: at 50 pixels the margin is 3, and small pictures still keep one
        // pixel so the outline isn't cut off.
        float m = std::max(1.0f, h * 0.06f);
        Box body{m, m, w - 2 * m, h - 2 * m};
        float r = body.h * 0.5f;
        c.Fill(Path().AddRoundedRect(body, r),
               Paint::Linear({0, body.y}, {0, body.y + body.h}, {{0, top}, {1, bottom}}));
        c.Stroke(Path().AddRoundedRect(body, r), {.width = std::max(1.0f, h * 0.04f)},
                 Paint::Solid(Color{0, 0, 0, 0.35f}));
        return image;
    });
}

} // namespace

SpritePtr SwitchBackOnSprite() {
    // Made on the first call and shared by the switches that ask for it later.
    static SpritePtr sprite = Track(Color::Rgb(0x5fd16f), Color::Rgb(0x2e9444));
    return sprite;
}

SpritePtr SwitchBackOffSprite() {
    static SpritePtr sprite = Track(Color::Rgb(0x7d8894), Color::Rgb(0x545e69));
    return sprite;
}

SpritePtr SwitchKnobSprite() {
    static SpritePtr sprite = Sprite::Make(
        "ui/knob",
        [](int w, int h) {
            Image image(w, h);
            raster::Canvas c(image);
            float s = static_cast<float>(std::min(w, h));
            Vec2 centre{w * 0.5f, h * 0.5f};
            c.FillShadow(Path().AddCircle(centre, s * 0.40f), Color{0, 0, 0, 0.45f}, s * 0.05f, {0, s * 0.03f});
            c.Fill(Path().AddCircle(centre, s * 0.40f),
                   Paint::Linear({0, centre.y - s * 0.4f}, {0, centre.y + s * 0.4f},
                                 {{0, Color::Rgb(0xffffff)}, {1, Color::Rgb(0xd9dee4)}}));
            return image;
        },
        1.0f);
    return sprite;
}

} // namespace ui
