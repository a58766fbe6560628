/*
 * Counts the starts of the game and, when the stored conditions allow, asks the player for a store
 * review in a dialog. Start runs a routine that loads the stored values, counts and saves on the
 * next frame, and decides a frame later. The dialog's buttons lead back to OnRate, OnLater or
 * OnNoThanks, and the last of these turns the automatic question off for good.
 */
#include "ui/rate_us_controller.h"

#include "platform/clock.h"
#include "platform/device.h"
#include "platform/prefs.h"
#include "platform/world.h"
#include "ui/dialog_window_screen.h"
#include "ui/pop_up_manager.h"
#include "ui/result_button.h"

#include <algorithm>
#include <cstdlib>

#ifndef CARDELIA_STORE_ID
// Fallback for builds that do not define their own identifier; StoreLink puts it at the end of the
// link.
#define CARDELIA_STORE_ID "com.cardelia.pyramid"
#endif

namespace ui {

// A missing key leaves its field as it was, so callers load into a fresh StoredData to get the
// defaults. For the access flag, only a stored 1 means yes.
void RateUsController::StoredData::Load() {
    using platform::Prefs;
    if (Prefs::HasKey(launchKey)) gameLaunchTimes = Prefs::GetInt(launchKey);
    if (Prefs::HasKey(lastShowedKey)) lastShowedDay = Prefs::GetInt(lastShowedKey);
    if (Prefs::HasKey(userAccessKey)) userAccessNextShow = Prefs::GetInt(userAccessKey) == 1;
}

void RateUsController::StoredData::Save() const {
    using platform::Prefs;
    Prefs::SetInt(launchKey, gameLaunchTimes);
    Prefs::SetInt(lastShowedKey, lastShowedDay);
    Prefs::SetInt(userAccessKey, userAccessNextShow ? 1 : 0);
}

RateUsController& RateUsController::Instance() {
    if (instance_) return *instance_;
    platform::Node& holder = platform::World::Get().CreateRoot(kObjectName);
    return holder.Add<RateUsController>();
}

RateUsController::RateUsController() : androidAppId(CARDELIA_STORE_ID) {}

void RateUsController::OnDestroy() { instanceView_.Release(); }

// The routine gets a node reference instead of `this`, since the controller may be destroyed
// during its waits.
void RateUsController::Start() { platform::StartRoutine(this, LaunchRoutine(node().Ref())); }

platform::Routine RateUsController::LaunchRoutine(platform::NodeRef self) {
    // Called again after each wait, because a pointer from before it may be stale. `self` is a
    // by-value parameter and lives in the coroutine's frame, so the captured reference stays
    // valid.
    auto controller = [&self]() -> RateUsController* {
        auto node = self.lock();
        return node && !node->IsDestroyed() ? node->Get<RateUsController>() : nullptr;
    };
    if (RateUsController* c = controller()) {
        c->data = StoredData{};
        c->data.Load();
    }
    co_await platform::NextFrame();
    RateUsController* c = controller();
    // A controller that went away during the wait ends the routine with nothing counted.
    if (!c) co_return;
    ++c->data.gameLaunchTimes;
    c->data.Save();
    co_await platform::NextFrame();
    if (RateUsController* again = controller()) again->CheckRatePopUp();
    // The count is on the disk soon after the start (written in the background), so the quit has nothing of
    // it left to write.
    platform::Prefs::SaveInBackground();
}

// Keep in step with LaunchRoutine: load, count, save, then check, so the check sees the new count.
void RateUsController::CountLaunch() {
    data = StoredData{};
    data.Load();
    ++data.gameLaunchTimes;
    data.Save();
    CheckRatePopUp();
}

// The question first comes on the third counted start, and not after "No, thanks".
void RateUsController::CheckRatePopUp() {
    if (!data.userAccessNextShow || data.gameLaunchTimes < 3) return;
    int day = platform::Clock::Today().day;
    // If last shown on the 10th, the 11th gives 1 and stays quiet, while the 12th gives 2 and
    // asks.
    if (std::abs(day - data.lastShowedDay) < 2) return;
    PopUpReviewApp(true);
    // Stored without waiting for an answer, so an ignored prompt counts like "Later".
    data.lastShowedDay = day;
    data.Save();
}

void RateUsController::PopUpReviewApp(bool enableLaterButton) {
    PopUpManager* manager = PopUpManager::Instance();
    if (!manager) return;
    // The buttons look the controller up when pressed and do nothing if it has gone by then.
    auto on = [](void (RateUsController::*action)()) {
        return [action] {
            if (instance_) (instance_->*action)();
        };
    };
    // The middle number of each button is its index in ButtonSkins.
    if (enableLaterButton)
        manager->ShowDialog(rate_texts::kTitle, rate_texts::kMessage,
                            {{rate_texts::kRateUs, 1, on(&RateUsController::OnRate)},
                             {rate_texts::kLater, 0, on(&RateUsController::OnLater)},
                             {rate_texts::kNoThanks, 2, on(&RateUsController::OnNoThanks)}});
    else
        manager->ShowDialog(rate_texts::kTitle, rate_texts::kMessage,
                            {{rate_texts::kOk, 1, on(&RateUsController::OnRate)},
                             {rate_texts::kClose, 2, on(&RateUsController::OnLater)}});
    // The message's longest line is wider than the dialog's usual text; a little smaller it keeps whole.
    if (platform::Node* top = manager->TopWindow())
        if (auto* dialog = top->Get<DialogWindowScreen>(); dialog && dialog->infoData == rate_texts::kMessage)
            if (dialog->infoText) dialog->infoText->fontSize = std::min(dialog->infoText->fontSize, 38.0f);
}

namespace {
// Closes whatever is on top, which during a button press is expected to be the dialog itself.
void CloseDialog() {
    if (PopUpManager* manager = PopUpManager::Instance()) manager->Close();
}
} // namespace

std::string RateUsController::StoreLink() const { return std::string(rate_texts::kStorePrefix) + androidAppId; }

// Leaves the stored flag alone, so the automatic question can come again later.
void RateUsController::OnRate() {
    CloseDialog();
    platform::Application::OpenUrl(StoreLink());
}

void RateUsController::OnLater() { CloseDialog(); }

// Stops only CheckRatePopUp; a direct call to PopUpReviewApp still opens the dialog.
void RateUsController::OnNoThanks() {
    data.userAccessNextShow = false;
    data.Save();
    CloseDialog();
}

} // namespace ui
