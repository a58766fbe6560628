#pragma once

#include "platform/ad_network.h"
#include "platform/clock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

// What the command line asked for.
struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::optional<std::string> dataDir;
    int width = 1280;
    int height = 800;
    bool sizeGiven = false;
    std::optional<int> frames;
    std::optional<double> seconds;
    std::string screenshot;
    std::optional<uint64_t> seed;
    std::optional<platform::Date> today;
    std::string script; // "-" for standard input
    std::string contactSheet;
    int faceSet = 0;
    bool crossCheck = false;
    bool testScene = false;
    platform::AdNetworkOverrides ads;         // --ads fill=R,latency=S,fail=MODE
    bool intro = false;                       // run the start-up scene with its waits and prompts under a script
    bool skipIntro = false;                   // go straight to the game in the window
    std::optional<std::string> consentRegion; // "eu" or "other"
    std::optional<std::string> backend;       // the score backend's address, http:// or https://
};

struct ParseResult {
    Options options;
    std::string error; // empty when the command line was good
};

ParseResult ParseOptions(const std::vector<std::string>& args);
const char* UsageLine();
const char* HelpText();

} // namespace app
