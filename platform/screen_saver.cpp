#include "platform/screen_saver.h"

#include <SDL.h>

namespace platform {
namespace {
ScreenSleep& Current() {
    static ScreenSleep sleep = ScreenSleep::SystemSetting;
    return sleep;
}
} // namespace

void SetScreenSleepTimeout(ScreenSleep sleep) {
    Current() = sleep;
    bool never = sleep == ScreenSleep::NeverSleep;
    // The hint covers a window opened later; the call covers one that is already up.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, never ? "0" : "1");
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (never) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
}

ScreenSleep GetScreenSleepTimeout() { return Current(); }

} // namespace platform
