/*
 * Opens the game's windows from templates, keeps them on a stack and slides the top one in or out.
 * Most Show methods go through Open, which builds the node, lets the caller fill it and hands it
 * to the animator; Tick then moves it frame by frame, and DestroyTop takes it off the stack and
 * runs its callback. BackScreen keeps a separate count of entries for the back key. Open adds to
 * that count and Close takes from it, so counted windows should be closed through Close rather
 * than directly on the animator.
 */
#include "ui/pop_up_manager.h"

#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/templates.h"
#include "storage/content_records.h"
#include "storage/game_settings.h"
#include "storage/sound.h"
#include "ui/dialog_window_screen.h"
#include "ui/hud_controller.h"
#include "ui/result_button.h"
#include "ui/result_window_screen.h"

#include <algorithm>

namespace ui {

using platform::Node;
using platform::Vec2;

// Positive y is up and positive x is right. Central and None give a zero offset, which
// CloseLastWindow later reads as "no slide out".
Vec2 StartOffset(Direction direction) {
    switch (direction) {
    case Direction::FromLeft: return {-2000.0f, 0.0f};
    case Direction::FromRight: return {2000.0f, 0.0f};
    case Direction::FromDown: return {0.0f, -2000.0f};
    case Direction::FromUp: return {0.0f, 2000.0f};
    default: return {0.0f, 0.0f};
    }
}

// --- PopUpAnimator ---

void PopUpAnimator::Show(Node& obj, Direction direction, std::function<void()> callback) {
    // Only the top window can slide, so one still moving is destroyed before the new one is
    // pushed, whichever way it was going.
    if (isAnimating) {
        DestroyTop();
        isAnimating = false;
    }
    // The name is copied here, so the node must already carry its final name; IsOpen compares
    // against this copy.
    PopUpData data{obj.Ref(), obj.name, StartOffset(direction), std::move(callback)};
    obj.rect.anchoredPosition = data.position;
    obj.rect.scale = {1.0f, 1.0f};
    window.push_back(std::move(data));
    ++windowsCount;
    // A central window is already at its resting place and needs no frames of animation.
    if (direction == Direction::Central) return;
    animationTime = 0.0f;
    isAnimating = true;
    isForvard = true;
}

// Closes the top window, by a slide out if it slid in. During that slide the entry stays on the
// stack, so IsOpen still reports the window and Open refuses the same template until it is gone.
void PopUpAnimator::CloseLastWindow() {
    if (window.empty()) return;
    if (isAnimating) {
        // Still sliding in: this close is for the window on its way in, not the one under it. Sliding out:
        // that one is closed already, and this close is for the next.
        bool slidingIn = isForvard;
        DestroyTop();
        isAnimating = false;
        if (slidingIn || window.empty()) return;
    }
    const PopUpData& top = window.back();
    // A zero start offset leaves nowhere to slide to, so the window goes at once and its callback
    // runs inside this call.
    if (top.position.x == 0.0f && top.position.y == 0.0f) {
        DestroyTop();
        return;
    }
    animationTime = 0.0f;
    isAnimating = true;
    isForvard = false;
}

// Progress runs from 0 to 1 at SPEED 2.5 per second, about 0.4 s for a slide. For a window from
// the left, a first frame of 0.1 s gives 0.25: x is -1500 on the way in (from -2000 to 0) and -500
// on the way out (from 0 to -2000).
void PopUpAnimator::Tick(float dt) {
    if (!isAnimating || window.empty()) return;
    animationTime += dt * SPEED;
    // An overshoot is cut to exactly 1, so the window lands on its target and the equality test
    // below holds.
    if (animationTime > 1.0f) {
        animationTime = 1.0f;
        // Cleared before DestroyTop can run the callback, so a window opened from there starts its
        // own slide without destroying another first.
        isAnimating = false;
    }
    PopUpData& top = window.back();
    float t = std::clamp(animationTime, 0.0f, 1.0f);
    Vec2 from = isForvard ? top.position : Vec2{0.0f, 0.0f};
    Vec2 to = isForvard ? Vec2{0.0f, 0.0f} : top.position;
    // The node may have been destroyed elsewhere; time still advances, so its entry leaves the
    // stack all the same.
    if (auto obj = top.obj.lock())
        obj->rect.anchoredPosition = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
    // This has to stay the last step: DestroyTop pops the entry that `top` refers to.
    if (!isForvard && animationTime == 1.0f) DestroyTop();
}

void PopUpAnimator::DestroyTop() {
    if (window.empty()) return;
    // The entry is moved out and popped before anything else happens, so the callback sees a stack
    // without this window and may open another. The local copy also keeps the callback alive while
    // it runs.
    PopUpData top = std::move(window.back());
    window.pop_back();
    --windowsCount;
    // Hidden at once and freed at the end of the frame: the press that closed it may still be running in
    // one of its buttons.
    if (auto obj = top.obj.lock()) {
        obj->SetActive(false);
        platform::Destroy(*obj);
    }
    platform::Log::Info(std::string(popup_messages::kWindowsCount) + top.name);
    if (top.callback) top.callback();
}

// With the flag left set, a window opened by one of the callbacks would make Show destroy a
// further window first.
void PopUpAnimator::Clear() {
    isAnimating = false;
    while (!window.empty()) DestroyTop();
}

// --- BackScreen ---

void BackScreen::OnDestroy() { instanceView_.Release(); }

void BackScreen::Update(float) {
    if (!platform::Input::BackPressed()) return;
    // Tested before the entries, so while playClicked is set the press goes to the HUD whatever
    // else is open.
    if (HUDController* hud = HUDController::Instance(); hud && hud->playClicked) {
        hud->OnNewGameButton(); // closes the menu
        return;
    }
    if (windows.empty()) {
        platform::Application::Quit();
        return;
    }
    // Close takes the entry back itself when the top window is counted. Without a manager the
    // entry is removed directly, so repeated presses still reach the empty list.
    if (PopUpManager* manager = PopUpManager::Instance()) manager->Close();
    else Remove();
}

// --- PopUpManager ---

void PopUpManager::OnDestroy() { instanceView_.Release(); }

void PopUpManager::Update(float dt) { animator.Tick(dt); }

// Unlike Open, this neither checks whether the template is already open nor adds a back-key entry.
// The window stays uncounted, so closing it leaves the entries alone.
Node* PopUpManager::Show(const std::string& templateName, Direction direction, std::function<void()> callback) {
    Node* parent = holder ? holder : &node();
    Node* window = platform::Templates::Instantiate(templateName, *parent);
    if (!window) return nullptr;
    window->name = templateName;
    animator.Show(*window, direction, std::move(callback));
    return window;
}

// Example: counted statistics with a dialog above them hold one entry. Closing the dialog keeps it
// at one; once the dialog has slid out, the next Close takes it to zero. The flag must be read
// before CloseLastWindow, which may pop the window it belongs to.
void PopUpManager::Close() {
    // Only a counted window (or a close with nothing open) gives its back-key entry back: closing a dialog
    // over the statistics must not take the statistics' entry, or the next back press would leave the game
    // with the statistics still open.
    bool removeEntry = animator.window.empty() || animator.window.back().counted;
    animator.CloseLastWindow();
    if (removeEntry && BackScreen::instance) BackScreen::instance->Remove();
}

// An entry whose node has gone does not count as open, even while it is still on the stack.
bool PopUpManager::IsOpen(const std::string& templateName) const {
    return std::any_of(animator.window.begin(), animator.window.end(),
                       [&](const PopUpData& d) { return d.name == templateName && !d.obj.expired(); });
}

// Lists every stack entry, including a window sliding out and, unlike IsOpen, one whose node has
// gone.
std::vector<std::string> PopUpManager::OpenWindowNames() const {
    std::vector<std::string> names;
    for (const PopUpData& d : animator.window) names.push_back(d.name);
    return names;
}

// The pointer owns nothing, so use it at once and do not keep it across frames. It is also null
// when the top entry's node has gone.
Node* PopUpManager::TopWindow() const {
    if (animator.window.empty()) return nullptr;
    return animator.window.back().obj.lock().get();
}

// Returns null both when the window is already open and when the template is missing; in either
// case `init` does not run and the callback is dropped.
Node* PopUpManager::Open(const std::string& templateName, Direction direction, Counted counted,
                         std::function<void()> callback, const std::function<void(Node&)>& init) {
    if (counted == Counted::Yes && BackScreen::instance) BackScreen::instance->Add();
    if (IsOpen(templateName)) return nullptr;
    Node* parent = holder ? holder : &node();
    Node* window = platform::Templates::Instantiate(templateName, *parent);
    if (!window) return nullptr;
    window->name = templateName;
    // Runs before the window is on the stack, so its content is ready before the slide, but
    // TopWindow and IsOpen do not see it yet.
    if (init) init(*window);
    animator.Show(*window, direction, std::move(callback));
    // The animator knows nothing of counting, so the mark is set afterwards. The new window is the
    // last entry, because Show pushes it after any window it destroys.
    if (!animator.window.empty()) animator.window.back().counted = counted == Counted::Yes;
    return window;
}

namespace {
const storage::WindowSettings& Windows() { return storage::WindowSettings::Instance(); }
// Menu, settings, picker, help and statistics windows make the sound system early, while sound is on, so
// their first button press does not wait for it.
void WarmSound() {
    if (storage::GameSettings::Instance().isSoundSet) storage::Sound::Instance();
}
} // namespace

void PopUpManager::ShowCenter() {
    WarmSound();
    Open(Windows().CenterPref, Direction::FromDown, Counted::Yes, {});
}

void PopUpManager::ShowStats() {
    WarmSound();
    platform::Log::Info(std::string(popup_messages::kOrigin) + Windows().StatsPref);
    Open(Windows().StatsPref, Direction::FromDown, Counted::Yes, {});
}

void PopUpManager::ShowSettings() {
    WarmSound();
    Open(Windows().SettingsPref, Direction::FromUp, Counted::Yes, {});
}
void PopUpManager::ShowMenu() {
    WarmSound();
    Open(popup_messages::kMenuTemplate, Direction::FromDown, Counted::Yes, {});
}
// The callback runs when the window is destroyed, normally at the end of its slide out and not at
// the press that closes it.
void PopUpManager::ShowCardBack(std::function<void()> callback) {
    WarmSound();
    Open(Windows().CardBackPref, Direction::FromLeft, Counted::Yes, std::move(callback));
}
void PopUpManager::ShowCardFace(std::function<void()> callback) {
    WarmSound();
    Open(Windows().CardFacePref, Direction::FromLeft, Counted::Yes, std::move(callback));
}
void PopUpManager::ShowPlayBackground(std::function<void()> callback) {
    WarmSound();
    Open(Windows().PlayBackgroundPref, Direction::FromLeft, Counted::Yes, std::move(callback));
}
void PopUpManager::ShowManual() {
    WarmSound();
    Open(Windows().ManualPref, Direction::FromRight, Counted::Yes, {});
}
void PopUpManager::ShowRule() {
    WarmSound();
    Open(Windows().RulePref, Direction::FromRight, Counted::Yes, {});
}
// This page and the next two add no back-key entry, so closing one leaves the entry of the window
// beneath in place.
void PopUpManager::ShowControl() {
    WarmSound();
    Open(Windows().ControlPref, Direction::FromRight, Counted::No, {});
}
void PopUpManager::ShowScoring() {
    WarmSound();
    Open(Windows().ScoringPref, Direction::FromRight, Counted::No, {});
}
void PopUpManager::ShowTips() {
    WarmSound();
    Open(Windows().TipsPref, Direction::FromRight, Counted::No, {});
}
// Central windows do not slide, so `onClosed` runs within the closing call itself.
void PopUpManager::ShowCalendar(std::function<void()> onClosed) {
    Open(Windows().CalendarPref, Direction::Central, Counted::Yes, std::move(onClosed));
}
void PopUpManager::ShowWin(std::function<void()> callback) {
    Open(Windows().WinPref, Direction::Central, Counted::No, std::move(callback));
}

void PopUpManager::ShowResult(const ResultTextLineData* titleData, const std::vector<ResultTextLineData>* listData,
                              bool isAwarded, std::vector<ResultButtonData> buttonData) {
    // Capturing by reference and moving the buttons out is sound because Open calls the lambda at
    // most once, before it returns.
    Open(Windows().ResultPref, Direction::FromLeft, Counted::No, {}, [&](Node& window) {
        if (auto* screen = window.GetInChildren<ResultWindowScreen>(true)) {
            screen->Init(titleData, listData, isAwarded, std::move(buttonData));
            screen->StartBuild();
        }
    });
}

void PopUpManager::ShowScroll(const ResultTextLineData* titleData, const std::vector<ResultTextLineData>* listData,
                              bool isAwarded, std::vector<ResultButtonData> buttonData) {
    // Filled after Open returns, when the window is already on the stack at its start offset; no
    // Tick comes in between, so it has not moved yet.
    Node* window = Open(Windows().ScrollPref, Direction::FromLeft, Counted::No, {});
    if (!window) return;
    if (auto* screen = window->GetInChildren<ScrollWindowScreen>(true)) {
        screen->Init(titleData, listData, isAwarded, std::move(buttonData));
        screen->Build();
    }
}

void PopUpManager::ShowDialog(const std::string& headData, const std::string& infoData,
                              std::vector<ResultButtonData> buttonData) {
    // The texts are in place before the dialog reaches the stack, so a caller can adjust it
    // through TopWindow right after this call.
    Open(Windows().DialogPref, Direction::FromRight, Counted::No, {}, [&](Node& window) {
        if (auto* screen = window.GetInChildren<DialogWindowScreen>(true)) {
            screen->Init(headData, infoData, std::move(buttonData));
            screen->Build();
        }
    });
}

void PopUpManager::ShowCollection(const std::string& head, std::vector<CollectionData> collectionData,
                                  std::vector<ResultButtonData> buttons) {
    Open(Windows().CollectionPref, Direction::FromUp, Counted::No, {}, [&](Node& window) {
        if (auto* screen = window.GetInChildren<CollectionWindowScreen>(true)) {
            screen->Init(head, std::move(collectionData), std::move(buttons));
            screen->Build();
        }
    });
}

void PopUpManager::ShowEarnMedal(platform::SpritePtr medalSprite, const std::string& infoText,
                                 std::vector<ResultButtonData> buttons) {
    // A template without the expected screen component still opens, just without this content.
    Open(Windows().EarnMedalPref, Direction::FromUp, Counted::No, {}, [&](Node& window) {
        if (auto* screen = window.GetInChildren<EarnMedalWindowsScreen>(true)) {
            screen->Init(std::move(medalSprite), infoText, std::move(buttons));
            screen->Build();
        }
    });
}

} // namespace ui
