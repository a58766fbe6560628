#pragma once

#include "platform/scene.h"

namespace calendar {

enum class CalendarLayoutKind { Portrait, Landscape, TabletLandscape };

// Shows the calendar layout that suits the screen: portrait when upright; lying down the landscape layout
// from an aspect (longer side over shorter) of 1.51 on, the tablet landscape layout below it. It follows
// the screen until destroyed.
class SmartOrientationCalendar : public platform::Behaviour {
public:
    static constexpr float kLandscapeAspect = 1.51f;

    platform::Node* portrait = nullptr;
    platform::Node* landscape = nullptr;
    platform::Node* tabletLandscape = nullptr;
    CalendarLayoutKind kind = CalendarLayoutKind::Portrait;

    static CalendarLayoutKind Choose(int width, int height);
    static const char* KindName(CalendarLayoutKind kind);

    void Start() override;
    void Update(float dt) override;
    platform::Node* Visible() const;

private:
    void Apply();
    int width_ = -1;
    int height_ = -1;
};

} // namespace calendar
