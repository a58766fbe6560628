#pragma once

#include "platform/json.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace storage {

enum class OrientationType : int32_t { Auto = 0, Portrait = 1, LandSpace = 2 };

// The player's lasting choices with the values a fresh install starts with: the one table of their defaults.
// GameSettings starts from it (before the content record is laid over it), a fresh install applies it
// again, and the developer reset applies it with its own changes (DeveloperReset).
struct PlayerChoices {
    bool isSoundSet = true;
    bool isStandardSet = true;
    bool isComulativeVegasSet = false;
    bool isOneCardSet = false; // true: "Draw 1", false: "Draw 3"
    bool isAutoTapMoveSet = true;
    bool isAutoHintSet = true;
    OrientationType orientationType = OrientationType::Auto;
    bool isHandSet = true;
    bool isScoreSet = true;
    bool isMoveTimeSet = true;
    bool isEffectSet = true;
    bool isCongratsScreenSet = true;
    bool isClearAllMode = false; // also the statistics column
    bool isPrevClearAllMode = false;
    bool isHighLightMode = true;
    bool isLostCheckSet = true;     // the notice when the game on the table can no longer be won
    bool isWinnableHintSet = false; // a hint points at a move after which the game can still be won
    int32_t visualPlayBackgroundSet = 0;
    int32_t visualCardBacksSet = 0;
    int32_t visualCardFacesSet = 0;
    int32_t scoreComulativeVegasOne = 0;
    int32_t scoreComulativeVegasThree = 0;
    int32_t danceCurrentCounter = 0;

    // The choices a fresh install starts with (the defaults above).
    static PlayerChoices FreshInstall() { return {}; }
    // The developer reset's choices: a fresh install's, but Draw 1 instead of Draw 3. (The reset also sets
    // one stock run and a fixed start date, which are not among these choices.)
    static PlayerChoices DeveloperReset() {
        PlayerChoices choices;
        choices.isOneCardSet = true;
        return choices;
    }
};

// The one shared record of the player's choices and the current game mode, read and written directly by
// every screen. Its starting values come from the content record "GameSettings"; PlayerPrefAPI stores the
// lasting part of it under the preference key "Setting".
class GameSettings : public PlayerChoices {
public:
    // The shared record, loaded from the content record "GameSettings" on first use (raises
    // "Asset can't found" when it is missing).
    static GameSettings& Instance();
    // Forgets the shared record; the next Instance() loads it again (tests, developer reset of content).
    static void Reset();
    // A record with the code's own defaults overlaid by the members of a content record.
    static GameSettings FromContent(const platform::Json& record);

    // The choices of PlayerChoices, then:
    int32_t stockRuns = 3;        // a fresh install keeps the content's value
    bool isAutoCoverCard = false; // content, not used by the game
    bool randomDeal = false;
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
