/*
 * Picks one of three calendar layouts from the device orientation and the screen's aspect, and
 * activates only that one. Orientation changes arrive as a callback, while a per-frame check
 * catches size changes and reruns the same callback with the last known orientation.
 */
#include "calendar/smart_orientation_calendar.h"

#include "calendar/calendar_screen.h"
#include "platform/log.h"
#include "platform/world.h"

#include <algorithm>
#include <sstream>

namespace calendar {
namespace {

float Aspect(int width, int height) {
    // The divisor is at least 1, so a screen reported with zero size can't cause a division by
    // zero.
    return static_cast<float>(std::max(width, height)) / static_cast<float>(std::max(1, std::min(width, height)));
}

} // namespace

CalendarLayoutKind SmartOrientationCalendar::Choose(bool isVertical, int width, int height) {
    if (isVertical) return CalendarLayoutKind::Portrait;
    // For example, 1920 x 1080 gives 1.78 and the landscape layout, 2048 x 1536 gives 1.33 and the
    // tablet one.
    return Aspect(width, height) >= kLandscapeAspect ? CalendarLayoutKind::Landscape
                                                     : CalendarLayoutKind::TabletLandscape;
}

const char* SmartOrientationCalendar::KindName(CalendarLayoutKind kind) {
    switch (kind) {
    case CalendarLayoutKind::Landscape: return "landscape";
    case CalendarLayoutKind::TabletLandscape: return "tablet";
    default: return "portrait";
    }
}

// A tablet and a phone both lie down without the orientation changing, so the shape is watched too.
void SmartOrientationCalendar::Update(float) {
    // The stored size starts at -1, so the first update makes a choice even if no orientation
    // callback has come.
    if (platform::Screen::width != width_ || platform::Screen::height != height_)
        OnDeviceOrientationChanged(isVertical_);
}

platform::Node* SmartOrientationCalendar::Visible() const {
    switch (kind) {
    case CalendarLayoutKind::Landscape: return landscape;
    case CalendarLayoutKind::TabletLandscape: return tabletLandscape;
    default: return portrait;
    }
}

void SmartOrientationCalendar::OnDeviceOrientationChanged(bool isVertical) {
    isVertical_ = isVertical;
    // Storing the size keeps Update from firing again until it changes.
    width_ = platform::Screen::width;
    height_ = platform::Screen::height;
    kind = Choose(isVertical, width_, height_);
    if (!isVertical) {
        std::ostringstream aspect;
        aspect << Aspect(width_, height_);
        platform::Log::Info(std::string(calendar_texts::kCalendarAspect) + aspect.str());
    }
    if (portrait) portrait->SetActive(kind == CalendarLayoutKind::Portrait);
    if (landscape) landscape->SetActive(kind == CalendarLayoutKind::Landscape);
    if (tabletLandscape) tabletLandscape->SetActive(kind == CalendarLayoutKind::TabletLandscape);
}

} // namespace calendar
