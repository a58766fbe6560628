#pragma once

#include "platform/math.h"
#include "platform/scene.h"

#include <string>

namespace framework {

// Keeps its object across scene loads once it starts (on a child, the whole top-level object it is in).
class DontDestroyOnLoad : public platform::Behaviour {
public:
    void Start() override;
};

// Keeps the display awake while the application runs.
class PreventDeviceFromSleep : public platform::Behaviour {
public:
    void Awake() override;
};

enum class SimDevice { None = 0, iPhoneX = 1 };

// Fits a panel to the device's safe area once, when it is created.
class SafeArea : public platform::Behaviour {
public:
    // Normalised safe areas of a notched phone, for trying the layout on a desktop.
    struct SimulatedAreas {
        platform::Rect portrait{0.0f, 0.041871920f, 1.0f, 0.90394092f};
        platform::Rect landscape{0.054187194f, 0.056f, 0.89162564f, 0.944f};
    };

    platform::RectTransform* Panel = nullptr; // the node's own rectangle unless set before Awake
    platform::Rect LastSafeArea{};
    SimDevice Sim = SimDevice::None; // anything but None replaces the device's safe area by the simulated one
    SimulatedAreas NSA_iPhoneX;
    bool isBottomPanel = false;

    void Awake() override;
    void Refresh();
    platform::Rect GetSafeArea() const;

private:
    void ApplySafeArea(platform::Rect area);
};

} // namespace framework
