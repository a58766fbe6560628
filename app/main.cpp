#include "app/options.h"
#include "app/test_scene.h"

#include "board/art/card_face.h"
#include "board/art/contact_sheet.h"
#include "board/art/image_settings.h"
#include "board/board_layout.h"
#include "board/stage_scene.h"
#include "calendar/calendar_io_manager.h"
#include "calendar/calendar_window.h"
#include "engine/solver/solve_function.h"
#include "engine/utils.h"
#include "framework/ads/ads_setup.h"
#include "framework/ads/app_lovin_manager.h"
#include "framework/analytics/analytics_manager.h"
#include "framework/backend/backend_manager.h"
#include "framework/notifications/notifications_manager.h"
#include "framework/notifications/rate_manager.h"
#include "framework/services/dispatcher.h"
#include "framework/startup/gdpr_manager.h"
#include "framework/startup/logo_scene_manager.h"
#include "session/saved_game_file.h"
#include "storage/content_records.h"
#include "storage/game_progress.h"
#include "storage/game_settings.h"
#include "storage/player_prefs.h"
#include "storage/save_on_pause.h"
#include "storage/script_commands.h"
#include "ui/main_menu_screen.h"
#include "ui/settings_screen.h"
#include "ui/ui_setup.h"

#include "platform/attribution.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/consent.h"
#include "platform/content.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/notification_center.h"
#include "platform/prefs.h"
#include "platform/web.h"
#include "platform/world.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>

namespace {

int Fail(const std::string& message, int code) {
    std::fprintf(stderr, "cardelia: %s\n", message.c_str());
    return code;
}

// --contact-sheet: every picture of a face set on one PNG, headless, then exit.
int WriteContactSheet(const app::Options& options) {
    using namespace platform;
    if (!InitVideo(true)) return Fail("cannot start offscreen rendering", 1);
    try {
        size_t sets = board::art::ImageSettings::Instance().cardFaceGroups.size();
        if (static_cast<size_t>(options.faceSet) >= sets)
            return Fail("no face set " + std::to_string(options.faceSet) + " (there are " + std::to_string(sets) + ")",
                        2);
        Image sheet = board::art::RenderContactSheet(options.faceSet);
        if (!SavePng(sheet, options.contactSheet)) return Fail("cannot write " + options.contactSheet, 1);
    } catch (const std::exception& error) {
        return Fail(error.what(), 1);
    }
    return 0;
}

// The records the game cannot start without. A missing or broken one is one line naming its file and exit 1
// (the others - sounds, dance tracks, art, deal lists - fall back to defaults and log why).
std::optional<std::string> CheckRequiredContent() {
    struct Record {
        const char* name;
        std::function<void()> load;
    };
    const Record records[] = {
        {"GameSettings", [] { storage::GameSettings::Instance(); }},
        {"WindowsSettings", [] { storage::WindowSettings::Instance(); }},
        {board::BoardLayout::kResource, [] { board::BoardLayout::Instance(); }},
    };
    for (const Record& record : records) {
        try {
            record.load();
        } catch (const std::exception& error) {
            auto path = platform::Content::Find(record.name)
                            .value_or(platform::Content::Root() / (std::string(record.name) + ".json"));
            return "content file " + path.string() + ": " + error.what();
        }
    }
    return std::nullopt;
}

int Main(const app::Options& options) {
    using namespace platform;
    if (options.seed) SolitaireEngine::Utility::Utils::SetGlobalSeed(*options.seed);
    // Solvable deals made in the game are the ones the exact solver proves winnable.
    SolitaireEngine::Pyramid::UseExactSolverForSolvableDeals();
    if (!options.contactSheet.empty()) return WriteContactSheet(options);
    if (options.dataDir) DataFolder::Set(*options.dataDir);
    if (auto error = DataFolder::Prepare()) return Fail(*error, 1);
    if (!options.script.empty() && options.script != "-") {
        std::error_code error;
        // Reading a folder gives no lines at all, which would pass for an empty script.
        if (std::filesystem::is_directory(options.script, error))
            return Fail("cannot read script " + options.script + ": it is a folder", 1);
    }
    // Saves are written to a temporary file and renamed; a run killed in between leaves the temporary file.
    RemoveStaleTempFilesIn(DataFolder::Path());
    Prefs::Open(DataFolder::Path());
    // The game in progress: resumed at the game's first deal, written after every action.
    session::SavedGameFile::Open(DataFolder::Path());
    storage::SaveOnApplicationPause();
    Clock::SetToday(options.today);
    // The framework's settings record comes first: without it nothing else runs.
    if (auto record = framework::LoadZentuSettings(); !record.settings) {
        for (size_t start = 0, end; start < record.error.size(); start = end + 1) {
            end = std::min(record.error.find('\n', start), record.error.size());
            Log::Error(record.error.substr(start, end - start));
        }
        return -1;
    }
    ConsentPackage::Open(DataFolder::Path());
    if (options.backend) framework::SetBackendServerOverride(*options.backend);
    if (options.consentRegion)
        ConsentPackage::SetRegion(*options.consentRegion == "eu" ? ConsentRegion::Eu : ConsentRegion::Other);
    bool skipIntro = options.skipIntro || (!options.script.empty() && !options.intro);
    framework::RegisterStartupScene({.skipIntro = skipIntro, .regionGiven = options.consentRegion.has_value()});
    // The phone services' stand-ins keep their files in the data folder; a window shows due reminders.
    AttributionService::Open(DataFolder::Path());
    NotificationCenter::Open(DataFolder::Path());
    NotificationCenter::SetDesktopDisplay(!options.headless);
    framework::RegisterAnalytics();
    framework::RegisterNotifications();
    framework::RegisterRate();
    if (auto error = CheckRequiredContent()) return Fail(*error, 1);

    app::RegisterTestScene();
    storage::RegisterScriptCommands();
    ui::RegisterUi();
    // The settings window's "Privacy" entry opens the consent choices where the consent rules apply.
    ui::SettingsScreen::showConsent = framework::ShowGdprSeleccionar;
    ui::SettingsScreen::consentApplies = ConsentPackage::IsApplicable;
    // The menu's daily badge reads today's medal from the calendar's own records.
    ui::MainMenuScreen::dayMedal = [](const Date& day) {
        return calendar::CalendarIOManager().GetDayMedal(day.day, day.month, day.year);
    };
    calendar::RegisterCalendar();
    board::RegisterStageScene({.crossCheck = options.crossCheck,
                               .buildHud =
                                   [](platform::World& world) {
                                       ui::BuildStageUi(world);
                                       calendar::BuildStageCalendar(world);
                                   },
                               .extraState = ui::UiState});
    // What the start-up scene does before the game: the saved settings, the player's name and the daily
    // challenges' start date.
    storage::GameProgress::InitPlayerPref();
    storage::GameProgress::InitNamePref();
    storage::GameProgress::InitCalendarPref();
    // The one main-thread queue of the run: work handed over from other threads runs here each frame.
    framework::Dispatcher dispatcher;
    World::Get().AddFrameHook([&dispatcher] { dispatcher.Update(); });
    // The framework's managers live across scene loads; the ad mediation manager is one of them.
    framework::SetUpAdvertisement({.network = options.ads, .seed = options.seed});
    framework::AddManagersPart("ads", [](Node& managers, const framework::OrvikSettings&) {
        framework::CreateAdvertisement(managers);
    });
    framework::AppLovinManager::hasAdsConsent = framework::GDPRManager::IsAdsConsent;

    LoopOptions loopOptions;
    loopOptions.headless = options.headless;
    loopOptions.width = options.width;
    loopOptions.height = options.height;
    loopOptions.frames = options.frames;
    loopOptions.seconds = options.seconds;
    loopOptions.screenshot = options.screenshot;
    if (!options.headless) loopOptions.icon = board::art::PaintAppIcon(64);
    if (!options.script.empty()) {
        // A script decides when the run ends; start-up waits are skipped so it reaches the game at once.
        loopOptions.frames.reset();
        loopOptions.seconds.reset();
        Loop::SetSkipStartupDelays(!options.intro);
    }
    if (options.headless) {
        Log::SetMinimumLevel(LogLevel::Warning);
        // Nobody is there to see a browser open; the links are only recorded.
        Application::SetUrlOpening(UrlOpening::Record);
    }

    Loop loop;
    if (auto error = loop.Open(loopOptions)) return Fail(*error, 1);
    // Headless runs are silent and open no audio device at all (closing even the dummy one holds the exit up
    // by tens of milliseconds); a driver asked for by name, such as "disk" to record the mix, is opened. A
    // window plays through the machine's sound card when it has one.
    const char* audioDriver = std::getenv("SDL_AUDIODRIVER");
    bool namedDriver = audioDriver && std::string(audioDriver) != "dummy";
    if (!options.headless || namedDriver) Audio::Init();
    World::Get().LoadScene(options.testScene || !World::HasScene("Stage") ? "Test" : framework::kStartupSceneName);
    // Skipped, the start-up is over before the first frame, so a script starts on the game.
    if (skipIntro) framework::SkipStartup();

    int code = 0;
    if (!options.script.empty()) {
        if (options.script == "-") {
            code = RunScript(loop, std::cin, std::cout, std::cerr);
        } else {
            std::ifstream file(options.script);
            if (!file) return Fail("cannot read script " + options.script, 1);
            code = RunScript(loop, file, std::cout, std::cerr);
        }
        // What the run changed (the launch count) goes to disk while the picture is written.
        Prefs::SaveInBackground();
        if (code == 0 && !options.screenshot.empty() && !loop.SaveScreenshot(options.screenshot))
            code = Fail("cannot write screenshot " + options.screenshot, 1);
    } else {
        code = loop.Run();
    }
    // The quitting saves: the preferences the run changed are flushed to disk on a thread of their own while
    // the scene closes and writes its own (the play time), so the program waits for one flush, not two in a row.
    Prefs::SaveInBackground();
    World::Reset();
    // What the scene's teardown left in the store (the rate manager's play time) is noted down without
    // waiting for the disk; the next start reads the note, and a flush then writes it to the store's file.
    Quorvel::PlayerPrefs::FlushAtQuit();
    Audio::Shutdown();
    Web::Shutdown();
    // Waits for the background write, and writes again only what the scene's teardown changed.
    Prefs::Save();
    return code;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::ParseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "cardelia: %s\n%s\n", parsed.error.c_str(), app::UsageLine());
        return 2;
    }
    if (parsed.options.help) {
        std::printf("%s\n\n%s", app::UsageLine(), app::HelpText());
        return 0;
    }
    if (parsed.options.version) {
        std::printf("cardelia %s\n", CARDELIA_VERSION);
        return 0;
    }
    int code = Main(parsed.options);
    SDL_Quit();
    return code;
}
