/*
 * Decides when to ask the player for a rating and carries the request out, through the store's
 * review flow or the game's own dialog. Start reads the play time, the next time mark and the
 * launch count from the preferences; Decide weighs them against the settings, and tryToShowRate
 * picks the route. _gameTime holds only earlier runs: the current run is added by
 * SecondsThisLaunch wherever a total is needed, and joins the stored value when the component is
 * destroyed.
 */
#include "framework/notifications/rate_manager.h"

#include "framework/ads/advertisement_manager.h"
#include "framework/services/dispatcher.h"
#include "framework/services/message_manager.h"
#include "framework/startup/logo_scene_manager.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/script.h"
#include "platform/sprite.h"
#include "platform/store_review.h"
#include "platform/templates.h"
#include "platform/world.h"
#include "storage/player_prefs.h"
#include "ui/ui_kit.h"

#include <algorithm>

namespace framework {

using Prefs = Quorvel::PlayerPrefs;
using platform::Log;
using platform::StoreReview;

void RateManager::Awake() {
    if (Instance && Instance != this && Instance->Alive()) {
        platform::Destroy(node());
        return;
    }
    instanceView_.emplace(Instance, this);
}

void RateManager::Start() {
    if (const OrvikSettings* orvik = FindOrvikSettings(node())) {
        loadRateManager = orvik->LoadRateManager;
        androidIcon = orvik->androidIcon;
        settings = orvik->rateSettings.value_or(RateSettings{});
    }
    if (!loadRateManager) {
        enabled = false;
        return;
    }
    launchedAt_ = platform::Clock::NowUtc();
    _gameTime = Prefs::GetFloat(kGameTimeKey, 0.0f);
    // The first trigger serves only until a mark has been stored: 10 minutes gives 600 seconds on
    // the first run, while later runs take the saved _showTime, whatever the setting says by then.
    float t0 = static_cast<float>(debugBuild ? settings.debugTriggerInMinutes : settings.firstTriggerInMinutes);
    _nextInterval = t0 * 60.0f;
    _showTime = Prefs::GetFloat(kShowTimeKey, t0 * 60.0f);
    // The cross-promotion pop-up is set up by the ads' managers; the button only asks for it.
    numAppLaunch = Prefs::GetInt(kNumAppLaunchKey, 0) + 1;
    // The count includes the run now starting, so afterNumLaunches = 3 is met from the third
    // launch on.
    Prefs::SetInt(kNumAppLaunchKey, numAppLaunch);
    Log::Info(std::string(rate_messages::kAppLaunch) + std::to_string(numAppLaunch));
    // The launch is on the disk soon after the start, so the quit has only this run's play time to store.
    Prefs::FlushInBackground();
    // The preferences must hear of a pause even while the game is away, so a kill then loses nothing.
    platform::ApplicationPause::Add("RateManager", [](bool paused) {
        if (paused) Prefs::Flush();
    });
    // Kept last, because Decide needs the times and the launch count loaded above.
    if (settings.launchAtStartup) TryToShowRate(nullptr);
}

void RateManager::OnDestroy() {
    // A duplicate removed in Awake never held the view, so it must not save times or remove the
    // live manager's pause handler.
    if (!instanceView_ || !instanceView_->Holds()) return;
    // A switched-off manager never loaded its times; saving them would overwrite the stored ones.
    if (loadRateManager && enabled) {
        // The application quits: the play time of this run joins the earlier ones.
        // The values are taken now: the queued save must not reach back into a component being destroyed.
        float gameTime = _gameTime + SecondsThisLaunch(), showTime = _showTime;
        auto save = [gameTime, showTime] { StoreTimes(gameTime, showTime); };
        if (Dispatcher::Instance()) Dispatcher::InvokeAsync(save);
        else save();
        platform::ApplicationPause::Remove("RateManager");
    }
    // The dialog may hang under another node and so would outlive this component.
    if (auto open = dialog.lock()) platform::Destroy(*open);
    instanceView_->Release();
}

// _gameTime itself is not changed, so a second save in the same run starts from the same base and
// does not count the run twice.
void RateManager::SaveOnQuit() { StoreTimes(_gameTime + SecondsThisLaunch(), _showTime); }

void RateManager::StoreTimes(float gameTime, float showTime) {
    Prefs::SetFloat(kGameTimeKey, gameTime);
    Prefs::SetFloat(kShowTimeKey, showTime);
    // The program is quitting: the store is noted down without waiting for the disk (the next start reads
    // the note), so the quit is not held up by a flush.
    Prefs::FlushAtQuit();
}

float RateManager::SecondsThisLaunch() const {
    if (launchedAt_ == std::chrono::system_clock::time_point{}) return 0.0f;
    auto elapsed = std::chrono::duration<float>(platform::Clock::NowUtc() - launchedAt_).count();
    // The system clock can be set back during a run; the floor keeps that from reducing the stored
    // play time.
    return std::max(0.0f, elapsed);
}

// Without a stored "OpenLevel" this gives 0; with level 5 open it gives 4.
int RateManager::maxLevel() const { return Prefs::GetInt("OpenLevel", 1) - 1; }

bool RateManager::TryToShowRate(RateCallback callback) {
    if (!Instance) return false;
    return Instance->tryToShowRate(std::move(callback));
}

void RateManager::ButtonRateAction(RateCallback callback) {
    if (!Instance) return;
    // The player asked for this directly, so neither Decide nor the earlier rated mark is
    // consulted.
    Instance->RateAction();
    if (callback) callback(true);
}

bool RateManager::tryToShowRate(RateCallback callback) {
    if (!loadRateManager) return false;
    rateCallback = std::move(callback);
    if (!Decide(SecondsThisLaunch())) return false;
    // The game's own dialog is only for the Amazon setting on API levels 1 to 20: level 19 opens
    // it, while 21 or an API level of 0 goes to the review flow. The true returned below means
    // that a route was taken, not that something was shown; either one can still fail.
    if (settings.isAmazonStore && androidApiLevel > 0 && androidApiLevel <= 20) OpenDialog();
    else StartReviewFlow();
    return true;
}

// Not a plain query: a time trigger that fires moves _showTime on, even if the launch condition
// then refuses. Call it once per request.
bool RateManager::Decide(float secondsThisLaunch) {
    // A player who has rated is not asked again, except in a debug build.
    if (Prefs::GetInt(kRatedKey, 0) > 0 && !debugBuild) return false;
    bool timeTrigger = false;
    if (settings.useFirstTrigger && _showTime <= _gameTime + secondsThisLaunch) {
        timeTrigger = true;
        // With a mark of 600, 500 seconds stored and 200 in this run, 700 is reached; an interval
        // of 30 minutes puts the next mark at 700 + 1800 = 2500.
        float minutes = static_cast<float>(debugBuild ? settings.debugTriggerInMinutes : settings.intervalMinutes);
        // The next mark counts from the play time reached so far, so a long run does not fire at once again.
        _showTime = std::max(_showTime, _gameTime + secondsThisLaunch) + 60.0f * minutes;
    }
    bool launchTrigger = settings.useNumLaunches && numAppLaunch >= settings.afterNumLaunches;
    // With both triggers on, both must hold; with one on, it decides alone; with none, the player
    // is never asked automatically.
    if (settings.useFirstTrigger && settings.useNumLaunches) return timeTrigger && launchTrigger;
    if (settings.useFirstTrigger) return timeTrigger;
    if (settings.useNumLaunches) return launchTrigger;
    return false;
}

void RateManager::StartReviewFlow() {
    // Launching needs the info that the request returns, so a failed request ends here with only a
    // log line. kRatedKey is not set on this route, so later requests can still pass Decide.
    StoreReview::RequestResult request = StoreReview::RequestReviewFlow();
    if (!request.info) {
        Log::Error(std::string(rate_messages::kError) + request.error);
        return;
    }
    reviewInfo = request.info;
    if (auto error = StoreReview::LaunchReviewFlow(*reviewInfo))
        Log::Error(std::string(rate_messages::kError) + *error);
    reviewInfo.reset();
}

void RateManager::OpenDialog() {
    rated = false;
    platform::Node* holder = platform::World::Get().FindByName("LogoSceneManager");
    // Without the logo scene's node the dialog goes beside this component's node, or under it when
    // it has no parent.
    if (!holder) holder = node().parent() ? node().parent() : &node();
    platform::Node* canvas = settings.rateDialog.empty()
                                 ? nullptr
                                 : platform::Templates::Instantiate(settings.rateDialog, *holder);
    if (!canvas) return;
    dialog = canvas->Ref();
    if (platform::Node* icon = canvas->FindDescendant("GameIcon")) {
        if (auto* image = icon->Get<platform::Image2D>()) {
            image->preserveAspect = true;
            if (androidIcon.empty()) icon->SetActive(false);
        }
    }
    // Walks the whole dialog with an explicit stack, so buttons at any depth get a handler. Those
    // tagged "RATE" close the dialog and rate; the others just close it.
    std::vector<platform::Node*> pending{canvas};
    while (!pending.empty()) {
        platform::Node* n = pending.back();
        pending.pop_back();
        for (const auto& child : n->children()) pending.push_back(child.get());
        auto* button = n->Get<ui::Button>();
        if (!button) continue;
        bool rates = n->tag == "RATE";
        button->onClick = [rates] {
            // Looked up at the click rather than captured, so a click after the manager is gone
            // does nothing.
            RateManager* self = Instance;
            if (!self) return;
            // Closing destroys the dialog with this button and this handler: nothing of it is read after.
            const bool rate = rates;
            self->CloseDialog();
            if (rate) self->RateAction();
        };
    }
    // Reached only with a dialog on screen; a missing template returns earlier and is not tracked.
    MessageManager::main().PostNotification(message_ids::kTrackShowRatePopup);
}

void RateManager::CloseDialog() {
    auto open = dialog.lock();
    // A second close finds no dialog and stops, so the callback runs at most once for each one.
    if (!open) return;
    open->SetActive(rated);
    // A copy is called, because the callback may ask for a rating again and replace rateCallback
    // while it is still running.
    RateCallback callback = rateCallback;
    if (callback) callback(false);
    platform::Destroy(*open);
    dialog.reset();
}

void RateManager::RateAction() {
    rated = true;
    // Noted before the store opens, since that can send the game to the background, where the
    // pause handler flushes the preferences.
    Prefs::SetInt(kRatedKey, 1);
    const std::string& url = settings.isAmazonStore ? settings.rateAmazonURL : settings.rateGooglePlayURL;
    platform::Application::OpenUrl(url);
    MessageManager::main().PostNotification(message_ids::kTrackRate);
}

void CrosspromoButton::buttonAction() {
    RateManager* rate = RateManager::Instance;
    if (!rate || !rate->activateCrosspromo()) return;
    // The hook is empty until something sets it, and calling it then would throw.
    if (AdvertisementManager::crossPromotion) AdvertisementManager::crossPromotion(nullptr);
}

void RegisterRate() {
    AddManagersPart("rate", [](platform::Node& managers, const OrvikSettings& settings) {
        if (!settings.LoadRateManager) return;
        managers.AddChild("RateManager").Add<RateManager>();
    });
    platform::ScriptState::Add("rate", [] {
        platform::Json state = {{"reviewRequests", StoreReview::Requests()},
                                {"reviewLaunches", StoreReview::Launches()},
                                {"rated", Prefs::GetInt(RateManager::kRatedKey, 0)}};
        // These members appear only while a manager lives. playTime includes the current run, so
        // it compares directly with showTime, as in Decide.
        if (RateManager* rate = RateManager::Instance) {
            state["launch"] = rate->numAppLaunch;
            state["dialog"] = !rate->dialog.expired();
            state["showTime"] = rate->_showTime;
            state["playTime"] = rate->_gameTime + rate->SecondsThisLaunch();
        }
        return state;
    });
    // review fail request|launch ERROR, review ok: steers the store's review service for this run.
    platform::ScriptCommands::Register("review", [](platform::ScriptContext& ctx,
                                                    const std::vector<std::string>& args) {
        // An empty error text clears a step's failure. Both steps are cleared, since each may have
        // been set by its own "review fail" command.
        if (args.size() == 1 && args[0] == "ok") {
            StoreReview::SetFailure(StoreReview::Step::Request, "");
            StoreReview::SetFailure(StoreReview::Step::Launch, "");
            return;
        }
        if (args.size() == 3 && args[0] == "fail" && (args[1] == "request" || args[1] == "launch") &&
            !args[2].empty()) {
            StoreReview::SetFailure(args[1] == "request" ? StoreReview::Step::Request : StoreReview::Step::Launch,
                                    args[2]);
            return;
        }
        ctx.PrintLine("review: expected \"review ok\" or \"review fail request|launch ERROR\"");
    });
}

} // namespace framework
