/*
 * Configures the ad network and connects it to the frame loop, to the script command and to the
 * state line. A script's words go through AdsCommand, which changes the network's behaviour or
 * taps the close control of the ad on screen; AdvertisementState then reads the effect back from
 * the network, the live manager and the preferences. No state is kept here: it lives in AdNetwork
 * and in the manager that CreateAdvertisement puts into the scene.
 */
#include "framework/ads/ads_setup.h"

#include "framework/ads/ad_settings.h"
#include "framework/ads/advertisement_manager.h"
#include "framework/ads/advertisement_testing.h"
#include "platform/script.h"
#include "platform/world.h"
#include "storage/player_prefs.h"

#include <cmath>
#include <sstream>

namespace framework {
namespace {

using platform::AdFormat;
using platform::AdNetwork;

// Accepts the text only if the whole of it is one finite number: "0.5" passes, while "0.5x" leaves
// an x behind and is refused. The classic locale keeps the point as the decimal sign whatever the
// global locale is.
double Number(const std::string& text, const char* what) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    // The stream state is tested before peek, because a peek at the end of the text can itself set
    // the fail bit.
    if (text.empty() || !in || in.peek() != std::char_traits<char>::eof() || !std::isfinite(value))
        throw platform::ScriptError(std::string("ads ") + what + " needs a number, not \"" + text + "\"");
    return value;
}

// The middle is taken in local space and only then mapped to the world and the screen, so it also
// holds for a moved or scaled node.
platform::Vec2 ScreenCentre(const platform::Node& node) {
    platform::Rect local = node.LocalRect();
    platform::Vec2 centre = node.WorldMatrix().Apply({local.x + local.width * 0.5f, local.y + local.height * 0.5f});
    return node.SceneToScreen(centre);
}

// ads fill RATE | ads latency SECONDS | ads fail load|display|none | ads close
void AdsCommand(platform::ScriptContext& context, const std::vector<std::string>& args) {
    const char* usage = "ads takes fill RATE, latency SECONDS, fail load|display|none or close";
    if (args.empty()) throw platform::ScriptError(usage);
    const std::string& what = args[0];
    if (what == "close") {
        if (args.size() != 1) throw platform::ScriptError(usage);
        if (!AdNetwork::OnScreen()) throw platform::ScriptError("no ad on screen");
        // The player waits for the close control, then taps it.
        double limit = std::max(AdNetwork::Config().interstitialSeconds, AdNetwork::Config().rewardedSeconds) + 1.0;
        // The limit is the longer of the two ad lengths plus one second, so 5 and 30 give 31,
        // whichever format is showing.
        if (!context.RunUntil([] { return AdNetwork::CloseControl() != nullptr; }, limit))
            throw platform::ScriptError("the ad's close control did not appear");
        platform::Vec2 at = ScreenCentre(*AdNetwork::CloseControl());
        context.Tap(at.x, at.y);
        return;
    }
    // The remaining forms take exactly one value, so a bare word ends in the usage text.
    if (args.size() != 2) throw platform::ScriptError(usage);
    if (what == "fill") {
        double rate = Number(args[1], "fill");
        if (rate < 0.0 || rate > 1.0) throw platform::ScriptError("ads fill needs a rate from 0 to 1");
        AdNetwork::SetFillRate(rate);
    } else if (what == "latency") {
        double seconds = Number(args[1], "latency");
        if (seconds < 0.0) throw platform::ScriptError("ads latency needs seconds, 0 or more");
        AdNetwork::SetLatency(seconds);
    } else if (what == "fail") {
        auto mode = platform::ParseAdFailMode(args[1]);
        if (!mode) throw platform::ScriptError("ads fail takes load, display or none");
        AdNetwork::SetFailMode(*mode);
    } else {
        throw platform::ScriptError(usage);
    }
}

} // namespace

platform::Json AdvertisementState() {
    platform::Json state = platform::Json::object();
    state["interstitialShown"] = AdNetwork::DisplayedCount(AdFormat::Interstitial);
    state["rewardedShown"] = AdNetwork::DisplayedCount(AdFormat::Rewarded);
    state["banner"] = AdNetwork::BannerVisible();
    auto onScreen = AdNetwork::OnScreen();
    if (!onScreen) state["onScreen"] = nullptr;
    else state["onScreen"] = *onScreen == AdFormat::Rewarded ? "rewarded" : "interstitial";
    // Without a live manager the entry is false, not absent.
    AdvertisementManager* manager = AdvertisementManager::Instance();
    state["paused"] = manager && manager->Paused();
    state["levels"] = Quorvel::PlayerPrefs::GetInt(ad_messages::kLevelsKey, 0);
    return state;
}

// Each call adds another frame hook, so a second call would advance the network twice per frame.
void SetUpAdvertisement(const AdvertisementSetup& setup) {
    platform::AdNetworkConfig config = AdNetworkDefaults();
    // The overrides must be in the local copy before Configure receives it.
    setup.network.ApplyTo(config);
    AdNetwork::Configure(config);
    // The seed is optional, so 0 counts as a seed like any other value.
    if (setup.seed) AdNetwork::Seed(*setup.seed);
    // The network keeps real time: its loads and countdowns go on while an ad holds game time.
    platform::World::Get().AddFrameHook([] { AdNetwork::Update(platform::Time::unscaledDeltaTime); });
    platform::ScriptCommands::Register("ads", AdsCommand);
    platform::ScriptState::Add("ads", AdvertisementState);
}

platform::Node& CreateAdvertisement(platform::Node& parent) {
    platform::Node& node = parent.AddChild("Advertisement");
    node.Add<AdvertisementManager>();
    AddAdvertisementTesting(node);
    return node;
}

} // namespace framework
