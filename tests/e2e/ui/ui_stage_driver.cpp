// Runs the game scene headless with the real HUD and windows under the script driver, the way the game
// program does, for the end-to-end tests of the screens in a build without the program:
//   ui_stage_driver [--headless] [--seed N] [--size WxH] [--data-dir DIR] --script FILE|-
#include "board/stage_scene.h"
#include "engine/utils.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/prefs.h"
#include "platform/world.h"
#include "ui/ui_setup.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

// Options are handled first because the folder, preferences and scene setup below depend on them.
// It returns 2 for an unknown option or missing value, 1 when setup or opening the script fails,
// and otherwise the result of RunScript.
int main(int argc, char** argv) {
    using namespace platform;
    std::string script;
    std::string dataDir;
    LoopOptions loopOptions;
    // Set before parsing, so --headless is accepted below but changes nothing.
    loopOptions.headless = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "missing value for %s\n", a.c_str());
                std::exit(2);
            }
            // Advances the loop's own index, so the value is not read again as an option.
            return argv[++i];
        };
        if (a == "--script") script = next();
        else if (a == "--seed") SolitaireEngine::Utility::Utils::SetGlobalSeed(std::stoull(next()));
        else if (a == "--data-dir") dataDir = next();
        else if (a == "--size") {
            std::string size = next();
            auto x = size.find('x');
            // For "800x600", x is 3: the part before it gives width 800 and the part from 4 on
            // gives height 600.
            loopOptions.width = std::stoi(size.substr(0, x));
            loopOptions.height = std::stoi(size.substr(x + 1));
        } else if (a == "--headless") {
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (!dataDir.empty()) DataFolder::Set(dataDir);
    if (auto error = DataFolder::Prepare()) return std::fprintf(stderr, "%s\n", error->c_str()), 1;
    Prefs::Open(DataFolder::Path());
    Log::SetMinimumLevel(LogLevel::Warning);
    // SDL reads this variable when audio starts, so it must be set before the loop opens. The 1
    // replaces a value already in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ui::RegisterUi();
    board::RegisterStageScene({.buildHud = ui::BuildStageUi, .extraState = ui::UiState});
    Loop::SetSkipStartupDelays(true);
    int code = 0;
    {
        // The inner block ends the loop's life before SDL_Quit runs.
        Loop loop;
        if (auto error = loop.Open(loopOptions)) return std::fprintf(stderr, "%s\n", error->c_str()), 1;
        World::Get().LoadScene("Stage");
        if (script == "-") {
            code = RunScript(loop, std::cin, std::cout, std::cerr);
        } else {
            std::ifstream file(script);
            if (!file) return std::fprintf(stderr, "cannot read script %s\n", script.c_str()), 1;
            code = RunScript(loop, file, std::cout, std::cerr);
        }
        // Empties the world while the loop still exists.
        World::Reset();
    }
    Prefs::Save();
    SDL_Quit();
    return code;
}
