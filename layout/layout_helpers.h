#pragma once

#include "layout/canvas_smart_orientation.h"
#include "platform/math.h"
#include "platform/scene.h"

#include <optional>

namespace layout {

namespace helper_log {
inline constexpr const char* kRatioScreen = "ratioScreen  ";
inline constexpr const char* kValueScreen = "valueScreen  ";
inline constexpr const char* kMax = "Max - ";
inline constexpr const char* kMin = "Min - ";
inline constexpr const char* kRatioResolution = "ratioResolution ";
} // namespace helper_log

// Keeps a rectangle clear of a notch or rounded corners: on a tall screen in a vertical layout it moves by
// the part of the screen height outside the safe area, on a wide screen in landscape by the part of the width.
// Fields are scene values; the defaults are the ones a new helper gets.
class ScreenSafeHelper : public platform::Behaviour {
public:
    platform::Node* rect = nullptr; // the rectangle moved; unset, the helper's own
    bool tallScreen = false;
    bool wideScreen = false;
    float ratio = 1.0f;
    platform::Vec2 originPosition{};
    bool testInEditor = false;
    float valueDistanceTest = 100.0f;
    float addDistanceAndroid = 0.0f;
    float addDistanceIOS = 0.0f;
    float valueAndroid = 0.0f;
    float valueIOS = 0.0f;
    bool useUpdate = false;
    float waitTime = 0.0f; // seconds before the first placement
    bool update = false;   // placed at least once
    bool vertical = false; // orientation at the last placement

    void Start() override;
    void Update(float dt) override;

    // Where the rectangle goes from `originPosition` for this orientation.
    platform::Vec2 Placed(bool isVertical);

private:
    platform::Node& Target();
    void Place();
    float waited_ = 0.0f;
    platform::Vec2 lastPlaced_{};
};

// Moves a rectangle for the advertising banner: its anchored y becomes `distance` - `addDistanceAndroid`
// when enabled and on every orientation change.
class SpaceHasBanner : public OrientationFollower {
public:
    platform::Node* rect = nullptr; // unset, the helper's own
    float distance = 1.0f;
    float addDistanceRationLarge2 = 30.0f;
    float addDistanceTabletIOS = 30.0f;
    float addDistanceAndroid = 30.0f;
    bool isVertical = false;

    void OnEnable() override;

protected:
    void OnVerticalChanged(bool vertical) override;

private:
    void Apply();
};

// Room for a notch: only on a device flagged as having one, half a second after start, on every orientation
// change it moves the rectangle `distance` to the right in landscape (with `wideScreen`) or up in portrait
// (with `tallScreen`) from where it was.
class SpaceIPX : public OrientationFollower {
public:
    platform::Vec2 originPosition{};
    platform::Node* rect = nullptr; // unset, the helper's own
    float distance = 10.0f;
    bool wideScreen = false;
    bool tallScreen = false;
    bool deviceIsIphoneX = false;
    bool isGetOriginPosition = false;
    bool isUpdate = false; // working (0.5 s after start)

    void Start() override;
    void Update(float dt) override;

protected:
    void OnVerticalChanged(bool vertical) override;

private:
    void Apply(bool vertical);
    float waited_ = 0.0f;
    bool pendingVertical_ = true;
    platform::Vec2 lastPlaced_{};
};

// A canvas's reference resolution for large and tablet screens.
class ResolutionTablet : public platform::Behaviour {
public:
    platform::Vec2 resolution{1500, 1500};
    platform::Vec2 resolutionTablet{1500, 1500};
    platform::Vec2 orginResolution{};
    bool onlyLandscape = false;
    platform::Canvas* canvasScaler = nullptr; // unset, the canvas the helper is in
    float ratioResolution = 0.0f;

    void Start() override;
    void Update(float dt) override;

private:
    platform::Canvas* Scaler();
};

// Keeps a layout's width at least 1200 scene units in a vertical layout and 1700 in landscape.
class LayoutResolution : public platform::Behaviour {
public:
    static constexpr float kVerticalWidth = 1200.0f;
    static constexpr float kLandscapeWidth = 1700.0f;
    platform::Node* layoutElement = nullptr; // unset, the helper's own

    void Update(float dt) override;

private:
    std::optional<float> natural_; // the width the layout was built with
};

// Fits two rectangles to the screen's aspect at start: the portrait one is lifted by half its width over
// the aspect, the landscape one widened to its height over the aspect.
class OrientationLayoutScaler : public platform::Behaviour {
public:
    platform::Node* canvasRect = nullptr;
    platform::Node* port = nullptr;
    platform::Node* land = nullptr;
    float width = 0.0f;
    float height = 0.0f;

    void Start() override;
};

} // namespace layout
