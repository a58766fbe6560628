#include "calendar/smart_orientation_calendar.h"

#include "calendar/calendar_screen.h"
#include "platform/log.h"
#include "platform/world.h"

#include <algorithm>
#include <sstream>

namespace calendar {

CalendarLayoutKind SmartOrientationCalendar::Choose(int width, int height) {
    if (height > width) return CalendarLayoutKind::Portrait;
    const float longer = static_cast<float>(std::max(width, height));
    const float shorter = static_cast<float>(std::max(1, std::min(width, height)));
    return longer / shorter >= kLandscapeAspect ? CalendarLayoutKind::Landscape : CalendarLayoutKind::TabletLandscape;
}

const char* SmartOrientationCalendar::KindName(CalendarLayoutKind kind) {
    switch (kind) {
    case CalendarLayoutKind::Landscape: return "landscape";
    case CalendarLayoutKind::TabletLandscape: return "tablet";
    default: return "portrait";
    }
}

void SmartOrientationCalendar::Start() { Apply(); }

void SmartOrientationCalendar::Update(float) {
    if (platform::Screen::width != width_ || platform::Screen::height != height_) Apply();
}

platform::Node* SmartOrientationCalendar::Visible() const {
    switch (kind) {
    case CalendarLayoutKind::Landscape: return landscape;
    case CalendarLayoutKind::TabletLandscape: return tabletLandscape;
    default: return portrait;
    }
}

void SmartOrientationCalendar::Apply() {
    width_ = platform::Screen::width;
    height_ = platform::Screen::height;
    kind = Choose(width_, height_);
    if (kind != CalendarLayoutKind::Portrait) {
        std::ostringstream aspect;
        aspect << static_cast<float>(std::max(width_, height_)) / static_cast<float>(std::max(1, std::min(width_, height_)));
        platform::Log::Info(std::string(calendar_texts::kCalendarAspect) + aspect.str());
    }
    if (portrait) portrait->SetActive(kind == CalendarLayoutKind::Portrait);
    if (landscape) landscape->SetActive(kind == CalendarLayoutKind::Landscape);
    if (tabletLandscape) tabletLandscape->SetActive(kind == CalendarLayoutKind::TabletLandscape);
}

} // namespace calendar
