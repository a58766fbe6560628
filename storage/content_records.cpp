/*
 * Turns the JSON content records for sounds, windows and animations into plain structs and keeps
 * one loaded copy of each until a reset. An Instance() call looks at its slot in the shared Loaded
 * object and, when that is empty, fills it through LoadJson and FromJson. The FromJson functions
 * don't touch those slots, so they can be run on a record by itself. The Take helpers let a member
 * that is missing or of the wrong kind leave the struct's default in place.
 */
#include "storage/content_records.h"

#include "platform/content.h"
#include "platform/error.h"
#include "platform/log.h"

#include <memory>
#include <optional>

namespace storage {
namespace {

void Take(const platform::Json& record, const char* name, std::string& field) {
    if (auto it = record.find(name); it != record.end() && it->is_string()) field = it->get<std::string>();
}

// The old list is cleared only once the member is known to be an array, so a wrong kind keeps it
// whole. Items that are not strings are dropped: ["a", 3, "b"] gives "a" and "b".
void Take(const platform::Json& record, const char* name, std::vector<std::string>& field) {
    auto it = record.find(name);
    if (it == record.end() || !it->is_array()) return;
    field.clear();
    for (const auto& item : *it)
        if (item.is_string()) field.push_back(item.get<std::string>());
}

// An empty optional means "not loaded yet", which is different from a loaded record with empty
// fields.
struct Loaded {
    std::optional<SoundSettings> sound;
    std::optional<WindowSettings> windows;
    std::optional<AnimationSettings> animation;
};

Loaded& Records() {
    static Loaded loaded;
    return loaded;
}

} // namespace

SoundSettings SoundSettings::FromJson(const platform::Json& r) {
    SoundSettings s;
    if (!r.is_object()) return s;
    Take(r, "shift", s.shift);
    Take(r, "foley", s.foley);
    Take(r, "creack", s.creack);
    Take(r, "up", s.up);
    Take(r, "down", s.down);
    Take(r, "error", s.error);
    Take(r, "win", s.win);
    Take(r, "claps", s.claps);
    Take(r, "buttonClick", s.buttonClick);
    Take(r, "destroyTwoCard", s.destroyTwoCard);
    Take(r, "destroyKCard", s.destroyKCard);
    Take(r, "missCard", s.missCard);
    Take(r, "clearRowCard", s.clearRowCard);
    Take(r, "startNew", s.startNew);
    Take(r, "touchCard", s.touchCard);
    Take(r, "undoCard", s.undoCard);
    Take(r, "drawCard", s.drawCard);
    Take(r, "hintCard", s.hintCard);
    return s;
}

const SoundSettings& SoundSettings::Instance() {
    auto& slot = Records().sound;
    // If LoadJson raises, the assignment never happens and the slot stays empty, so the next call
    // tries the load again.
    if (!slot) slot = FromJson(platform::Content::LoadJson("SoundSettings"));
    return *slot;
}

WindowSettings WindowSettings::FromJson(const platform::Json& r) {
    WindowSettings w;
    if (!r.is_object()) return w;
    Take(r, "CenterPref", w.CenterPref);
    Take(r, "StatsPref", w.StatsPref);
    Take(r, "SettingsPref", w.SettingsPref);
    Take(r, "CardBackPref", w.CardBackPref);
    Take(r, "PlayBackgroundPref", w.PlayBackgroundPref);
    Take(r, "ManualPref", w.ManualPref);
    Take(r, "RulePref", w.RulePref);
    Take(r, "ControlPref", w.ControlPref);
    Take(r, "ScoringPref", w.ScoringPref);
    Take(r, "DailyPref", w.DailyPref);
    Take(r, "TipsPref", w.TipsPref);
    Take(r, "ResultPref", w.ResultPref);
    Take(r, "ScrollPref", w.ScrollPref);
    Take(r, "DialogPref", w.DialogPref);
    Take(r, "InputPref", w.InputPref);
    Take(r, "CollectionPref", w.CollectionPref);
    Take(r, "EarnMedalPref", w.EarnMedalPref);
    Take(r, "CalendarPref", w.CalendarPref);
    Take(r, "WinPref", w.WinPref);
    Take(r, "CardFacePref", w.CardFacePref);
    return w;
}

const WindowSettings& WindowSettings::Instance() {
    auto& slot = Records().windows;
    // The record's name has an "s" after "Window" that the type's name lacks; the lookup needs
    // this exact text.
    if (!slot) slot = FromJson(platform::Content::LoadJson("WindowsSettings"));
    return *slot;
}

const std::vector<TrackPoint>& AnimationSettings::Track(const std::string& name) const {
    // Static, because the function returns a reference and the empty list must outlive the call.
    static const std::vector<TrackPoint> none;
    auto it = tracks.find(name);
    return it == tracks.end() ? none : it->second;
}

// {"Star":[[x,y],...],...}; a point that is not a pair of numbers is skipped.
AnimationSettings AnimationSettings::FromJson(const platform::Json& r) {
    AnimationSettings a;
    if (!r.is_object()) return a;
    for (const auto& [name, points] : r.items()) {
        if (!points.is_array()) continue;
        // The entry is made before its points are checked, so a track with no usable point exists
        // with an empty list. Track() gives the same result for it as for an unknown name.
        std::vector<TrackPoint>& track = a.tracks[name];
        for (const auto& p : points)
            if (p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number())
                track.push_back({p[0].get<float>(), p[1].get<float>()});
    }
    return a;
}

const AnimationSettings& AnimationSettings::Instance() {
    auto& slot = Records().animation;
    if (!slot) {
        try {
            slot = FromJson(platform::Content::LoadJson("AnimationSettings"));
        } catch (const platform::GameError& error) {
            platform::Log::Error(std::string(content_messages::kNoAnimationSettings) + error.what());
            // Filling the slot with an empty value makes the failure final until a reset: later
            // calls find a record and neither load nor log again.
            slot = AnimationSettings{};
        }
    }
    return *slot;
}

// Destroys the stored structs, so references obtained from Instance() or Track() earlier must not
// be used afterwards.
void ResetContentRecords() { Records() = Loaded{}; }

} // namespace storage
