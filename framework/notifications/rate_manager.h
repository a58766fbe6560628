#pragma once

#include "framework/startup/orvik_settings.h"
#include "platform/scene.h"
#include "platform/scoped_instance.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace framework {

using RateCallback = std::function<void(bool rated)>;

// Decides when to ask the player to rate the game, from the launches and the play time counted across runs,
// and runs the request: the store's in-app review flow, or on old Amazon devices our own dialog with a
// button that opens the store page. Acts once per launch, when it starts, when the settings ask for it.
class RateManager : public platform::Behaviour {
public:
    static inline RateManager* Instance = nullptr;

    static constexpr const char* kGameTimeKey = "RateManager::gameTime";
    static constexpr const char* kShowTimeKey = "RateManager::showTime";
    static constexpr const char* kNextIntervalKey = "RateManager::nextInterval"; // never stored
    static constexpr const char* kRatedKey = "RateManager::rated";
    static constexpr const char* kNumAppLaunchKey = "ORVIK_numAppLaunch";

    RateSettings settings;
    bool loadRateManager = false;
    std::string androidIcon;
    RateCallback rateCallback;
    float _gameTime = 0; // play time of earlier runs, seconds
    float _showTime = 0; // the play-time mark at which the time trigger fires next
    float _nextInterval = 0;
    int numAppLaunch = 0;
    platform::NodeRef dialog;
    bool rated = false;
    std::optional<std::string> reviewInfo;
#ifdef NDEBUG
    bool debugBuild = false;
#else
    bool debugBuild = true;
#endif
    // The phone's Android API level; this platform has none, so the own dialog is for an old Amazon device
    // only when set.
    static inline int androidApiLevel = 0;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static bool TryToShowRate(RateCallback callback);
    static void ButtonRateAction(RateCallback callback);

    bool tryToShowRate(RateCallback callback);
    // The decision of one attempt; moves the time trigger's mark when it fires. secondsThisLaunch: play
    // time since this launch.
    bool Decide(float secondsThisLaunch);
    void RateAction();
    void OpenDialog();
    void CloseDialog();
    // Stores the play time and the trigger's mark, then flushes the preferences (the quit's flush).
    void SaveOnQuit();
    static void StoreTimes(float gameTime, float showTime);
    float SecondsThisLaunch() const;
    int maxLevel() const;
    bool activateCrosspromo() const { return settings.activateCrosspromo; }

private:
    void StartReviewFlow();
    std::chrono::system_clock::time_point launchedAt_{};
    // Taken in Awake unless another live manager holds the view (this one then destroys itself).
    std::optional<platform::ScopedInstance<RateManager>> instanceView_;
};

// Opens the cross-promotion pop-up when the rate settings switch it on.
struct CrosspromoButton {
    static void buttonAction();
};

// Adds the rate manager to the managers object when the settings switch it on, the `rate` member of the
// state line and the `review` script command that makes the store's review steps fail or succeed.
void RegisterRate();

namespace rate_messages {
inline constexpr const char* kAppLaunch = "Orvik.RateManager App Launch : ";
inline constexpr const char* kError = "Orvik:> RateManager Error ";
} // namespace rate_messages

} // namespace framework
