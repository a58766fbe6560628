/*
 * Drives one property of a node from a start value to an end value over time. Play finds the
 * component to write to, may read the start from the screen, and then calls Begin at once or from
 * a delayed routine. From there Update adds up time, Apply writes the eased value and Finish loops
 * or ends the run. playToken_ ties a delayed start to its own Play call, so a later Play or Stop
 * cancels it.
 */
#include "framework/uikit/ui_animation.h"

#include "platform/log.h"
#include "platform/routine.h"

#include <algorithm>
#include <cmath>

namespace framework {

using platform::CanvasGroup;
using platform::Image2D;
using platform::Node;
using platform::Text;

// The keys must be sorted by x, because the first segment that ends at or after t is the one
// interpolated. With Overshoot at t = 0.8, the segment from (0.6, 1.1) to (1, 1) gives 1.1 - 0.1 *
// 0.2 / 0.4 = 1.05. An empty curve acts as a linear one.
float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return t;
    if (t <= keys.front().x) return keys.front().y;
    for (size_t i = 1; i < keys.size(); ++i) {
        const platform::Vec2 a = keys[i - 1], b = keys[i];
        if (t <= b.x) return b.x > a.x ? a.y + (b.y - a.y) * (t - a.x) / (b.x - a.x) : b.y;
    }
    return keys.back().y;
}

// Expects t in 0 to 1, as Apply passes it. At t = 0.5 EaseIn gives 0.125, a slow start, and
// EaseOut gives 0.875, a slow finish. Only a Custom curve can leave the 0 to 1 range.
float UIAnimation::Ease(Style style, float t, const AnimationCurve& curve) {
    switch (style) {
    case Style::EaseIn: return t * t * t;
    case Style::EaseOut: return 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
    case Style::Custom: return curve.Evaluate(t);
    default: return t;
    }
}

const char* UIAnimation::TypeName(Type type) {
    switch (type) {
    case Type::PositionX: return "PositionX";
    case Type::PositionY: return "PositionY";
    case Type::ScaleX: return "ScaleX";
    case Type::ScaleY: return "ScaleY";
    case Type::RotationZ: return "RotationZ";
    case Type::Width: return "Width";
    case Type::Height: return "Height";
    case Type::Color: return "Color";
    case Type::Alpha: return "Alpha";
    }
    return "?";
}

void UIAnimation::Start() {
    if (playOnStart) Play();
}

// Looks the target up again for each Play, so a component replaced between runs is picked up. On
// false the reason is logged and Play gives up without starting a run.
bool UIAnimation::Bind() {
    Node& self = node();
    const char* missing = nullptr;
    switch (type) {
    case Type::Color:
        graphic = self.image() ? static_cast<platform::Component*>(self.image())
                               : static_cast<platform::Component*>(self.text());
        if (!graphic) missing = "drawable element";
        break;
    case Type::Alpha:
        canvasGroup = self.group();
        if (!canvasGroup) {
            // An opacity group of our own; it leaves presses reaching the element as before.
            canvasGroup = &self.Add<CanvasGroup>();
            canvasGroup->blocksRaycasts = true;
            canvasGroup->interactable = true;
            // Marks the group as ours: OnDestroy removes it only with this flag set, so a group
            // already on the node stays.
            canvasGroupAdded = true;
        }
        break;
    default:
        // Every node of our scene tree carries its rect transform.
        rectT = &self;
        break;
    }
    if (missing) {
        platform::Log::Error(std::string(uikit_messages::kCannotPlay) + TypeName(type) + " on " + self.name + ": no " +
                             missing);
        return false;
    }
    return true;
}

float UIAnimation::ReadCurrent() const {
    const Node& self = node();
    switch (type) {
    case Type::PositionX: return self.rect.anchoredPosition.x;
    case Type::PositionY: return self.rect.anchoredPosition.y;
    case Type::ScaleX: return self.rect.scale.x;
    case Type::ScaleY: return self.rect.scale.y;
    case Type::RotationZ: return self.rect.rotation;
    case Type::Width: return self.rect.sizeDelta.x;
    case Type::Height: return self.rect.sizeDelta.y;
    case Type::Alpha: return canvasGroup ? canvasGroup->alpha : 1.0f;
    case Type::Color: return 0.0f;
    }
    return 0.0f;
}

void UIAnimation::Play() {
    // Bind has to come before the start value is read, since the opacity is read from the group it
    // finds or adds.
    if (!Alive() || !Bind()) return;
    // The start is captured now and replaces any from value given earlier. With a delay it is
    // still the value at the time of this call, not the one at the end of the wait.
    if (useCurrentFrom) {
        if (type == Type::Color) {
            if (auto* image = dynamic_cast<Image2D*>(graphic)) fromColor = image->color;
            else if (auto* text = dynamic_cast<Text*>(graphic)) fromColor = text->color;
        } else {
            fromValue = ReadCurrent();
        }
    }
    // Shows the start value even during the delay; otherwise the element keeps its old look until
    // the first Update after Begin.
    if (startOnFirstFrame) Apply(0.0f);
    uint64_t token = ++playToken_;
    if (startDelay > 0.0f) {
        // Keeps Update idle during the wait, also when this call interrupts a run.
        isPlaying = false;
        // A coroutine keeps copies of its parameters, but captures would live in the lambda
        // object, a temporary that is gone by the time the routine resumes. So the values go in as
        // arguments and the capture list stays empty.
        StartRoutine(this, [](UIAnimation* self, float delay, uint64_t token) -> platform::Routine {
            co_await platform::Wait(delay);
            // The routine ends with its owner, so self is alive here.
            if (self->playToken_ == token) self->Begin();
        }(this, startDelay, token));
        return;
    }
    Begin();
}

void UIAnimation::Begin() {
    isPlaying = true;
    elapsedTime = 0.0f;
}

// Raising the token also cancels a start that is still waiting. The property keeps the value last
// written.
void UIAnimation::Stop() {
    ++playToken_;
    isPlaying = false;
}

// Takes elapsed seconds and caps them at duration, so a late frame lands on the end: 0.32 s of a
// 0.3 s run gives t = 1. A duration of zero or less also gives 1, which avoids the division and
// jumps straight to the end.
void UIAnimation::Apply(float elapsed) {
    float t = duration > 0.0f ? std::min(elapsed, duration) / duration : 1.0f;
    float eased = Ease(style, t, animationCurve);
    Node& self = node();
    if (type == Type::Color) {
        // A curve below 0 is held at the start colour, while one above 1 still passes the end
        // colour.
        float c = std::max(eased, 0.0f);
        platform::Color value{fromColor.r + (toColor.r - fromColor.r) * c, fromColor.g + (toColor.g - fromColor.g) * c,
                              fromColor.b + (toColor.b - fromColor.b) * c, fromColor.a + (toColor.a - fromColor.a) * c};
        if (auto* image = dynamic_cast<Image2D*>(graphic); image && image->Alive()) image->color = value;
        else if (auto* text = dynamic_cast<Text*>(graphic); text && text->Alive()) text->color = value;
        return;
    }
    // Not clamped, so a curve value of 1.1 takes a 0 to 200 move to 220.
    float value = fromValue + (toValue - fromValue) * eased;
    switch (type) {
    case Type::PositionX: self.rect.anchoredPosition.x = value; break;
    case Type::PositionY: self.rect.anchoredPosition.y = value; break;
    case Type::ScaleX: self.rect.scale.x = value; break;
    case Type::ScaleY: self.rect.scale.y = value; break;
    case Type::RotationZ: self.rect.rotation = value; break;
    case Type::Width: self.rect.sizeDelta.x = value; break;
    case Type::Height: self.rect.sizeDelta.y = value; break;
    case Type::Alpha:
        if (!canvasGroup || !canvasGroup->Alive()) {
            platform::Log::Error(std::string(uikit_messages::kCanvasGroupNull) + self.name);
            return;
        }
        canvasGroup->alpha = value;
        break;
    case Type::Color: break;
    }
}

void UIAnimation::Update(float dt) {
    if (!isPlaying) return;
    elapsedTime += dt;
    Apply(elapsedTime);
    if (elapsedTime >= duration) Finish();
}

// Both looping cases return early, so a looping animation neither removes itself nor calls
// OnAnimationFinished. Each round goes through Play again, start delay included.
void UIAnimation::Finish() {
    switch (loopType) {
    case LoopType::Repeat: Play(); return;
    case LoopType::Reverse:
        // The first Play has already stored the start it read. Reading it again would overwrite
        // the swapped values, and a 0 to 1 run has to come back as 1 to 0.
        useCurrentFrom = false;
        std::swap(fromValue, toValue);
        std::swap(fromColor, toColor);
        Play();
        return;
    case LoopType::None: break;
    }
    isPlaying = false;
    Node& self = node();
    if (destroyOnFinish) RemoveSelf();
    // The callback may start new animations on the node; it runs last, with this one already off it.
    if (OnAnimationFinished) {
        // The local copy keeps the callable alive while it runs, even if it assigns a new
        // OnAnimationFinished.
        auto finished = OnAnimationFinished;
        finished(self);
    }
}

// The flag is set before the component comes off, so a second call does nothing. No end value is
// written and no callback runs; a caller that needs a resting state sets it afterwards, as
// Popup::Hide does with the scale.
void UIAnimation::RemoveSelf() {
    if (isDestroyed) return;
    isDestroyed = true;
    node().RemoveComponent(*this);
}

void UIAnimation::OnDestroy() {
    isDestroyed = true;
    isPlaying = false;
    // The opacity group we added goes with us, unless another animation of the node still uses it.
    if (!canvasGroupAdded || !canvasGroup || !canvasGroup->Alive() || node().IsDestroyed()) return;
    // Only animations already bound to this group count. One that has not been played has a null
    // canvasGroup and will find or add a group in its own Bind.
    bool shared = false;
    for (const auto& c : node().components())
        if (auto* a = dynamic_cast<UIAnimation*>(c.get());
            a && a != this && a->Alive() && a->canvasGroup == canvasGroup)
            shared = true;
    if (shared) {
        for (const auto& c : node().components())
            if (auto* a = dynamic_cast<UIAnimation*>(c.get());
                a && a != this && a->Alive() && a->canvasGroup == canvasGroup) {
                a->canvasGroupAdded = true; // the survivor removes it in turn
                break;
            }
        return;
    }
    node().RemoveComponent(*canvasGroup);
}

// --- lookups ---

namespace {
// Returns a separate list because callers play or remove animations while walking it, which can
// change the node's components.
std::vector<UIAnimation*> AnimationsOf(Node& object) {
    std::vector<UIAnimation*> found;
    for (const auto& c : object.components())
        if (auto* a = dynamic_cast<UIAnimation*>(c.get()); a && a->Alive()) found.push_back(a);
    return found;
}
} // namespace

void UIAnimation::PlayAllById(Node& object, const std::string& id) {
    for (UIAnimation* a : GetAnimationsById(object, id)) a->Play();
}

void UIAnimation::StopAllById(Node& object, const std::string& id) {
    for (UIAnimation* a : GetAnimationsById(object, id)) a->Stop();
}

UIAnimation* UIAnimation::GetAnimation(Node& object, Type type) {
    for (UIAnimation* a : AnimationsOf(object))
        if (a->type == type) return a;
    return nullptr;
}

std::vector<UIAnimation*> UIAnimation::GetAnimationsById(Node& object, const std::string& id) {
    std::vector<UIAnimation*> found;
    for (UIAnimation* a : AnimationsOf(object))
        if (a->id == id) found.push_back(a);
    return found;
}

void UIAnimation::DestroyAllAnimations(Node& object) {
    for (UIAnimation* a : AnimationsOf(object)) a->RemoveSelf();
}

// Reuses a matching animation or adds one with default settings. Unlike the factories, it leaves
// destroyOnFinish off on a new one, so that one stays on the node after its run.
UIAnimation& UIAnimation::GetUIAnimation(Node& object, Type type) {
    for (UIAnimation* a : AnimationsOf(object))
        if (a->type == type && !a->isDestroyed) return *a;
    UIAnimation& created = object.Add<UIAnimation>();
    created.type = type;
    return created;
}

// --- factories ---

UIAnimation& UIAnimation::CreateUIAnimation(Node& object, Type type, float duration, bool useCurrentFrom) {
    UIAnimation& a = object.Add<UIAnimation>();
    a.type = type;
    a.duration = duration;
    a.destroyOnFinish = true;
    a.useCurrentFrom = useCurrentFrom;
    return a;
}

UIAnimation& UIAnimation::CreateAnimation(Type type, Node& object, bool useCurrentFrom, float from, float to,
                                          float duration) {
    UIAnimation& a = CreateUIAnimation(object, type, duration, useCurrentFrom);
    a.fromValue = from;
    a.toValue = to;
    return a;
}

UIAnimation& UIAnimation::CreateColorAnimation(Node& object, bool useCurrentFrom, platform::Color from,
                                               platform::Color to, float duration) {
    UIAnimation& a = CreateUIAnimation(object, Type::Color, duration, useCurrentFrom);
    a.fromColor = from;
    a.toColor = to;
    return a;
}

// Makes two overloads for a property. The one without a start sets useCurrentFrom, so its 0.0f is
// a filler that Play replaces. NAME is both the method and the enumerator, so the two must be
// spelled alike.
#define CARDELIA_UIANIMATION_FACTORY(NAME)                                                                             \
    UIAnimation& UIAnimation::NAME(Node& rectTransform, float to, float duration) {                                    \
        return CreateAnimation(Type::NAME, rectTransform, true, 0.0f, to, duration);                                   \
    }                                                                                                                  \
    UIAnimation& UIAnimation::NAME(Node& rectTransform, float from, float to, float duration) {                        \
        return CreateAnimation(Type::NAME, rectTransform, false, from, to, duration);                                  \
    }
CARDELIA_UIANIMATION_FACTORY(PositionX)
CARDELIA_UIANIMATION_FACTORY(PositionY)
CARDELIA_UIANIMATION_FACTORY(ScaleX)
CARDELIA_UIANIMATION_FACTORY(ScaleY)
CARDELIA_UIANIMATION_FACTORY(RotationZ)
CARDELIA_UIANIMATION_FACTORY(Width)
CARDELIA_UIANIMATION_FACTORY(Height)
CARDELIA_UIANIMATION_FACTORY(Alpha)
#undef CARDELIA_UIANIMATION_FACTORY

UIAnimation& UIAnimation::Color(Node& graphic, platform::Color to, float duration) {
    return CreateColorAnimation(graphic, true, platform::Color{}, to, duration);
}

UIAnimation& UIAnimation::Color(Node& graphic, platform::Color from, platform::Color to, float duration) {
    return CreateColorAnimation(graphic, false, from, to, duration);
}

} // namespace framework
