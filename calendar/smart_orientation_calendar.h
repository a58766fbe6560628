#pragma once

#include "layout/canvas_smart_orientation.h"
#include "platform/scene.h"

namespace calendar {

enum class CalendarLayoutKind { Portrait, Landscape, TabletLandscape };

// Shows the calendar layout that suits the screen: portrait while the device is upright; lying down the
// landscape layout from an aspect (longer side over shorter) of 1.51 on, the tablet landscape layout below
// it. It follows the orientation handler, and the screen's size while lying down, until destroyed.
class SmartOrientationCalendar : public layout::CanvasSmartOrientation {
public:
    static constexpr float kLandscapeAspect = 1.51f;

    platform::Node* portrait = nullptr;
    platform::Node* landscape = nullptr;
    platform::Node* tabletLandscape = nullptr;
    CalendarLayoutKind kind = CalendarLayoutKind::Portrait;

    static CalendarLayoutKind Choose(bool isVertical, int width, int height);
    static const char* KindName(CalendarLayoutKind kind);

    void OnDeviceOrientationChanged(bool isVertical) override;
    void Update(float dt) override;
    platform::Node* Visible() const;

private:
    bool isVertical_ = true;
    int width_ = -1;
    int height_ = -1;
};

} // namespace calendar
