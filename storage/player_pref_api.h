#pragma once

#include "storage/game_settings.h"

#include <optional>
#include <string>

namespace storage {

// The "Setting" record: the lasting part of GameSettings, stored as JSON in the engine's preferences
// ({"settings":{...}}, members in this order). A member missing from a stored record keeps these values.
struct RecordPref {
    bool isSoundSet = false;
    bool isStandardSet = false;
    bool isComulativeVegasSet = false;
    bool isOneCardSet = false;
    bool isAutoTapMoveSet = false;
    bool isAutoHintSet = false;
    bool isHandSet = false;
    bool isScoreSet = false;
    bool isMoveTimeSet = false;
    bool isEffectSet = false;
    bool isCongratsScreenSet = false;
    bool isHighLightMode = false;
    // Newer choices: a record stored before they existed gives them their fresh-install values.
    bool isLostCheckSet = true;
    bool isWinnableHintSet = false;
    bool isClearAllMode = false;
    bool isPrevClearAllMode = false;
    int32_t visualPlayBackgroundSet = 0;
    int32_t stockRuns = 1;
    int32_t visualCardBacksSet = 0;
    int32_t visualCardFacesSet = 0;
    int32_t orientationType = 0;
    std::string data1;
    std::string data2;
    int32_t scoreComulativeVegasOne = 0;
    int32_t scoreComulativeVegasThree = 0;
    int32_t danceCurrentCounter = 0;
};

struct PrefMainData {
    RecordPref settings;
};

class PlayerPrefAPI {
public:
    static constexpr const char* kSettingKey = "Setting";

    // Stores the record built from GameSettings and has the engine write its preferences to disk.
    static void Set();
    // Loads the stored record into GameSettings; no record, or one that can't be read, gives the
    // fresh-install values (logged), and the next Set() writes a sound record again.
    static void Get();
    static void ApplyDefaultGameSettings();

    static std::string BuildSetting(const GameSettings& settings);
    // nullopt when the text is not JSON or has no "settings" object.
    static std::optional<PrefMainData> ParseSetting(const std::string& text);
};

namespace settings_messages {
inline constexpr const char* kDamagedSetting = "Stored \"Setting\" can't be read; using fresh-install settings";
inline constexpr const char* kOutOfRange = "Stored \"Setting\" out of range: ";
} // namespace settings_messages

} // namespace storage
