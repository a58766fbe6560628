// The "Setting" record as the game reads it from its preferences at start: whatever is stored, the
// settings it goes on with are ones its screens can set, and what it saves back reads the same.
#include "platform/log.h"
#include "platform/prefs.h"
#include "storage/game_settings.h"
#include "storage/player_pref_api.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using storage::GameSettings;
    using storage::PlayerPrefAPI;
    static const bool ready = [] {
        platform::Log::SetSink([](platform::LogLevel, std::string_view) {});
        platform::Prefs::Open({});
        return true;
    }();
    (void)ready;
    std::string text(reinterpret_cast<const char*>(data), size);
    (void)PlayerPrefAPI::ParseSetting(text);
    platform::Prefs::DeleteAll();
    platform::Prefs::SetString(PlayerPrefAPI::kSettingKey, text);
    PlayerPrefAPI::Get();
    GameSettings& settings = GameSettings::Instance();
    if (settings.stockRuns < 1) __builtin_trap();
    for (int32_t index : {settings.visualPlayBackgroundSet, settings.visualCardBacksSet, settings.visualCardFacesSet})
        if (index < 0) __builtin_trap();
    const std::string saved = PlayerPrefAPI::BuildSetting(settings);
    if (!PlayerPrefAPI::ParseSetting(saved)) __builtin_trap();
    platform::Prefs::SetString(PlayerPrefAPI::kSettingKey, saved);
    PlayerPrefAPI::Get();
    if (PlayerPrefAPI::BuildSetting(GameSettings::Instance()) != saved) __builtin_trap();
    return 0;
}
