/*
 * Shows queued messages one at a time on a bar that slides up from the bottom of the screen.
 * ShowMessage queues a message and starts the cycle if none is running; ShowNext fills and raises
 * the bar, Hide lowers it after the message's time, and CompleteHiding switches it off and calls
 * ShowNext again until the queue is empty. isShowing stays true through the whole cycle, slide-out
 * included, so two messages never overlap.
 */
#include "framework/uikit/orvik_toast.h"

#include "framework/uikit/ui_animation.h"
#include "platform/raster/canvas.h"
#include "platform/routine.h"
#include "platform/templates.h"
#include "platform/world.h"

#include <algorithm>

namespace framework {

using platform::Node;

namespace {

constexpr float kSlideSeconds = 0.35f;
// The bar is 150 high and centred on this point, so its top edge rests at -185, out of view.
constexpr float kHiddenOffset = -260.0f; // below the screen's bottom edge, scene units
// Clear of the bottom control bars: they are taller on a phone held upright.
constexpr float kShownYPortrait = 380.0f;
constexpr float kShownYLandscape = 220.0f;

platform::SpritePtr ToastSprite() {
    using namespace platform::raster;
    return platform::Sprite::Make("uikit/toast", [](int w, int h) {
        platform::Image image(w, h);
        Canvas c(image);
        // Half the shorter side gives fully round ends. The body is inset by 1 so that the 2 wide
        // outline, centred on its edge, stays inside the image.
        float r = std::min(w, h) * 0.5f;
        Box body{1, 1, w - 2.0f, h - 2.0f};
        c.Fill(Path().AddRoundedRect(body, r - 1), Paint::Solid(platform::Color{0.08f, 0.09f, 0.11f, 0.88f}));
        c.Stroke(Path().AddRoundedRect(body, r - 1), {.width = 2.0f}, Paint::Solid(platform::Color{1, 1, 1, 0.25f}));
        return image;
    });
}

} // namespace

void OrvikToast::Awake() {}

void OrvikToast::OnDestroy() { instanceView_.Release(); }

void OrvikToast::SetChildrenActive(bool active) {
    for (const auto& child : node().children()) child->SetActive(active);
}

void OrvikToast::ShowMessage(const std::string& msg, float time) {
    queue.push_back({msg, time});
    if (!isShowing) ShowNext();
}

void OrvikToast::ShowNext() {
    if (queue.empty()) return;
    // Copied, because pop_front destroys the element that front() refers to.
    AToast toast = queue.front();
    queue.pop_front();
    if (textContainer) textContainer->text = toast.msg;
    SetChildrenActive(true);
    SetShow(true);
    isShowing = true;
    // The values go in as parameters, not captures: the coroutine keeps its parameters, while the
    // lambda object is gone after this statement.
    platform::StartRoutine(this, [](OrvikToast* self, float seconds) -> platform::Routine {
        co_await platform::Wait(seconds);
        self->Hide();
    }(this, toast.time));
}

void OrvikToast::Hide() {
    SetShow(false);
    platform::StartRoutine(this, [](OrvikToast* self) -> platform::Routine {
        // Must outlast the 0.35 s slide, or the bar would vanish midway. A message of 2 s thus
        // holds back the next one for 3 s.
        co_await platform::Wait(1.0);
        self->CompleteHiding();
    }(this));
}

void OrvikToast::CompleteHiding() {
    SetChildrenActive(false);
    // Cleared before ShowNext, which returns early on an empty queue; the next ShowMessage then
    // starts a new cycle.
    isShowing = false;
    ShowNext();
}

void OrvikToast::SetShow(bool show) {
    show_ = show;
    Node* target = backgroundTransform ? backgroundTransform : nullptr;
    if (!target) return;
    // Removes a slide still in progress, so that two animations do not drive the same position.
    UIAnimation::DestroyAllAnimations(*target);
    UIAnimation& slide = UIAnimation::PositionY(
        *target,
        show ? (platform::Screen::Orientation() == platform::ScreenOrientation::Portrait ? kShownYPortrait
                                                                                         : kShownYLandscape)
             : kHiddenOffset,
        kSlideSeconds);
    slide.style = show ? UIAnimation::Style::EaseOut : UIAnimation::Style::EaseIn;
    slide.Play();
}

OrvikToast& OrvikToast::Create(Node& parent) { return Build(parent.AddChild(kTemplateName)); }

OrvikToast& OrvikToast::Build(Node& root) {
    // It covers the canvas it is put on (the start-up controller's overlay, scaled with the screen).
    root.rect.anchorMin = {0, 0};
    root.rect.anchorMax = {1, 1};
    root.rect.sizeDelta = {0, 0};
    Node& bar = root.AddChild("Background");
    bar.rect.anchorMin = bar.rect.anchorMax = {0.5f, 0.0f};
    bar.rect.pivot = {0.5f, 0.5f};
    bar.rect.anchoredPosition = {0, kHiddenOffset};
    bar.rect.sizeDelta = {860, 150};
    auto& image = bar.Add<platform::Image2D>();
    image.sprite = ToastSprite();
    image.raycastTarget = false;
    Node& message = bar.AddChild("Message");
    message.rect.anchorMin = {0, 0};
    message.rect.anchorMax = {1, 1};
    // Relative to the stretched anchors: the text gets 800 by 130 of the 860 by 150 bar.
    message.rect.sizeDelta = {-60, -20};
    auto& text = message.Add<platform::Text>();
    text.fontSize = 40;
    text.color = {1, 1, 1, 1};
    text.wrap = true;
    OrvikToast& toast = root.Add<OrvikToast>();
    toast.backgroundTransform = &bar;
    toast.messageTransform = &message;
    toast.textContainer = &text;
    toast.SetChildrenActive(false);
    return toast;
}

void OrvikToast::RegisterTemplate() {
    platform::Templates::Register(kTemplateName, [](Node& root) { Build(root); });
}

} // namespace framework
