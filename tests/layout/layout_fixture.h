#pragma once

#include "layout/device_orientation_handler.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/world.h"
#include "storage/game_settings.h"
#include "tests/platform/core/fixture.h"

#include <optional>
#include <string>
#include <vector>

namespace layout::testing {

// A world with a device whose orientation the test sets, and the game settings at their defaults.
class LayoutTest : public platform::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        platform::Prefs::Open({});
        storage::GameSettings::Reset();
        device = kPortrait;
        DeviceOrientationHandler::deviceSource = [this] { return device; };
        log.emplace();
    }
    void TearDown() override {
        WorldTest::TearDown();
        DeviceOrientationHandler::deviceSource = nullptr;
        log.reset();
        storage::GameSettings::Reset();
    }
    static storage::GameSettings& Settings() { return storage::GameSettings::Instance(); }
    // Runs frames until this many seconds of game time have passed.
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5)); }
    // The lines logged since the last call that contain `part`.
    std::vector<std::string> Logged(const std::string& part) {
        std::vector<std::string> lines;
        for (const std::string& line : log->Lines())
            if (line.find(part) != std::string::npos) lines.push_back(line);
        log->Clear();
        return lines;
    }

    int32_t device = kPortrait;
    std::optional<platform::LogCapture> log;
};

} // namespace layout::testing
