#pragma once

#include "platform/image.h"
#include "platform/scene.h"

#include <functional>
#include <string>
#include <vector>

namespace framework {

// An easing curve given as points (t, value), t rising from 0 to 1; between points the value is linear,
// outside them it holds the end points' values.
struct AnimationCurve {
    std::vector<platform::Vec2> keys;
    float Evaluate(float t) const;
    static AnimationCurve Linear() { return {{{0, 0}, {1, 1}}}; }
    // Rises past 1 and settles back: a pop.
    static AnimationCurve Overshoot() { return {{{0, 0}, {0.6f, 1.1f}, {1, 1}}}; }
};

// Animates one property of a screen element: position, scale, rotation, size, colour or opacity, with
// easing, a start delay, loops, and removal of itself when a plain run is over.
class UIAnimation : public platform::Behaviour {
public:
    enum class Type {
        PositionX = 0,
        PositionY = 1,
        ScaleX = 2,
        ScaleY = 3,
        RotationZ = 4,
        Width = 5,
        Height = 6,
        Color = 7,
        Alpha = 8
    };
    enum class LoopType { None = 0, Repeat = 1, Reverse = 2 };
    enum class Style { Linear = 0, EaseIn = 1, EaseOut = 2, Custom = 3 };

    std::string id;
    Type type = Type::PositionX;
    LoopType loopType = LoopType::None;
    Style style = Style::Linear;
    float duration = 1.0f;   // seconds
    float startDelay = 0.0f; // seconds
    bool startOnFirstFrame = false;
    bool useCurrentFrom = false;
    bool playOnStart = false;
    AnimationCurve animationCurve = AnimationCurve::Linear();
    float elapsedTime = 0.0f; // seconds
    float fromValue = 0.0f, toValue = 0.0f;
    platform::Color fromColor{1, 1, 1, 1}, toColor{1, 1, 1, 1};
    bool isPlaying = false, destroyOnFinish = false, isDestroyed = false;
    platform::Node* rectT = nullptr;
    platform::Component* graphic = nullptr; // an Image2D or a Text
    platform::CanvasGroup* canvasGroup = nullptr;
    bool canvasGroupAdded = false;
    std::function<void(platform::Node&)> OnAnimationFinished;

    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;

    void Play();
    void Stop();
    bool IsPlaying() const { return isPlaying; }

    // The eased progress of a run at t (0 to 1) for a style.
    static float Ease(Style style, float t, const AnimationCurve& curve);

    static void PlayAllById(platform::Node& object, const std::string& id);
    static void StopAllById(platform::Node& object, const std::string& id);
    static UIAnimation* GetAnimation(platform::Node& object, Type type);
    static std::vector<UIAnimation*> GetAnimationsById(platform::Node& object, const std::string& id);
    static void DestroyAllAnimations(platform::Node& object);
    static UIAnimation& GetUIAnimation(platform::Node& object, Type type);

    // Factories: configured (duration, destroyOnFinish, useCurrentFrom when no start is given), not played.
    static UIAnimation& PositionX(platform::Node& rectTransform, float to, float duration);
    static UIAnimation& PositionX(platform::Node& rectTransform, float from, float to, float duration);
    static UIAnimation& PositionY(platform::Node& rectTransform, float to, float duration);
    static UIAnimation& PositionY(platform::Node& rectTransform, float from, float to, float duration);
    static UIAnimation& ScaleX(platform::Node& rectTransform, float to, float duration);
    static UIAnimation& ScaleX(platform::Node& rectTransform, float from, float to, float duration);
    static UIAnimation& ScaleY(platform::Node& rectTransform, float to, float duration);
    static UIAnimation& ScaleY(platform::Node& rectTransform, float from, float to, float duration);
    static UIAnimation& RotationZ(platform::Node& rectTransform, float to, float duration);
    static UIAnimation& RotationZ(platform::Node& rectTransform, float from, float to, float duration);
    static UIAnimation& Width(platform::Node& rectTransform, float to, float duration);
    static UIAnimation& Width(platform::Node& rectTransform, float from, float to, float duration);
    static UIAnimation& Height(platform::Node& rectTransform, float to, float duration);
    static UIAnimation& Height(platform::Node& rectTransform, float from, float to, float duration);
    static UIAnimation& Alpha(platform::Node& object, float to, float duration);
    static UIAnimation& Alpha(platform::Node& object, float from, float to, float duration);
    static UIAnimation& Color(platform::Node& graphic, platform::Color to, float duration);
    static UIAnimation& Color(platform::Node& graphic, platform::Color from, platform::Color to, float duration);
    static UIAnimation& CreateAnimation(Type type, platform::Node& object, bool useCurrentFrom, float from, float to,
                                        float duration);
    static UIAnimation& CreateColorAnimation(platform::Node& object, bool useCurrentFrom, platform::Color from,
                                             platform::Color to, float duration);
    static UIAnimation& CreateUIAnimation(platform::Node& object, Type type, float duration, bool useCurrentFrom);

    static const char* TypeName(Type type);

private:
    bool Bind();
    void Begin();
    void Apply(float t);
    float ReadCurrent() const;
    void Finish();
    void RemoveSelf();
    uint64_t playToken_ = 0; // a delayed start belongs to the play call that made it
};

namespace uikit_messages {
inline constexpr const char* kCannotPlay = "[UIAnimation] Cannot play ";
inline constexpr const char* kCanvasGroupNull = "Canvas Group Null: ";
} // namespace uikit_messages

} // namespace framework
