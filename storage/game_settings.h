#pragma once

#include "platform/json.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace storage {

enum class OrientationType : int32_t { Auto = 0, Portrait = 1, LandSpace = 2 };

// The one shared record of the player's choices and the current game mode, read and written directly by
// every screen. Its starting values come from the content record "GameSettings"; PlayerPrefAPI stores the
// lasting part of it under the preference key "Setting".
class GameSettings {
public:
    // The shared record, loaded from the content record "GameSettings" on first use (raises
    // "Asset can't found" when it is missing).
    static GameSettings& Instance();
    // Forgets the shared record; the next Instance() loads it again (tests, developer reset of content).
    static void Reset();
    // A record with the code's own defaults overlaid by the members of a content record.
    static GameSettings FromContent(const platform::Json& record);

    bool isSoundSet = true;
    bool isStandardSet = true;
    bool isComulativeVegasSet = false;
    bool isOneCardSet = false; // true: "Draw 1", false: "Draw 3"
    bool isAutoTapMoveSet = true;
    bool isAutoHintSet = true;
    OrientationType orientationType = OrientationType::Auto;
    int32_t stockRuns = 3;
    bool isAutoCoverCard = false; // content, not used by the game
    bool isHandSet = true;
    bool isScoreSet = true;
    bool isMoveTimeSet = true;
    bool isEffectSet = true;
    bool isCongratsScreenSet = true;
    bool isClearAllMode = false; // also the statistics column
    bool isPrevClearAllMode = false;
    bool isHighLightMode = true;
    int32_t visualPlayBackgroundSet = 0;
    int32_t visualCardBacksSet = 0;
    int32_t visualCardFacesSet = 0;
    bool randomDeal = false;
    int32_t scoreComulativeVegasOne = 0;
    int32_t scoreComulativeVegasThree = 0;
    int32_t danceCurrentCounter = 0;
    std::vector<int32_t> calendarRankLevelUp; // content: medal thresholds, ascending
    int32_t danceTotalCounter = 31;           // content
    int32_t overflowRecordLimit = 0;          // content, not used by the game
    std::string textAssetOneCard;             // content: resource name of the Draw 1 deal list
    std::string textAssetThreeCards;          // content: resource name of the Draw 3 deal list
    std::string url;                          // content: store link appended to the share text
    std::string deviceUniqueIdentifier;
    std::string playerName;
    int32_t startDay = 0;
    int32_t startMonth = 0;
    int32_t startYear = 0;
    bool isCalendarGame = false;
    bool isGameWon = false;
    std::array<std::string, 2> calendarData; // deal text and solution text of the chosen day
    int32_t calendarGameDay = 0;
    int32_t calendarGameMonth = 0;
    int32_t calendarGameYear = 0;
    int32_t calendarTryEarnPoints = 0;
    bool calendarIsOneCardSet = false;
    bool isGameStarted = false;
    bool isMenu = false;
    bool isCriticalChanges = false;
    bool isSocial = false;
};

} // namespace storage
