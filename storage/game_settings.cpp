/*
 * Owns the single GameSettings object and builds it from the content record "GameSettings" on
 * first use. FromContent starts with the defaults in the code and lays over them the members that
 * have the right kind. The player's choices set here are a first layer: PlayerPrefAPI::Get() later
 * replaces them with stored or fresh-install values, while content fields such as
 * calendarRankLevelUp and url stay as read.
 */
#include "storage/game_settings.h"

#include "platform/content.h"

#include <memory>

namespace storage {
namespace {

// A null pointer means the record is not loaded; Instance() fills it and Reset() empties it.
std::unique_ptr<GameSettings>& Shared() {
    static std::unique_ptr<GameSettings> shared;
    return shared;
}

// Copies a member of the record when it is there with the field's kind; anything else keeps the default.
void Take(const platform::Json& record, const char* name, bool& field) {
    if (auto it = record.find(name); it != record.end() && it->is_boolean()) field = it->get<bool>();
}
void Take(const platform::Json& record, const char* name, int32_t& field) {
    // A number written with a fraction, such as 3.0, is not an integer to the JSON library and
    // keeps the default, as does the text "3".
    if (auto it = record.find(name); it != record.end() && it->is_number_integer()) field = it->get<int32_t>();
}
void Take(const platform::Json& record, const char* name, std::string& field) {
    if (auto it = record.find(name); it != record.end() && it->is_string()) field = it->get<std::string>();
}

} // namespace

GameSettings& GameSettings::Instance() {
    // The record is loaded and converted before the pointer is set, so a load that raises leaves
    // nothing half-built and the next call starts over.
    if (!Shared()) Shared() = std::make_unique<GameSettings>(FromContent(platform::Content::LoadJson("GameSettings")));
    return *Shared();
}

// Destroys the object, so a reference taken from Instance() before this must not be used after it.
void GameSettings::Reset() { Shared().reset(); }

GameSettings GameSettings::FromContent(const platform::Json& record) {
    GameSettings s;
    if (!record.is_object()) return s;
    Take(record, "isSoundSet", s.isSoundSet);
    Take(record, "isStandardSet", s.isStandardSet);
    Take(record, "isComulativeVegasSet", s.isComulativeVegasSet);
    Take(record, "isOneCardSet", s.isOneCardSet);
    Take(record, "isAutoTapMoveSet", s.isAutoTapMoveSet);
    Take(record, "isAutoHintSet", s.isAutoHintSet);
    // Read through an integer that starts at the current default, so a missing member changes
    // nothing. The range check keeps the enum to its three values: 2 becomes LandSpace, 5 leaves
    // Auto.
    int32_t orientation = static_cast<int32_t>(s.orientationType);
    Take(record, "orientationType", orientation);
    if (orientation >= 0 && orientation <= 2) s.orientationType = static_cast<OrientationType>(orientation);
    Take(record, "stockRuns", s.stockRuns);
    Take(record, "isAutoCoverCard", s.isAutoCoverCard);
    Take(record, "isHandSet", s.isHandSet);
    Take(record, "isScoreSet", s.isScoreSet);
    Take(record, "isMoveTimeSet", s.isMoveTimeSet);
    Take(record, "isEffectSet", s.isEffectSet);
    Take(record, "isCongratsScreenSet", s.isCongratsScreenSet);
    Take(record, "isClearAllMode", s.isClearAllMode);
    Take(record, "isPrevClearAllMode", s.isPrevClearAllMode);
    Take(record, "isHighLightMode", s.isHighLightMode);
    Take(record, "isLostCheckSet", s.isLostCheckSet);
    Take(record, "isWinnableHintSet", s.isWinnableHintSet);
    Take(record, "visualPlayBackgroundSet", s.visualPlayBackgroundSet);
    Take(record, "visualCardBacksSet", s.visualCardBacksSet);
    Take(record, "visualCardFacesSet", s.visualCardFacesSet);
    Take(record, "randomDeal", s.randomDeal);
    Take(record, "scoreComulativeVegasOne", s.scoreComulativeVegasOne);
    Take(record, "scoreComulativeVegasThree", s.scoreComulativeVegasThree);
    Take(record, "danceCurrentCounter", s.danceCurrentCounter);
    // An array replaces the list as a whole, leaving out items that are not integers: [10, "x",
    // 20] gives 10 and 20. Nothing is sorted here, so the content must already list the thresholds
    // in ascending order.
    if (auto it = record.find("calendarRankLevelUp"); it != record.end() && it->is_array()) {
        s.calendarRankLevelUp.clear();
        for (const auto& item : *it)
            if (item.is_number_integer()) s.calendarRankLevelUp.push_back(item.get<int32_t>());
    }
    Take(record, "danceTotalCounter", s.danceTotalCounter);
    Take(record, "overflowRecordLimit", s.overflowRecordLimit);
    Take(record, "textAssetOneCard", s.textAssetOneCard);
    Take(record, "textAssetThreeCards", s.textAssetThreeCards);
    Take(record, "url", s.url);
    // The identifier, player name, start date and current-game fields are not read from content;
    // they keep their defaults until other code sets them.
    return s;
}

} // namespace storage
