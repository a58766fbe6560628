/*
 * Polls the key table and passes on the actions of pressed keys.
 */
#include "session/hud_keys.h"

#include "platform/input.h"

namespace session {

void ForEachPressedHudKey(const std::function<void(HudKeyAction)>& act) {
    for (const HudKeyBinding& binding : kHudKeyBindings) {
        // Space and D going down together give one Draw.
        bool pressed = false;
        for (const char* key : binding.keys)
            if (key && platform::Input::GetKeyDown(key)) pressed = true;
        if (pressed) act(binding.action);
    }
}

} // namespace session
