/*
 * Holds the shared building blocks of the windows: layout helpers, painted sprites and small
 * behaviours. The sprite makers pass a painter that draws for whatever pixel size it is given, so
 * their shapes are fractions of that size. Button reacts to pointer events through the components
 * on its own node, while BlinkTextEffect and FitInParent do their work from Update.
 */
#include "ui/ui_kit.h"

#include "platform/raster/canvas.h"
#include "storage/sound_button.h"

#include <algorithm>

namespace ui {
namespace kit {

using namespace platform;
using namespace platform::raster;

// With the anchors on opposite corners, sizeDelta is what gets added to the parent's size, so zero
// makes the node match it and follow its changes.
void Stretch(Node& node) {
    node.rect.anchorMin = {0, 0};
    node.rect.anchorMax = {1, 1};
    node.rect.pivot = {0.5f, 0.5f};
    node.rect.anchoredPosition = {0, 0};
    node.rect.sizeDelta = {0, 0};
}

// Because the pivot equals the anchor, an anchor of {0.5, 0.5} centres the node, and a corner
// anchor pins the node's same corner, with `position` as the offset from there.
void Place(Node& node, Vec2 anchor, Vec2 position, Vec2 size) {
    node.rect.anchorMin = anchor;
    node.rect.anchorMax = anchor;
    node.rect.pivot = anchor;
    node.rect.anchoredPosition = position;
    node.rect.sizeDelta = size;
}

Node& AddText(Node& parent, const std::string& name, const std::string& text, float fontSize, Color color, bool bold) {
    Node& node = parent.AddChild(name);
    Text& label = node.Add<Text>();
    label.text = text;
    label.fontSize = fontSize;
    label.color = color;
    label.bold = bold;
    return node;
}

SpritePtr PanelSprite(Color top, Color bottom, float cornerRadius) {
    return Sprite::Make("ui/panel", [=](int w, int h) {
        Image image(w, h);
        raster::Canvas c(image);
        float margin = std::min(w, h) * 0.03f;
        Box body{margin, margin, w - 2 * margin, h - 2 * margin};
        // Limits the radius to half the shorter side: a body of 200 x 40 asked for 30 gets 20,
        // which makes round ends instead of overlapping corners.
        float r = std::min(cornerRadius, std::min(body.w, body.h) * 0.5f);
        c.FillShadow(Path().AddRoundedRect(body, r), Color{0, 0, 0, 0.45f}, margin * 0.8f, {0, margin * 0.35f});
        c.Fill(Path().AddRoundedRect(body, r),
               Paint::Linear({0, body.y}, {0, body.y + body.h}, {{0, top}, {1, bottom}}));
        c.Stroke(Path().AddRoundedRect(body, r), {.width = std::max(1.5f, margin * 0.15f)},
                 Paint::Solid(Color{1, 1, 1, 0.35f}));
        return image;
    });
}

SpritePtr CircleSprite(Color color) {
    return Sprite::Make(
        "ui/circle",
        [=](int w, int h) {
            Image image(w, h);
            raster::Canvas c(image);
            float s = std::min(w, h);
            Vec2 centre{w * 0.5f, h * 0.5f};
            c.FillShadow(Path().AddCircle(centre, s * 0.42f), Color{0, 0, 0, 0.4f}, s * 0.04f, {0, s * 0.02f});
            c.Fill(Path().AddCircle(centre, s * 0.42f),
                   Paint::Linear({0, centre.y - s * 0.42f}, {0, centre.y + s * 0.42f},
                                 {{0, Shade(color, 1.2f)}, {1, Shade(color, 0.8f)}}));
            c.Stroke(Path().AddCircle(centre, s * 0.42f), {.width = s * 0.02f}, Paint::Solid(Color{1, 1, 1, 0.5f}));
            return image;
        },
        1.0f);
}

SpritePtr ChevronSprite(bool up, Color color) {
    return Sprite::Make(
        up ? "ui/chevron-up" : "ui/chevron-down",
        [=](int w, int h) {
            Image image(w, h);
            raster::Canvas c(image);
            float s = std::min(w, h);
            Vec2 centre{w * 0.5f, h * 0.5f};
            // The arms span 60% of the box and rise (or fall) by half that, about the centre.
            float halfWidth = s * 0.3f, halfRise = s * 0.15f, sign = up ? 1.0f : -1.0f;
            // In a box of 100, pointing up, the arm ends lie at y 65 and the tip at y 35, since y
            // grows downward here.
            auto arms = [&](Vec2 shift) {
                return Path()
                    .MoveTo({centre.x - halfWidth + shift.x, centre.y + sign * halfRise + shift.y})
                    .LineTo({centre.x + shift.x, centre.y - sign * halfRise + shift.y})
                    .LineTo({centre.x + halfWidth + shift.x, centre.y + sign * halfRise + shift.y});
            };
            StrokeStyle style{.width = std::max(2.0f, s * 0.13f)};
            // The shadow goes first, 3% lower, so the coloured stroke covers all but its lower
            // edge.
            c.Stroke(arms({0, s * 0.03f}), style, Paint::Solid(Color{0, 0, 0, 0.35f}));
            c.Stroke(arms({0, 0}), style, Paint::Solid(color));
            return image;
        },
        1.0f);
}

} // namespace kit

void Button::OnPointerDown(platform::Vec2) {
    if (auto* image = node().Get<platform::Image2D>()) image->color = {0.75f, 0.75f, 0.75f, 1.0f};
    if (auto* sound = node().Get<storage::SoundButton>()) sound->OnPress();
}

void Button::OnPointerUp(platform::Vec2) {
    // Restores `normal`, not the colour found at the press, so a button with a tinted image must
    // have that tint in `normal` or lose it after the first press.
    if (auto* image = node().Get<platform::Image2D>()) image->color = normal;
}

void Button::OnPointerClick(platform::Vec2) {
    // Calling an empty std::function throws, so a button without an action has to be skipped here.
    if (onClick) onClick();
}

void BlinkTextEffect::Start() { alpha_ = 1.0f; }

void BlinkTextEffect::Update(float dt) {
    alpha_ += direction_ * speed * dt;
    // The direction is set by which end was passed, not flipped. If alpha_ falls to -0.006 and a
    // shorter frame brings it only to -0.002, it keeps rising instead of turning back down. The
    // overshoot stays in alpha_, and only the shown opacity is clamped.
    if (alpha_ >= 1.0f) direction_ = -1.0f;
    if (alpha_ <= 0.0f) direction_ = 1.0f;
    if (auto* text = node().Get<platform::Text>()) text->color.a = std::clamp(alpha_, 0.0f, 1.0f);
}

void FitInParent::Start() { Fit(); }

void FitInParent::Update(float) { Fit(); }

void FitInParent::Fit() {
    const platform::Node* parent = node().parent();
    if (!parent) return;
    platform::Rect room = parent->LocalRect();
    // fittedTo_ starts at -1 by -1, which no real parent size matches, so the first call gets past
    // this test. Later frames usually end here, which keeps the check in Update cheap.
    if (room.width == fittedTo_.x && room.height == fittedTo_.y) return;
    // Remembered before the size checks below, so the node's size and `margin` must be set before
    // the first fit: changing them alone doesn't bring a new one.
    fittedTo_ = {room.width, room.height};
    platform::Vec2 size = node().rect.sizeDelta;
    if (size.x <= 0 || size.y <= 0 || room.width <= 0 || room.height <= 0) return;
    float keep = 1.0f - 2.0f * margin;
    // A 1080 x 1600 window in a 1920 x 1080 parent with margin 0.04 keeps 92% of the room: the
    // width would allow 1.64, the height 993.6 / 1600 = 0.621, so the scale is 0.621. The 1.0
    // stops a small window from growing.
    float scale = std::min({1.0f, room.width * keep / size.x, room.height * keep / size.y});
    node().rect.scale = {scale, scale};
}

} // namespace ui
