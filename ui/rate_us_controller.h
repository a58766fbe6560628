#pragma once

#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/scoped_instance.h"

#include <cstdint>
#include <string>

namespace ui {

// The game's own invitation to review it in the store: counted starts, at most once in two days of the
// month, never again after "No, thanks".
class RateUsController : public platform::Behaviour {
public:
    struct StoredData {
        std::string launchKey = "launchCount";
        std::string lastShowedKey = "lastShowedDay";
        std::string userAccessKey = "userAccess";
        int32_t gameLaunchTimes = 0;
        int32_t lastShowedDay = 0; // day of the month the automatic prompt was last shown; 0 never
        bool userAccessNextShow = true;

        void Load();
        void Save() const;
    };

    static constexpr const char* kObjectName = "RateUsController";

    std::string appleId;
    std::string androidAppId; // the store identifier, a setting of the build
    StoredData data;

    // The scene's controller; made on an object of its own when the scene has none.
    static RateUsController& Instance();
    static bool Exists() { return instance_ != nullptr; }

    RateUsController();
    void OnDestroy() override;
    // Counts this start and then decides whether to ask.
    void Start() override;

    void PopUpReviewApp(bool enableLaterButton);
    void CheckRatePopUp();
    void OnRate();
    void OnLater();
    void OnNoThanks();

    // What one start does, without its frame waits (the script driver's `launches`).
    void CountLaunch();
    // The link the rate button opens.
    std::string StoreLink() const;

private:
    static platform::Routine LaunchRoutine(platform::NodeRef self);
    static inline RateUsController* instance_ = nullptr;
    platform::ScopedInstance<RateUsController> instanceView_{instance_, this};
};

namespace rate_texts {
inline constexpr const char* kTitle = "REVIEW THIS GAME";
inline constexpr const char* kMessage =
    "Thanks for playing\n'Cardelia'.\nIf you like this game, please write\nsome rewiev for us!";
inline constexpr const char* kOk = "OK";
inline constexpr const char* kClose = "Close";
inline constexpr const char* kRateUs = "Rate Us";
inline constexpr const char* kLater = "Later";
inline constexpr const char* kNoThanks = "No, thanks";
inline constexpr const char* kStorePrefix = "market://details?id=";
} // namespace rate_texts

} // namespace ui
