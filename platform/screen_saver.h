#pragma once

namespace platform {

enum class ScreenSleep {
    SystemSetting, // the desktop may blank the display and sleep as it is set to
    NeverSleep,    // the display stays on while the game runs
};

// The display's sleep time-out. Applied at once when the window is up, and taken by the window when it
// opens later.
void SetScreenSleepTimeout(ScreenSleep sleep);
ScreenSleep GetScreenSleepTimeout();

} // namespace platform
