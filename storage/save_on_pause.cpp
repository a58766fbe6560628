/*
 * Hooks the pause event so that going away flushes the store and then saves the preferences;
 * resuming does nothing.
 */
#include "storage/save_on_pause.h"

#include "platform/loop.h"
#include "platform/prefs.h"
#include "storage/player_prefs.h"

namespace storage {

void SaveOnApplicationPause() {
    platform::ApplicationPause::Add("storage", [](bool paused) {
        if (!paused) return;
        Quorvel::PlayerPrefs::Flush();
        platform::Prefs::Save();
    });
}

} // namespace storage
