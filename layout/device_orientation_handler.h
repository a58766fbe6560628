#pragma once

#include "layout/orientation_event.h"
#include "platform/scene.h"
#include "platform/scoped_instance.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace layout {

// Orientation numbers, shared by the device and the screen.
inline constexpr int32_t kPortrait = 1;
inline constexpr int32_t kPortraitUpsideDown = 2;
inline constexpr int32_t kLandscapeLeft = 3;
inline constexpr int32_t kLandscapeRight = 4;
// Device positions that are no screen orientation (lying face up or face down).
inline constexpr int32_t kFaceUp = 5;
inline constexpr int32_t kFaceDown = 6;

// "Portrait", "PortraitUpsideDown", "LandscapeLeft", "LandscapeRight"; "Unknown" for anything else.
std::string OrientationName(int32_t orientation);

namespace orientation_log {
inline constexpr const char* kReloadVideoAds = "Reload Video Ads";
inline constexpr const char* kCurrentOrientation = "currentOrientation ";
} // namespace orientation_log

// Decides the orientation the game is laid out in, from the device and the player's orientation setting,
// turns the screen to it and tells every layout component. Changes are taken at most once a second.
// On a desktop the device is the window: taller than wide is portrait (1), otherwise landscape left (3).
// The screen is turned by fixing the drawing area's orientation, so a forced orientation shows letterboxed
// in a window of the other shape.
class DeviceOrientationHandler : public platform::Behaviour {
public:
    static constexpr const char* kName = "DeviceOrientationHandler";
    static constexpr float DELAY_IN_SECONDS = 1.0f;

    static inline bool destroyed = false;
    static inline DeviceOrientationHandler* _instance = nullptr;

    // The handler, created on first use as a persistent object.
    static DeviceOrientationHandler* instance();
    // The handler when one exists; never creates it.
    static DeviceOrientationHandler* Existing() { return _instance; }

    // Where the device's own orientation comes from; unset, it is the window's shape. Tests and platforms with
    // a real sensor set it.
    static inline std::function<int32_t()> deviceSource;

    int32_t prevOrientation = 0;
    OrientationEvent<int32_t> OnDeviceOrientationChanged;
    OrientationEvent<int32_t> OnScreenOrientationChanged;
    OrientationEvent<bool> OnVerticalOrientationChanged;
    OrientationEvent<bool> OnVerticalOrientationWin;
    int32_t currentOrientation = kPortrait;
    std::array<int32_t, 4> allovedOrientations{kPortrait, kPortraitUpsideDown, kLandscapeLeft, kLandscapeRight};
    float localTimer = 0.0f; // seconds since the last applied change
    bool isVertical = true;
    // The orientation the screen was last turned to.
    int32_t screenOrientation = kPortrait;

    // The device's orientation (its sensor, or the window's shape).
    static int32_t DeviceOrientation();
    // The orientation the setting asks for: `Portrait` 2, `LandSpace` 3, `Auto` the device's.
    int32_t deviceOrientation() const;
    bool isOrientationAllowed(int32_t orientation) const;
    void ApplyOrientation(int32_t orientation);

    DeviceOrientationHandler();
    ~DeviceOrientationHandler() override;
    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;

private:
    void Begin();
    bool begun_ = false;
    platform::ScopedInstance<DeviceOrientationHandler> instanceView_{_instance, this};
};

} // namespace layout
