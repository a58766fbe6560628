#pragma once

#include "framework/uikit/ui_animation.h"
#include "platform/routine.h"
#include "platform/scene.h"

#include <functional>

namespace framework {

// Shake, pulse and twist effects of a screen element, each a routine of UIAnimation steps; starting an
// effect stops the running one of the same kind.
class UIWidgetBase : public platform::Behaviour {
public:
    platform::RoutineId shakeRoutine = 0, pulseRoutine = 0, twistRoutine = 0;
    platform::CanvasGroup* canvasGroup = nullptr;

    platform::Node& RectT() { return node(); }
    platform::CanvasGroup& CG();

    // Durations in seconds; forces in scene units (shake), scale factors (pulse) and degrees (twist).
    void Shake(float origX, int shakeAmount, float shakeForce, float shakeAnimDuration);
    void ShakeLeft(float origX, float animDuration, float shakeForce);
    void ShakeRight(float origX, float animDuration, float shakeForce);
    void Pulse(platform::Vec2 origScale, int pulseAmount, float pulseForce, float pulseAnimDuration);
    void Twist(int twistAmount, float twistForce, float twistAnimDuration);
    void StopRoutine(platform::RoutineId& routine);
};

// An animated panel: fades in while its container scales up from nothing, and fades out when hidden.
class Popup : public UIWidgetBase {
public:
    enum class State { Shown = 0, Hidden = 1, Showing = 2, Hidding = 3 };
    using PopupClosed = std::function<void(bool cancelled, const std::vector<std::string>& outData)>;

    bool canAndroidBackClose = true;
    float animDuration = 0.3f; // seconds
    AnimationCurve animCurve = AnimationCurve::Overshoot();
    platform::Node* animContainer = nullptr; // scales; the panel's own node when unset
    bool isInitialized = false;
    State state = State::Hidden;
    PopupClosed callback;

    bool CanAndroidBackClose() const { return canAndroidBackClose; }

    virtual void Initialize();
    void Show();
    bool Show(const std::vector<std::string>& inData, PopupClosed closed);
    void Hide(bool cancelled);
    void Hide(bool cancelled, const std::vector<std::string>& outData);

protected:
    virtual void OnShowing(const std::vector<std::string>& /*inData*/) {}
    // By default a hidden panel removes its object.
    virtual void OnHiding();
};

} // namespace framework
