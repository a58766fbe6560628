/*
 * Carries the lasting part of GameSettings to and from one JSON text in the preferences. Set()
 * goes from GameSettings through BuildSetting to the preference and saves it. Get() goes back
 * through ParseSetting into a RecordPref, then copies that into GameSettings and corrects values
 * out of range. ParseSetting checks kinds and integer size, while the meaning of the numbers is
 * checked in Get(). A new lasting choice needs its line in BuildSetting, ParseSetting and Get(),
 * and a RecordPref member.
 */
#include "storage/player_pref_api.h"

#include "platform/json.h"
#include "platform/log.h"
#include "platform/prefs.h"

#include <algorithm>
#include <string>

namespace storage {
namespace {

// More stock runs than any screen offers, and more art sets than any content holds, are damage.
constexpr int32_t kMaxStockRuns = 1000;
// Inclusive, like the limit above: an index of 1000 is kept and 1001 becomes 0.
constexpr int32_t kMaxVisualIndex = 1000;

// The field's type picks the accepted JSON kind at compile time; a missing member or another kind
// leaves the field as it was.
template <typename T> void Read(const platform::Json& record, const char* name, T& field) {
    auto it = record.find(name);
    if (it == record.end()) return;
    if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) field = it->get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) field = it->get<std::string>();
    } else {
        // The size is tested on the JSON value before the conversion, so 3000000000 is refused
        // instead of being cut down to some other int32_t.
        if (it->is_number_integer() && *it >= INT32_MIN && *it <= INT32_MAX) field = it->get<int32_t>();
    }
}

} // namespace

// The member names must match those in ParseSetting letter for letter, since a name that differs
// reads as a missing member. Start date, player name and current-game flags are left out, so they
// don't survive through this record.
std::string PlayerPrefAPI::BuildSetting(const GameSettings& s) {
    platform::Json record = platform::Json::object();
    record["isSoundSet"] = s.isSoundSet;
    record["isStandardSet"] = s.isStandardSet;
    record["isComulativeVegasSet"] = s.isComulativeVegasSet;
    record["isOneCardSet"] = s.isOneCardSet;
    record["isAutoTapMoveSet"] = s.isAutoTapMoveSet;
    record["isAutoHintSet"] = s.isAutoHintSet;
    record["isHandSet"] = s.isHandSet;
    record["isScoreSet"] = s.isScoreSet;
    record["isMoveTimeSet"] = s.isMoveTimeSet;
    record["isEffectSet"] = s.isEffectSet;
    record["isCongratsScreenSet"] = s.isCongratsScreenSet;
    record["isHighLightMode"] = s.isHighLightMode;
    record["isLostCheckSet"] = s.isLostCheckSet;
    record["isWinnableHintSet"] = s.isWinnableHintSet;
    record["isClearAllMode"] = s.isClearAllMode;
    record["isPrevClearAllMode"] = s.isPrevClearAllMode;
    record["visualPlayBackgroundSet"] = s.visualPlayBackgroundSet;
    record["stockRuns"] = s.stockRuns;
    record["visualCardBacksSet"] = s.visualCardBacksSet;
    record["visualCardFacesSet"] = s.visualCardFacesSet;
    // Stored as its number, so the values of OrientationType must not be renumbered while saved
    // records exist.
    record["orientationType"] = static_cast<int32_t>(s.orientationType);
    record["data1"] = s.calendarData[0];
    record["data2"] = s.calendarData[1];
    record["scoreComulativeVegasOne"] = s.scoreComulativeVegasOne;
    record["scoreComulativeVegasThree"] = s.scoreComulativeVegasThree;
    record["danceCurrentCounter"] = s.danceCurrentCounter;
    platform::Json main = platform::Json::object();
    main["settings"] = std::move(record);
    return platform::WriteJson(main);
}

std::optional<PrefMainData> PlayerPrefAPI::ParseSetting(const std::string& text) {
    auto json = platform::ParseJson(text);
    if (!json || !json->is_object()) return std::nullopt;
    auto it = json->find("settings");
    if (it == json->end() || !it->is_object()) return std::nullopt;
    // Refers into the parsed json object, which lives until the function returns.
    const platform::Json& r = *it;
    // Starts with the RecordPref values, not those of GameSettings. A record without "isSoundSet"
    // therefore gives false, though a fresh install has true, while one without "isLostCheckSet"
    // gives true.
    PrefMainData data;
    RecordPref& p = data.settings;
    Read(r, "isSoundSet", p.isSoundSet);
    Read(r, "isStandardSet", p.isStandardSet);
    Read(r, "isComulativeVegasSet", p.isComulativeVegasSet);
    Read(r, "isOneCardSet", p.isOneCardSet);
    Read(r, "isAutoTapMoveSet", p.isAutoTapMoveSet);
    Read(r, "isAutoHintSet", p.isAutoHintSet);
    Read(r, "isHandSet", p.isHandSet);
    Read(r, "isScoreSet", p.isScoreSet);
    Read(r, "isMoveTimeSet", p.isMoveTimeSet);
    Read(r, "isEffectSet", p.isEffectSet);
    Read(r, "isCongratsScreenSet", p.isCongratsScreenSet);
    Read(r, "isHighLightMode", p.isHighLightMode);
    Read(r, "isLostCheckSet", p.isLostCheckSet);
    Read(r, "isWinnableHintSet", p.isWinnableHintSet);
    Read(r, "isClearAllMode", p.isClearAllMode);
    Read(r, "isPrevClearAllMode", p.isPrevClearAllMode);
    Read(r, "visualPlayBackgroundSet", p.visualPlayBackgroundSet);
    Read(r, "stockRuns", p.stockRuns);
    Read(r, "visualCardBacksSet", p.visualCardBacksSet);
    Read(r, "visualCardFacesSet", p.visualCardFacesSet);
    Read(r, "orientationType", p.orientationType);
    Read(r, "data1", p.data1);
    Read(r, "data2", p.data2);
    Read(r, "scoreComulativeVegasOne", p.scoreComulativeVegasOne);
    Read(r, "scoreComulativeVegasThree", p.scoreComulativeVegasThree);
    Read(r, "danceCurrentCounter", p.danceCurrentCounter);
    return data;
}

void PlayerPrefAPI::Set() {
    // Writes whatever the shared settings hold at this moment, so changes must be made before
    // calling Set().
    platform::Prefs::SetString(kSettingKey, BuildSetting(GameSettings::Instance()));
    platform::Prefs::Save();
}

void PlayerPrefAPI::Get() {
    // A missing record is the normal first start and is not logged, unlike the unreadable one
    // below. Neither case writes to the preferences, so a damaged text stays there until Set()
    // replaces it.
    if (!platform::Prefs::HasKey(kSettingKey)) {
        ApplyDefaultGameSettings();
        return;
    }
    auto data = ParseSetting(platform::Prefs::GetString(kSettingKey));
    if (!data) {
        platform::Log::Error(settings_messages::kDamagedSetting);
        ApplyDefaultGameSettings();
        return;
    }
    const RecordPref& p = data->settings;
    GameSettings& s = GameSettings::Instance();
    s.isSoundSet = p.isSoundSet;
    s.isStandardSet = p.isStandardSet;
    s.isComulativeVegasSet = p.isComulativeVegasSet;
    s.isOneCardSet = p.isOneCardSet;
    s.isAutoTapMoveSet = p.isAutoTapMoveSet;
    s.isAutoHintSet = p.isAutoHintSet;
    s.isHandSet = p.isHandSet;
    s.isScoreSet = p.isScoreSet;
    s.isMoveTimeSet = p.isMoveTimeSet;
    s.isEffectSet = p.isEffectSet;
    s.isCongratsScreenSet = p.isCongratsScreenSet;
    s.isHighLightMode = p.isHighLightMode;
    s.isLostCheckSet = p.isLostCheckSet;
    s.isWinnableHintSet = p.isWinnableHintSet;
    s.isClearAllMode = p.isClearAllMode;
    s.isPrevClearAllMode = p.isPrevClearAllMode;
    s.visualPlayBackgroundSet = p.visualPlayBackgroundSet;
    s.visualCardBacksSet = p.visualCardBacksSet;
    s.visualCardFacesSet = p.visualCardFacesSet;
    s.scoreComulativeVegasOne = p.scoreComulativeVegasOne;
    s.scoreComulativeVegasThree = p.scoreComulativeVegasThree;
    s.danceCurrentCounter = p.danceCurrentCounter;
    // A number outside the enum is skipped without a log line, and the orientation already in the
    // settings stays.
    if (p.orientationType >= 0 && p.orientationType <= 2)
        s.orientationType = static_cast<OrientationType>(p.orientationType);
    // Zero becomes 3 here without a warning. Other bad values reach the range check below: -2 or
    // 5000 also ends as 3, but is logged. A record with no "stockRuns" gives 1, the RecordPref
    // value.
    s.stockRuns = p.stockRuns == 0 ? 3 : p.stockRuns;
    // A stored value no screen can set (a damaged or hand-edited save) gives that field its default.
    auto keepInRange = [](const char* name, int32_t& field, int32_t low, int32_t high, int32_t fallback) {
        if (field >= low && field <= high) return;
        platform::Log::Warning(std::string(settings_messages::kOutOfRange) + name + " = " + std::to_string(field) +
                               "; using " + std::to_string(fallback));
        field = fallback;
    };
    keepInRange("stockRuns", s.stockRuns, 1, kMaxStockRuns, 3);
    keepInRange("visualPlayBackgroundSet", s.visualPlayBackgroundSet, 0, kMaxVisualIndex, 0);
    keepInRange("visualCardBacksSet", s.visualCardBacksSet, 0, kMaxVisualIndex, 0);
    keepInRange("visualCardFacesSet", s.visualCardFacesSet, 0, kMaxVisualIndex, 0);
    // The upper bound depends on content: a danceTotalCounter of 31 allows 0 to 30. std::max keeps
    // the bound from going below zero when the total is 0, so that 0 is still accepted.
    keepInRange("danceCurrentCounter", s.danceCurrentCounter, 0, std::max(0, s.danceTotalCounter - 1), 0);
    // Both texts are restored for callers of Get(); GameProgress::InitPlayerPref() empties them
    // again right after its call.
    s.calendarData = {p.data1, p.data2};
}

// Covers the player's choices and the few current-game fields set below. stockRuns is not among
// them, so it keeps the value already in the settings, which after a first load is the content's.
void PlayerPrefAPI::ApplyDefaultGameSettings() {
    GameSettings& s = GameSettings::Instance();
    // The cast limits the assignment to the PlayerChoices part; assigning a whole new GameSettings
    // would lose the content fields, such as the deal list names.
    static_cast<PlayerChoices&>(s) = PlayerChoices::FreshInstall();
    s.isCalendarGame = false;
    s.randomDeal = false;
    s.calendarData = {"", ""};
}

} // namespace storage
