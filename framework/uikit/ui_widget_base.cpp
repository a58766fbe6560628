/*
 * Builds timed effects and popup panels out of UIAnimation runs. An effect is a routine that
 * starts a short animation, waits for its duration and starts the next; the widget keeps its id so
 * that a new call can stop it. A Popup goes from Hidden through Showing to Shown, and through
 * Hidding back to Hidden, with animation callbacks making the final change in each direction.
 */
#include "framework/uikit/ui_widget_base.h"

#include "platform/world.h"

namespace framework {

using platform::Node;
using platform::Routine;
using platform::Wait;
using Type = UIAnimation::Type;

namespace {

// One step of an effect: a plain eased move of one property, removed when done.
void Step(Node& node, Type type, float from, float to, float duration) {
    UIAnimation& a = UIAnimation::CreateAnimation(type, node, false, from, to, duration);
    a.Play();
}

// Swings around origX and then returns to it, in amount + 1 moves. With origX 100, force 10 and
// amount 3 the targets are 90, 110, 90 and 100.
Routine ShakeSteps(UIWidgetBase* self, float origX, int amount, float force, float duration) {
    for (int i = 0; i < amount; ++i) {
        Node& n = self->RectT();
        float to = i % 2 == 0 ? origX - force : origX + force;
        UIAnimation::PositionX(n, to, duration).Play();
        co_await Wait(duration);
    }
    UIAnimation::PositionX(self->RectT(), origX, duration).Play();
    co_await Wait(duration);
}

// One pulse fills the whole duration. With scale 1, force 1.2 and duration 0.2 it takes 0.1 s to
// reach 1.2 and 0.1 s to return; a force below 1 shrinks first.
Routine PulseSteps(UIWidgetBase* self, platform::Vec2 origScale, int amount, float force, float duration) {
    float half = duration * 0.5f;
    for (int i = 0; i < amount; ++i) {
        Node& n = self->RectT();
        UIAnimation::ScaleX(n, origScale.x * force, half).Play();
        UIAnimation::ScaleY(n, origScale.y * force, half).Play();
        co_await Wait(half);
        UIAnimation::ScaleX(self->RectT(), origScale.x, half).Play();
        UIAnimation::ScaleY(self->RectT(), origScale.y, half).Play();
        co_await Wait(half);
    }
}

// Makes amount + 2 moves, starting and ending at rotation 0. With amount 2 and force 15 they are 0
// to -15, -15 to 15, 15 to -15 and -15 to 0.
Routine TwistSteps(UIWidgetBase* self, int amount, float force, float duration) {
    Step(self->RectT(), Type::RotationZ, 0.0f, -force, duration);
    co_await Wait(duration);
    float last = -force;
    for (int i = 0; i < amount; ++i) {
        float from = i % 2 == 0 ? -force : force;
        last = -from;
        Step(self->RectT(), Type::RotationZ, from, last, duration);
        co_await Wait(duration);
    }
    Step(self->RectT(), Type::RotationZ, last, 0.0f, duration);
    co_await Wait(duration);
}

} // namespace

// A group added here is not flagged as an animation's own, so it outlasts the fades that use it.
platform::CanvasGroup& UIWidgetBase::CG() {
    if (!canvasGroup || !canvasGroup->Alive()) {
        canvasGroup = node().group();
        if (!canvasGroup) canvasGroup = &node().Add<platform::CanvasGroup>();
    }
    return *canvasGroup;
}

// Takes the id by reference to reset it to 0, which stands for no routine.
void UIWidgetBase::StopRoutine(platform::RoutineId& routine) {
    if (routine) platform::StopRoutine(routine);
    routine = 0;
}

void UIWidgetBase::Shake(float origX, int shakeAmount, float shakeForce, float shakeAnimDuration) {
    StopRoutine(shakeRoutine);
    shakeRoutine = platform::StartRoutine(this, ShakeSteps(this, origX, shakeAmount, shakeForce, shakeAnimDuration));
}

void UIWidgetBase::ShakeLeft(float origX, float animDuration, float shakeForce) {
    // Shake takes force before duration, the reverse of the order here. An amount of 1 is one move
    // out and one back.
    Shake(origX, 1, shakeForce, animDuration);
}

void UIWidgetBase::ShakeRight(float origX, float animDuration, float shakeForce) {
    Shake(origX, 1, -shakeForce, animDuration);
}

void UIWidgetBase::Pulse(platform::Vec2 origScale, int pulseAmount, float pulseForce, float pulseAnimDuration) {
    StopRoutine(pulseRoutine);
    pulseRoutine = platform::StartRoutine(this,
                                          PulseSteps(this, origScale, pulseAmount, pulseForce, pulseAnimDuration));
}

void UIWidgetBase::Twist(int twistAmount, float twistForce, float twistAnimDuration) {
    StopRoutine(twistRoutine);
    twistRoutine = platform::StartRoutine(this, TwistSteps(this, twistAmount, twistForce, twistAnimDuration));
}

// --- Popup ---

void Popup::Initialize() {
    node().SetActive(false);
    CG().alpha = 0.0f;
    state = State::Hidden;
    isInitialized = true;
}

void Popup::Show() { Show({}, nullptr); }

bool Popup::Show(const std::vector<std::string>& inData, PopupClosed closed) {
    if (!isInitialized) Initialize();
    // A panel that is not hidden keeps the callback of the show that brought it up.
    if (state != State::Hidden) return false;
    callback = std::move(closed);
    state = State::Showing;
    node().SetActive(true);
    // The node needs a group before the fade starts. Otherwise the fade would add one of its own
    // and remove it again when it finishes.
    CG();
    Node& container = animContainer ? *animContainer : node();
    UIAnimation& fade = UIAnimation::Alpha(node(), 0.0f, 1.0f, animDuration);
    fade.style = UIAnimation::Style::EaseOut;
    // Writes opacity 0 at once, as the scales below do with theirs, so the newly activated panel
    // does not appear at its old look.
    fade.startOnFirstFrame = true;
    fade.Play();
    UIAnimation& sx = UIAnimation::ScaleX(container, 0.0f, 1.0f, animDuration);
    sx.style = UIAnimation::Style::Custom;
    sx.animationCurve = animCurve;
    sx.startOnFirstFrame = true;
    sx.Play();
    UIAnimation& sy = UIAnimation::ScaleY(container, 0.0f, 1.0f, animDuration);
    sy.style = UIAnimation::Style::Custom;
    sy.animationCurve = animCurve;
    sy.startOnFirstFrame = true;
    platform::NodeRef self = node().Ref();
    // The three runs share animDuration, so the end of this one stands for all. The node is
    // checked before state is read, because the popup goes away with it.
    sy.OnAnimationFinished = [this, self](Node&) {
        if (self.lock() && state == State::Showing) state = State::Shown;
    };
    sy.Play();
    OnShowing(inData);
    return true;
}

void Popup::Hide(bool cancelled) { Hide(cancelled, {}); }

void Popup::Hide(bool cancelled, const std::vector<std::string>& outData) {
    if (state == State::Hidden || state == State::Hidding) return;
    Node& container = animContainer ? *animContainer : node();
    // Hiding during the opening drops its animations, along with the callback that would set
    // Shown. The scale would then stay part-way, so it is set to full size.
    if (state == State::Showing) {
        UIAnimation::DestroyAllAnimations(node());
        if (&container != &node()) UIAnimation::DestroyAllAnimations(container);
        container.rect.scale = {1, 1};
    }
    state = State::Hidding;
    UIAnimation& fade = UIAnimation::Alpha(node(), 1.0f, 0.0f, animDuration);
    fade.style = UIAnimation::Style::EaseOut;
    platform::NodeRef self = node().Ref();
    fade.OnAnimationFinished = [this, self](Node& n) {
        if (!self.lock()) return;
        state = State::Hidden;
        n.SetActive(false);
    };
    fade.Play();
    // Runs when hiding starts, not when the fade ends. Moving the callback out first leaves the
    // member empty, so it is called at most once for each successful Show.
    if (callback) {
        PopupClosed closed = std::move(callback);
        callback = nullptr;
        closed(cancelled, outData);
    }
    OnHiding();
}

void Popup::OnHiding() {
    // Removed once the fade is over, at the end of that frame.
    Node& self = node();
    platform::NodeRef ref = self.Ref();
    // Relies on Hide having started the fade already. Play does not finish a run itself, even with
    // a zero duration, so the fade's callback can still be wrapped here.
    for (UIAnimation* a : UIAnimation::GetAnimationsById(self, std::string())) {
        if (a->type != Type::Alpha) continue;
        auto previous = a->OnAnimationFinished;
        a->OnAnimationFinished = [previous, ref](Node& n) {
            // Hide's own step goes first, setting Hidden and deactivating the node, and only then
            // is the node destroyed.
            if (previous) previous(n);
            if (auto alive = ref.lock()) platform::Destroy(*alive);
        };
    }
}

} // namespace framework
