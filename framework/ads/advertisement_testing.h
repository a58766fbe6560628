#pragma once

#include "platform/routine.h"
#include "platform/scene.h"

#include <functional>
#include <string>
#include <vector>

namespace framework {

// Destroys its object when it starts, unless this is a debug build.
class DebugOnlyObject : public platform::Behaviour {
public:
    void Start() override;
};

// A control of the debug tools that opens the test panel of the network at a list position.
class AdvertisementTestAction : public DebugOnlyObject {
public:
    void ShowMediationTest(int index);
};

// Offers a rewarded video: its object shows exactly while one is ready, looked at again every 0.2 seconds.
class AdButton : public platform::Behaviour {
public:
    void Start() override;

private:
    static platform::Routine Watch(AdButton* self);
};

// The ad test panel of debug builds (F9 shows and hides it): buttons that drive the mediation manager
// directly and a log of what came back.
class AdvertisementTesting : public DebugOnlyObject {
public:
    platform::Node* buttonContainer = nullptr;
    platform::Node* logContainer = nullptr;
    platform::Text* logText = nullptr;

    void Start() override;
    void Update(float dt) override;
    void AppendLog(const std::string& line);
    void ToggleButtons();
    void ToggleLog();
    void ClearLog();
    void TestInterstitial();
    void TestRewarded();
    void TestShowBanner();
    void TestHideBanner();
    void TestMediation();
    void Reset();
    const std::string& LogText() const { return log_; }

private:
    std::string log_;
};

// Adds the test panel on its own object when this is a debug build; nothing otherwise.
void AddAdvertisementTesting(platform::Node& near);

namespace testing_messages {
inline constexpr const char* kLogStarted = "Log iniciado";
inline constexpr const char* kTestInterstitial = "AdvertisementTesting TestInterstitial";
inline constexpr const char* kInterstitialResult = "AdvertisementTesting InterstitialCallback Result : ";
inline constexpr const char* kTestRewarded = "AdvertisementTesting TestRewarded";
inline constexpr const char* kRewardedResult = "AdvertisementTesting ShowRewardedVideo Result : ";
inline constexpr const char* kShowBanner = "AdvertisementTesting TestShowBanner";
inline constexpr const char* kHideBanner = "AdvertisementTesting TestHideBanner";
inline constexpr const char* kReset = "AdvertisementTesting Reset Advertisement Manager";
} // namespace testing_messages

} // namespace framework
