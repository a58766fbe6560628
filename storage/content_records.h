#pragma once

#include "platform/json.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace storage {

// Sound clips of the game's effects, by clip name (the sound player makes each clip from its name).
struct SoundSettings {
    std::vector<std::string> shift, foley, creack, up, down, error, win, claps;
    std::string buttonClick, destroyTwoCard, destroyKCard, missCard, clearRowCard, startNew, touchCard, undoCard,
        drawCard, hintCard;

    // Loaded from the content record "SoundSettings" on first use; raises "Asset can't found" when missing.
    static const SoundSettings& Instance();
    static SoundSettings FromJson(const platform::Json& record);
};

// The template name of every window the pop-up manager opens.
struct WindowSettings {
    std::string CenterPref, StatsPref, SettingsPref, CardBackPref, PlayBackgroundPref, ManualPref, RulePref,
        ControlPref, ScoringPref, DailyPref, TipsPref, ResultPref, ScrollPref, DialogPref, InputPref, CollectionPref,
        EarnMedalPref, CalendarPref, WinPref, CardFacePref;

    // Loaded from the content record "WindowsSettings" on first use; raises "Asset can't found" when missing.
    static const WindowSettings& Instance();
    static WindowSettings FromJson(const platform::Json& record);
};

struct TrackPoint {
    float x = 0.0f; // 0 to 1 across the dance area
    float y = 0.0f; // 0 to 1 up the dance area
    bool operator==(const TrackPoint&) const = default;
};

// Named closed tracks of the win celebration's figures, points in the unit square.
struct AnimationSettings {
    std::map<std::string, std::vector<TrackPoint>> tracks;

    // The points of a track; empty for a name the record does not hold (the figure is then not valid).
    const std::vector<TrackPoint>& Track(const std::string& name) const;

    // Loaded from the content record "AnimationSettings" on first use. A missing or broken record is
    // logged and gives no tracks, so the celebration simply does not start.
    static const AnimationSettings& Instance();
    static AnimationSettings FromJson(const platform::Json& record);
};

// Forgets the loaded records (tests).
void ResetContentRecords();

namespace content_messages {
inline constexpr const char* kNoAnimationSettings = "AnimationSettings can't be loaded: ";
} // namespace content_messages

} // namespace storage
