#pragma once

#include "platform/scene.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

// The node property a tween drives.
enum class TweenProperty {
    AnchoredX,
    AnchoredY,
    ScaleX,
    ScaleY,
    Scale,     // both scales together
    RotationZ, // degrees
    Alpha,     // the node's Image2D colour alpha, or its CanvasGroup alpha when it has one
    Custom,    // calls `apply` with the value
};

enum class TweenLoop { Once, Repeat };

struct TweenOptions {
    TweenProperty property = TweenProperty::AnchoredX;
    // Start value; when unset the tween starts from the property's current value.
    std::optional<float> from;
    float to = 0.0f;
    float duration = 0.0f; // seconds of scaled time
    float delay = 0.0f;    // seconds before it starts
    TweenLoop loop = TweenLoop::Once;
    bool unscaledTime = false;
    std::function<void(float)> apply; // Custom only
    std::function<void()> onComplete; // after the last value is set (never for Repeat)
};

using TweenId = uint64_t;

// Linear value tweens on node properties. A tween whose node is destroyed is dropped silently; a finished
// tween sets its end value exactly and removes itself.
class Tweens {
public:
    static TweenId Start(Node& node, TweenOptions options);
    static void Cancel(TweenId id);
    static void CancelAll(const Node& node);
    static bool IsRunning(TweenId id);
    static size_t Count(const Node* node = nullptr);
    // Advances every tween; the frame loop calls it after the routines.
    static void Tick(float scaledDt, float unscaledDt);
    static void Clear();

    static float Read(const Node& node, TweenProperty property);
    static void Write(Node& node, TweenProperty property, float value);
};

} // namespace platform
