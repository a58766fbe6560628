#pragma once

#include "platform/world.h"

namespace calendar {

// Registers the calendar window's template (replacing the placeholder of the window templates) and the
// script's `daily` state member. Call once at start-up, after the window templates are registered.
void RegisterCalendar();

// Lets the game scene's dispatcher open the calendar. Call from the game scene's builder, after the
// dispatcher and the windows exist.
void BuildStageCalendar(platform::World& world);

} // namespace calendar
