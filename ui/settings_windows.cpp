/*
 * Puts the settings-related windows and their script hooks in place. RegisterSettingsWindows hands
 * over the window templates, then two state members whose lambdas read the current settings and
 * the open window at the moment they are asked. The three script commands check their arguments
 * first, throwing ScriptError on bad input, then queue input or count launches and run frames so
 * that the program reacts before the next command.
 */
#include "ui/settings_windows.h"

#include "platform/input.h"
#include "platform/script.h"
#include "platform/templates.h"
#include "platform/world.h"
#include "storage/content_records.h"
#include "storage/game_settings.h"
#include "storage/player_pref_api.h"
#include "ui/main_menu_screen.h"
#include "ui/manual_screen.h"
#include "ui/picker_screens.h"
#include "ui/rate_us_controller.h"
#include "ui/settings_screen.h"

#include <cmath>

namespace ui {
namespace {

float Number(const std::string& word, const char* command) {
    try {
        // std::stof stops at the first character it can't use, so "12px" would give 12 with `used`
        // at 2. Comparing that with the word's length of 4 turns it down, and isfinite turns down
        // "inf" and "nan", which stof also accepts.
        size_t used = 0;
        float value = std::stof(word, &used);
        if (used == word.size() && std::isfinite(value)) return value;
    } catch (const std::exception&) {
    }
    throw platform::ScriptError(std::string(command) + ": not a number: " + word);
}

// launches N: what N more starts of the program do for the review prompt.
void Launches(platform::ScriptContext& ctx, const std::vector<std::string>& args) {
    if (args.size() != 1) throw platform::ScriptError("launches takes one count");
    float count = Number(args[0], "launches");
    // The floor test refuses fractions such as 2.5, and the range is checked while the value is
    // still a float, so the cast in the loop below is exact.
    if (count < 1 || count > 1000 || count != std::floor(count))
        throw platform::ScriptError("launches: the count must be a whole number from 1 to 1000");
    for (int i = 0; i < static_cast<int>(count); ++i) RateUsController::Instance().CountLaunch();
    ctx.RunFrames(1);
}

// wheel STEPS [X Y]: turns the mouse wheel over a screen point (the middle of the screen by default).
void Wheel(platform::ScriptContext& ctx, const std::vector<std::string>& args) {
    if (args.size() != 1 && args.size() != 3) throw platform::ScriptError("wheel takes STEPS [X Y]");
    float steps = Number(args[0], "wheel");
    platform::Vec2 at{platform::Screen::width * 0.5f, platform::Screen::height * 0.5f};
    if (args.size() == 3) at = {Number(args[1], "wheel"), Number(args[2], "wheel")};
    platform::Input::QueueWheel(steps, at);
    ctx.RunFrames(1);
}

// drag X1 Y1 X2 Y2: press at one point, move to the other over ten frames, release there.
void Drag(platform::ScriptContext& ctx, const std::vector<std::string>& args) {
    if (args.size() != 4) throw platform::ScriptError("drag takes X1 Y1 X2 Y2");
    platform::Vec2 from{Number(args[0], "drag"), Number(args[1], "drag")};
    platform::Vec2 to{Number(args[2], "drag"), Number(args[3], "drag")};
    platform::Input::QueuePointerDown(from);
    ctx.RunFrames(1);
    constexpr int kSteps = 10;
    // Starts at 1 because the press already happened at `from`. A drag from x 100 to x 200 moves
    // to 110, 120 and so on, and the tenth step lands on 200 before the release there.
    for (int i = 1; i <= kSteps; ++i) {
        float t = static_cast<float>(i) / kSteps;
        platform::Input::QueuePointerMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        // One frame per step lets the program see a gradual movement instead of one jump.
        ctx.RunFrames(1);
    }
    platform::Input::QueuePointerUp(to);
    ctx.RunFrames(1);
}

} // namespace

void RegisterSettingsWindows() {
    const storage::WindowSettings& w = storage::WindowSettings::Instance();
    if (!w.SettingsPref.empty()) platform::Templates::Register(w.SettingsPref, BuildSettingsWindow);
    RegisterPickerTemplates();
    RegisterHelpTemplates();
    RegisterMainMenuTemplate();

    platform::ScriptState::Add("settings", [] {
        // Goes through the same text that BuildSetting produces, so a script sees the record's own
        // form. If it doesn't parse or has no "settings" entry, the script gets an empty object.
        auto record = platform::ParseJson(storage::PlayerPrefAPI::BuildSetting(storage::GameSettings::Instance()));
        return record && record->contains("settings") ? (*record)["settings"] : platform::Json::object();
    });
    platform::ScriptState::Add("switches", [] {
        return SettingsScreen::instance ? SettingsScreen::instance->Switches() : platform::Json::object();
    });
    platform::ScriptCommands::Register("launches", Launches);
    platform::ScriptCommands::Register("wheel", Wheel);
    platform::ScriptCommands::Register("drag", Drag);
}

} // namespace ui
