/*
 * Runs the in-game HUD: it shows the moves, time and score, turns buttons and keys into calls on
 * the stage manager, the board and the pop-up windows, and asks for ads along the way. Each Update
 * first brings the layouts and notices in line with the stage and the solver's watch, then handles
 * keys if no window is open and the game is not in its won state. The flags WinGame, playClicked
 * and isBottomPanelShown tie the methods together, and the deal entries also write the shared game
 * settings.
 */
#include "ui/hud_controller.h"

#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/routine.h"
#include "platform/script.h"
#include "platform/templates.h"
#include "platform/world.h"
#include "session/hud_keys.h"
#include "session/i_stage_board.h"
#include "session/stage_manager.h"
#include "session/winnable_watch.h"
#include "storage/game_settings.h"
#include "storage/sound.h"
#include "storage/sound_button.h"
#include "ui/pop_up_manager.h"
#include "ui/result_button.h"
#include "ui/result_window_screen.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {
// The state line's member for the hint notice on screen: its text, or null when none shows.
constexpr const char* kNoticeMember = "hintNotice";
// The owner name of the HUD's press targets for the solver's controls.
constexpr const char* kLinePressOwner = "HUDLines";
} // namespace

namespace ui {

using platform::Node;
using platform::Vec2;

namespace {

storage::GameSettings& Settings() { return storage::GameSettings::Instance(); }
// Anything other than Portrait counts as landscape throughout the HUD.
bool Upright() { return platform::Screen::Orientation() == platform::ScreenOrientation::Portrait; }

} // namespace

// --- texts ---

std::string MovesText(int moves) { return "Moves " + std::to_string(moves); }

// Minutes are not carried into hours: 75 seconds give "01:15" and 3700 give "61:40".
std::string TimeText(int seconds) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", seconds / 60, seconds % 60);
    return std::string("Time ") + buffer;
}

std::string ScoreText(int score) { return "Score " + std::to_string(score); }

// --- StatusBar ---

void StatusBar::SetMove(int moves) {
    _move = moves;
    if (moveText) moveText->text = MovesText(moves);
}

void StatusBar::SetTime(int seconds) {
    _time = seconds;
    if (timeText) timeText->text = TimeText(seconds);
}

void StatusBar::SetScore(int score) {
    _score = score;
    if (scoreText) scoreText->text = ScoreText(score);
}

void StatusBar::SetVisibility(bool move, bool time, bool score) {
    if (moveTextContainer) moveTextContainer->SetActive(move);
    if (timeTextContainer) timeTextContainer->SetActive(time);
    if (scoreTextContainer) scoreTextContainer->SetActive(score);
}

// --- HideBottomPanelAnim ---

void HideBottomPanelAnim::ShowPanel(bool open) {
    // The wanted state is kept even while the panel is inactive. No slide starts then; SnapToState
    // puts the panel in place when it is enabled.
    is_open = open;
    if (node().ActiveInHierarchy()) anim = true;
}

void HideBottomPanelAnim::Update(float dt) {
    if (!anim || !targetPanel) return;
    // The speed is two screen heights a second: at height 1000 and a dt of 0.016 the panel moves
    // 32 units.
    float step = dt * 2.0f * static_cast<float>(platform::Screen::height);
    float& y = targetPanel->rect.anchoredPosition.y;
    if (is_open) {
        // Clamping to the anchor keeps a long frame from overshooting and lets the comparison
        // below end the slide exactly there. Both branches rely on the opened anchor being higher
        // than the closed one.
        y = std::min(y + step, openedAnchor.y);
        if (y >= openedAnchor.y) anim = false;
    } else {
        y = std::max(y - step, closedAnchor.y);
        if (y <= closedAnchor.y) anim = false;
    }
}

void HideBottomPanelAnim::OnEnable() { platform::StartRoutine(this, SnapToState()); }

platform::Routine HideBottomPanelAnim::SnapToState() {
    // A short wait, so the layout that was just shown has taken its size first.
    co_await platform::Wait(0.02);
    if (!targetPanel) co_return;
    // Ends a slide that may have begun during the wait, as the position is set outright on the
    // next line.
    anim = false;
    targetPanel->rect.anchoredPosition.y = is_open ? openedAnchor.y : closedAnchor.y;
}

// --- PopUpWindow ---

void PopUpWindow::show(const std::vector<ButtonModel>& models) {
    node().SetActive(false);
    // Everything is switched off first, so buttons without a model stay hidden: three models on
    // five buttons leave the last two off. Models beyond the number of buttons are dropped.
    for (PopUpButton* button : popUpButtons) button->node().SetActive(false);
    for (size_t i = 0; i < models.size() && i < popUpButtons.size(); ++i) {
        PopUpButton* button = popUpButtons[i];
        if (auto* title = button->node().GetInChildren<platform::Text>(true)) title->text = models[i].title;
        auto* image = button->node().Get<platform::Image2D>();
        if (models[i].action) {
            button->action = models[i].action;
            if (image) image->color = button->colorSelected;
        } else {
            // An entry without an action is greyed, and pressing it just hides the window.
            if (image) image->color = {0.5f, 0.5f, 0.5f, 1.0f};
            button->action = [this] { hide(); };
        }
        button->node().SetActive(true);
    }
    node().SetActive(true);
}

void PopUpWindow::hide() { node().SetActive(false); }

bool PopUpWindow::IsShown() const { return node().activeSelf(); }

void PopUpWindow::Update(float) {
    if (!height) return;
    // The resting position is read once, on the first update. Adding the offset to the current
    // position instead would push the window further every frame.
    if (!baseKnown_) {
        baseY_ = height->rect.anchoredPosition.y;
        baseKnown_ = true;
    }
    height->rect.anchoredPosition.y = baseY_ + static_cast<float>(Upright() ? portraitYoffset : lanscapeYoffset);
}

// --- HUDController ---

HUDController* HUDController::Create(Node& parent) {
    // One HUD at a time: while one exists it is returned and the parent is ignored. The result is
    // null when the template cannot be instantiated.
    if (instance_) return instance_;
    Node* root = platform::Templates::Instantiate(kTemplate, parent);
    return root ? root->GetInChildren<HUDController>(true) : nullptr;
}

void HUDController::ShowAdsHook() {
    if (instance_) instance_->ShowAds();
}

HUDController::HUDController() = default;

HUDController::~HUDController() = default;

void HUDController::OnDestroy() {
    // Both handlers were added in Start and hold this object, so they have to go before it does.
    platform::ScriptState::Remove(kNoticeMember);
    platform::ScriptPressTargets::Remove(kLinePressOwner);
    instanceView_.Release();
    hudView_.Release();
    tapCatcherView_.Release();
}

session::StageManager* HUDController::Stage() const {
    // A context, when set, decides alone: if its stage is null the answer is null, with no
    // fallback to the global instance. Board follows the same rule.
    return context ? context->stage : session::StageManager::instance;
}

session::IStageBoard* HUDController::Board() const { return context ? context->board : session::IStageBoard::instance; }

void HUDController::Start() {
    // press solution / press finish: the menu entry while the new-game menu is open, the Finish control
    // while it shows.
    platform::ScriptPressTargets::Add(kLinePressOwner, [this](const std::string& name) -> Node* {
        if (name != "solution" && name != "finish") return nullptr;
        Node* control = FindControl(name);
        // A control that is hidden, itself or through a parent, is answered as null, so a script
        // cannot press what the player does not see.
        return control && control->ActiveInHierarchy() ? control : nullptr;
    });
    platform::ScriptState::Add(kNoticeMember, [this]() -> platform::Json {
        // The first visible indicator with a label supplies the text; null means that no notice is
        // up.
        for (Node* indicator : noHintsDetected)
            if (indicator->ActiveInHierarchy())
                if (auto* label = indicator->GetInChildren<platform::Text>(true)) return label->text;
        return nullptr;
    });
    // Pointers that are already set are kept. If there is no stage yet, they stay null and the
    // button handlers skip the calls that need them.
    if (session::StageManager* stage = Stage()) {
        if (!managerHUD) managerHUD = stage;
        if (!managerCardActions) managerCardActions = stage;
    }
    // A question set before Start is kept. The default looks the stage up on every call instead of
    // holding on to the one present now.
    if (!hasHint)
        hasHint = [this] {
            session::StageManager* stage = Stage();
            return stage && stage->HasHint();
        };
    if (node().parent()) node().SetAsFirstSibling();
    ApplyOrientation();
    UpdateGameMode();
}

void HUDController::ApplyOrientation() {
    // While WinGame holds, both layouts are kept off. This runs on every Update, so a layout
    // switched on elsewhere during that time is hidden again.
    bool upright = Upright();
    if (portraitLayout) portraitLayout->SetActive(upright && !WinGame);
    if (landSpaceLayout) landSpaceLayout->SetActive(!upright && !WinGame);
}

void HUDController::Update(float) {
    ApplyOrientation();
    {
        const session::WinnableWatch* watch = session::WinnableWatch::instance;
        const session::StageManager* stage = Stage();
        // The notice is held back while the game is being undone to a winnable position or a
        // solution is under way, although the position itself may still be a lost one.
        const bool lost = watch && watch->Winnable() == false && !watch->UndoingToWinnable() &&
                          Settings().isLostCheckSet && !(stage && stage->IsSolutionUnderWay());
        // This runs every frame, so SetActive is called only when the state really changes. The
        // finish buttons and playback notices below do the same.
        for (Node* notice : lostNotices)
            if (notice->activeSelf() != lost) notice->SetActive(lost);
        const bool finish = stage && stage->IsFinishOffered() && !WinGame;
        for (Node* button : finishButtons)
            if (button->activeSelf() != finish) button->SetActive(finish);
        using Play = session::StageManager::LinePlay;
        const Play playing = stage ? stage->Playing() : Play::None;
        const bool caption = playing != Play::None && !WinGame;
        // The label is rewritten on every frame with a caption, so a change from solution to
        // finish shows even if the notice stays active in between.
        for (Node* notice : playbackNotices) {
            if (caption)
                if (auto* label = notice->GetInChildren<platform::Text>(true))
                    label->text = playing == Play::Solution ? hud_texts::kSolutionPlaying : hud_texts::kFinishPlaying;
            if (notice->activeSelf() != caption) notice->SetActive(caption);
        }
    }
    ShowPendingNoSolution();
    // The developer keys, only while no window is up.
    PopUpManager* windows = PopUpManager::Instance();
    // Without a window manager nothing blocks the keys.
    if (windows && !windows->OpenWindowNames().empty()) return;
    // From the win until the result window's buttons decide, a new deal or a draw would cut the celebration
    // short and leave the HUD hidden for the next game.
    if (WinGame) return;
    using session::HudKeyAction;
    // Most keys use the same handlers as the buttons, so they count towards the ads and close the
    // menu just as a press does.
    session::ForEachPressedHudKey([this](HudKeyAction action) {
        switch (action) {
        case HudKeyAction::Undo: OnUndoButton(); break;
        case HudKeyAction::Hint: OnHintButton(); break;
        case HudKeyAction::NewWinningDeal: OnWinningDealEntry(); break;
        case HudKeyAction::RandomShuffle: OnRandomShuffleEntry(); break;
        case HudKeyAction::Draw:
            // Drawing by key goes through the board's draw button, as a press on it does.
            if (session::IStageBoard* board = Board()) board->PressDraw();
            break;
        case HudKeyAction::Restart:
            // Goes straight to the stage manager, without the menu closing and the interstitial
            // that OnRestartEntry adds.
            if (managerHUD) managerHUD->OnRestartPressed();
            break;
        }
    });
}

void HUDController::SetMove(int moves) {
    for (StatusBar* bar : statusBars) bar->SetMove(moves);
}
void HUDController::SetTime(int seconds) {
    for (StatusBar* bar : statusBars) bar->SetTime(seconds);
}
void HUDController::SetScore(int score) {
    for (StatusBar* bar : statusBars) bar->SetScore(score);
}
void HUDController::ResetStatusBars() {
    SetMove(0);
    SetTime(0);
    SetScore(0);
}
void HUDController::SetBarsVisibility(bool move, bool time, bool score) {
    for (StatusBar* bar : statusBars) bar->SetVisibility(move, time, score);
}

std::string HUDController::GameModeText() const {
    const storage::GameSettings& s = Settings();
    // The daily flag is tested first, so a calendar game reads as daily even while randomDeal is
    // still set. GameModeCaption uses the same order.
    return s.isCalendarGame ? hud_texts::kDaily : s.randomDeal ? hud_texts::kRandom : hud_texts::kWinning;
}

std::string HUDController::GameModeCaption() const {
    const storage::GameSettings& s = Settings();
    return s.isCalendarGame ? hud_texts::kDailyCaption
           : s.randomDeal   ? hud_texts::kRandomCaption
                            : hud_texts::kWinningCaption;
}

void HUDController::UpdateGameMode() {
    std::string text = GameModeCaption();
    for (platform::Text* label : playModes) label->text = text;
}

void HUDController::VisibleLayout(bool visible) {
    // The flag makes the change last: setting the layout alone would be undone by the next
    // ApplyOrientation. That call also settles the layout of the other orientation.
    WinGame = !visible;
    Node* layout = CurrentLayout();
    if (layout) layout->SetActive(visible);
}

Node* HUDController::CurrentLayout() const { return Upright() ? portraitLayout : landSpaceLayout; }

void HUDController::setTrigger(bool full, std::function<void()> action) {
    // Both triggers share this one action, so a second call replaces the action of the first.
    actionForTrigger = std::move(action);
    if (full && triggerFull) triggerFull->SetActive(true);
    if (!full && triggerLess) triggerLess->SetActive(true);
}

void HUDController::triggerClick() {
    if (actionForTrigger) {
        // Runs a copy, because the action may call HideTriggers or setTrigger, which would destroy
        // the stored function while it is still running.
        std::function<void()> action = actionForTrigger;
        action();
    }
}

void HUDController::HideTriggers() {
    if (triggerFull) triggerFull->SetActive(false);
    if (triggerLess) triggerLess->SetActive(false);
    actionForTrigger = nullptr;
}

void HUDController::HideTapCatcher() {
    if (triggerLess) triggerLess->SetActive(false);
    // The shared action goes too, so triggerClick does nothing until the next setTrigger.
    actionForTrigger = nullptr;
}

void HUDController::ShowWin(std::function<void()> onClose) {
    // The stage has played the win sound already. The splash's end leads to the celebration (when switched on), and that to what the stage goes on with.
    auto celebrate = [this, onClose] {
        if (!Settings().isCongratsScreenSet || !celebration) {
            if (onClose) onClose();
            return;
        }
        if (Settings().isSoundSet) storage::Sound::Instance().Claps();
        // From here the celebration holds onClose and is the one to call it; the branch above
        // calls it directly.
        celebration(onClose);
    };
    // Without a window manager the splash is skipped, but the chain still runs, so onClose is not
    // lost.
    if (PopUpManager* manager = PopUpManager::Instance()) manager->ShowWin(celebrate);
    else celebrate();
}

void HUDController::ShowResult(const session::GameResult& result, std::function<void()> onNewGame) {
    PopUpManager* manager = PopUpManager::Instance();
    // No window means no button to press, so onNewGame is not called on this path.
    if (!manager) return;
    // Score, time and moves, each this game's beside the record.
    const platform::Color white{1, 1, 1, 1};
    std::vector<ResultTextLineData> list = {{result.score, white, false, result.bestScore, white},
                                            {result.time, white, false, result.bestTime, white},
                                            {result.moves, white, false, result.bestMoves, white}};
    // The window is closed before the new game starts. The manager is looked up again at the
    // press, as it may be gone by then.
    auto close = [onNewGame] {
        if (PopUpManager* m = PopUpManager::Instance()) m->Close();
        if (onNewGame) onNewGame();
    };
    if (result.kind == session::GameResult::Kind::Daily) {
        // The daily result's title: "Total Score" with the score in green.
        ResultTextLineData title(hud_texts::kTotalScore, white, true, result.score, platform::Color{0, 1, 0, 1});
        std::vector<ResultTextLineData> lines = {{"", platform::Color{1, 1, 1, 1}},
                                                 {hud_texts::kCheckNetwork, platform::Color{1, 1, 1, 1}}};
        // The title and lines are locals passed by address, so the callee must not keep the
        // pointers after it returns.
        manager->ShowScroll(&title, &lines, Settings().isGameWon, {{hud_texts::kContinue, 1, close}});
    } else {
        manager->ShowResult(nullptr, &list, false, {{hud_texts::kNewGame, 2, close}});
    }
}

void HUDController::ToggleBottomPanel() {
    if (popUpWindow) popUpWindow->hide();
    playClicked = false;
    isBottomPanelShown = !isBottomPanelShown;
    // Both panels get the same state, so turning the device keeps it: the one that is inactive now
    // snaps to its place when enabled.
    if (bottomPanel) bottomPanel->ShowPanel(isBottomPanelShown);
    if (bottomPanelLandscape) bottomPanelLandscape->ShowPanel(isBottomPanelShown);
    UpdatePanelChevrons();
}

void HUDController::UpdatePanelChevrons() {
    // The two sprites are made on the first call and shared from then on. The glyph points down
    // while the panel is open and up while it is closed.
    static const platform::SpritePtr down = kit::ChevronSprite(false, {1, 1, 1, 1});
    static const platform::SpritePtr up = kit::ChevronSprite(true, {1, 1, 1, 1});
    for (platform::Image2D* glyph : panelChevrons) glyph->sprite = isBottomPanelShown ? down : up;
}

// No callback is passed, since nothing is waiting on the result: unlike ShowAds, this leaves the
// clock running.
void HUDController::Interstitial() { AdvertisementManager::ShowInterstitial(0, nullptr, InterstitialKind::Any); }

void HUDController::ShowAds() {
    // On an upright iPad neither branch applies, so the banner stays as it was.
    if (Upright() && !IsIpadBanner()) AdvertisementManager::ShowBanner();
    else if (!Upright()) AdvertisementManager::HideBanner();
    if (platform::Device::Manufacturer() != "amazon") {
        // A request the pacing turns down answers false and never calls back: the clock must not stay
        // stopped then (a failed one calls back, and resuming twice does no harm).
        if (AdvertisementManager::IsInterstitialReady()) {
            // The clock is stopped before the request: a callback that arrives during the call can
            // then start it again. Stopping it afterwards would undo that and leave the game
            // frozen.
            platform::Time::timeScale = 0.0f;
            if (!AdvertisementManager::ShowInterstitial(0, UnPausegame, InterstitialKind::Any))
                platform::Time::timeScale = 1.0f;
        }
    } else if (AdvertisementManager::IsRewardedVideoReady()) {
        // Devices whose manufacturer is exactly "amazon" get the rewarded video in place of the
        // interstitial, with the same stop and restart of the clock.
        platform::Time::timeScale = 0.0f;
        if (!AdvertisementManager::ShowRewardedVideo(
                [](AdResult result, std::string, double) { UnPausegame2(result); }))
            platform::Time::timeScale = 1.0f;
    }
    countAdsNewGame = 0;
}

void HUDController::ShowAdsCalendarStart() { Interstitial(); }

namespace {
// Skipped and Shown are not in the list, so they leave the clock as it is.
bool Resumes(AdResult result) {
    return result == AdResult::Failed || result == AdResult::NotReady || result == AdResult::Closed ||
           result == AdResult::Rewarded;
}
} // namespace

void HUDController::UnPausegame(AdResult result) {
    if (Resumes(result)) platform::Time::timeScale = 1.0f;
}
void HUDController::UnPausegame2(AdResult result) {
    if (Resumes(result)) platform::Time::timeScale = 1.0f;
}

// Searching backwards from position 0 can match only at the start: "iPad13,4" passes, "My iPad"
// does not.
bool HUDController::IsIpadBanner() { return platform::Device::Model().rfind("iPad", 0) == 0; }

// --- controls ---

void HUDController::OnMenuButton() {
    if (managerCardActions) managerCardActions->OnClickAnywhere();
    // Leaving a daily challenge goes to the calendar instead of the menu.
    bool daily = Settings().isCalendarGame;
    // The daily flag is read before this call, so the choice below does not depend on what the
    // call does to the settings.
    if (managerHUD) managerHUD->OnBackToMenuPressed();
    if (daily) return;
    if (PopUpManager* manager = PopUpManager::Instance()) manager->ShowMenu();
}

void HUDController::OnOptionsButton() {
    if (managerCardActions) managerCardActions->OnClickAnywhere();
    if (managerHUD) managerHUD->OnOptionsPressed();
    AdvertisementManager::HideBanner();
}

void HUDController::OnDailyButton() {
    playClicked = false;
    // A daily game always runs in clear-all mode; the player's own mode is the one saved before it.
    if (!Settings().isCalendarGame) Settings().isPrevClearAllMode = Settings().isClearAllMode;
    // The player's mode is saved above, before the stage can switch to the daily game; the deal
    // entries bring it back later.
    if (managerHUD) managerHUD->OnDailyChallengePressed();
    if (popUpWindow) popUpWindow->hide();
}

void HUDController::OnNewGameButton() {
    // The button works as a toggle: while playClicked is set, a press just closes the menu again.
    if (playClicked) {
        if (popUpWindow) popUpWindow->hide();
        playClicked = false;
        return;
    }
    if (managerCardActions) managerCardActions->OnClickAnywhere();
    playClicked = true;
    if (!popUpWindow) return;
    // Entries are matched to buttons by position, so with only four buttons the last one, the
    // solution, would be missing. Each action goes through CloseMenu, which also resets
    // playClicked.
    popUpWindow->show({{hud_texts::kStats, [this] { OnStatsEntry(); }},
                       {hud_texts::kRandomShuffle, [this] { OnRandomShuffleEntry(); }},
                       {hud_texts::kWinningDeal, [this] { OnWinningDealEntry(); }},
                       {hud_texts::kRestart, [this] { OnRestartEntry(); }},
                       {hud_texts::kShowSolution, [this] { OnSolutionEntry(); }}});
}

void HUDController::ShowNoHints(const std::string& text) {
    for (Node* indicator : noHintsDetected) {
        if (auto* label = indicator->GetInChildren<platform::Text>(true)) label->text = text;
        indicator->SetActive(true);
    }
    // The earlier countdown has to stop first: if the notice is shown again after 1.5 seconds, the
    // old one would hide it half a second later.
    if (noHintsRoutine_) platform::StopRoutine(noHintsRoutine_);
    struct Hide {
        // A static function that takes the nodes by value, because a coroutine keeps its
        // parameters across the wait but not the captures of a temporary lambda. A node destroyed
        // in the meantime fails to lock and is skipped.
        static platform::Routine After(std::vector<platform::NodeRef> nodes) {
            co_await platform::Wait(2.0); // seconds the notice stays up
            for (auto& ref : nodes)
                if (auto n = ref.lock()) n->SetActive(false);
        }
    };
    std::vector<platform::NodeRef> refs;
    for (Node* indicator : noHintsDetected) refs.push_back(indicator->Ref());
    noHintsRoutine_ = platform::StartRoutine(this, Hide::After(std::move(refs)));
}

void HUDController::OnHintButton() {
    // Every second press asks for an ad: the first makes the count 1, the second makes it 2, which
    // resets it to 0.
    if (++countAdsHitHint > 1) {
        countAdsHitHint = 0;
        Interstitial();
    }
    if (managerCardActions) managerCardActions->OnClickAnywhere();
    // In a position the solver has refuted, any pair a hint could point at only delays the end.
    const session::WinnableWatch* watch = session::WinnableWatch::instance;
    if (watch && watch->Winnable() == false && Settings().isLostCheckSet) {
        ShowNoHints(session::kNoWayToWin);
        return;
    }
    // The hint that keeps the game winnable has a move wherever the solver proves a win, a draw included.
    const bool winnableHint = Settings().isWinnableHintSet && watch && watch->Winnable() == true;
    // hasHint is not asked when the winnable hint applies, since its answer could be no although
    // that hint still has a move to show.
    if (!winnableHint && hasHint && !hasHint()) {
        ShowNoHints();
        return;
    }
    if (managerHUD) managerHUD->OnHintsPressed();
}

void HUDController::OnUndoButton() {
    // Every fourth press asks for an ad: counts 1 to 3 pass, and 4 resets the counter to 0.
    if (++countAdsHitUndo > 3) {
        countAdsHitUndo = 0;
        Interstitial();
    }
    if (managerCardActions) managerCardActions->OnClickAnywhere();
    if (managerHUD) managerHUD->OnUndoPressed();
    if (session::IStageBoard* board = Board()) {
        board->SetDeckImage(true);
        // An undone draw puts a card back on an empty stock: the button locked by that draw takes presses again.
        board->ButtonDrawCard();
    }
}

void HUDController::OnStatsButton() {
    if (managerHUD) managerHUD->OnStatisticPressed();
    if (PopUpManager* manager = PopUpManager::Instance()) manager->ShowStats();
}

namespace {
// The window and the flag have to change together: with playClicked left set, the next press of
// the new-game button would be taken as a request to close the menu.
void CloseMenu(HUDController& hud) {
    if (hud.popUpWindow) hud.popUpWindow->hide();
    hud.playClicked = false;
}
} // namespace

void HUDController::OnStatsEntry() {
    CloseMenu(*this);
    if (PopUpManager* manager = PopUpManager::Instance()) manager->ShowStats();
}

void HUDController::OnRandomShuffleEntry() {
    CloseMenu(*this);
    Interstitial();
    if (managerHUD) managerHUD->OnNewGamePressed(true);
    storage::GameSettings& s = Settings();
    // Brings back the mode that OnDailyButton saved before the daily game.
    s.isClearAllMode = s.isPrevClearAllMode;
    s.randomDeal = true;
    s.isCalendarGame = false;
    UpdateGameMode();
}

void HUDController::OnWinningDealEntry() {
    CloseMenu(*this);
    Interstitial();
    storage::GameSettings& s = Settings();
    s.isClearAllMode = s.isPrevClearAllMode;
    s.randomDeal = false;
    s.isCalendarGame = false;
    // The settings are written before this call, so whatever it reads from them already describes
    // a winning deal.
    if (managerHUD) managerHUD->OnNewGamePressed(false);
    UpdateGameMode();
}

void HUDController::OnRestartEntry() {
    CloseMenu(*this);
    Interstitial();
    if (managerHUD) managerHUD->OnRestartPressed();
}

void HUDController::OnSolutionEntry() {
    CloseMenu(*this);
    PopUpManager* manager = PopUpManager::Instance();
    if (!manager) return;
    auto close = [] {
        if (PopUpManager* m = PopUpManager::Instance()) m->Close();
    };
    manager->ShowDialog(hud_texts::kSolutionTitle, hud_texts::kSolutionMessage,
                        {{hud_texts::kOk, 1,
                          [close] {
                              // The dialog closes before the solution starts. The HUD is looked up
                              // by Instance and not captured, so if it has gone while the dialog
                              // was open, the press just closes the window.
                              close();
                              if (HUDController* hud = HUDController::Instance(); hud && hud->managerHUD)
                                  hud->managerHUD->OnSolutionPressed();
                          }},
                         {hud_texts::kCancel, 2, close}});
}

// Only notes the request; Update opens the dialog once the window manager is idle. A second call
// before then replaces the first.
void HUDController::ShowNoSolution(bool lost) { pendingNoSolution_ = lost ? NoSolution::Lost : NoSolution::Undecided; }

void HUDController::ShowPendingNoSolution() {
    PopUpManager* manager = PopUpManager::Instance();
    if (pendingNoSolution_ == NoSolution::None || !manager) return;
    // The request stays pending while a window is open or animating and is tried again on the next
    // Update.
    if (manager->animator.isAnimating || !manager->OpenWindowNames().empty()) return;
    // Reads and clears the request in one step, so the dialog opens once per request.
    const bool lost = std::exchange(pendingNoSolution_, NoSolution::None) == NoSolution::Lost;
    manager->ShowDialog(hud_texts::kNoSolutionTitle, lost ? hud_texts::kNoSolutionLost : hud_texts::kNoSolutionUnknown,
                        {{hud_texts::kOk, 1, [] {
                              if (PopUpManager* m = PopUpManager::Instance()) m->Close();
                          }}});
}

void HUDController::OnFinishButton() {
    if (session::StageManager* stage = Stage()) stage->OnAuto();
}

void HUDController::OnUndoToWinnable() {
    if (session::WinnableWatch* watch = session::WinnableWatch::instance) watch->UndoToWinnable();
}

void HUDController::OnLostNewGame() {
    // Deals the same kind of game again. Both entries clear the calendar flag, so after a lost
    // daily game an ordinary one follows.
    if (Settings().randomDeal) OnRandomShuffleEntry();
    else OnWinningDealEntry();
}

Node* HUDController::FindControl(const std::string& name) const {
    // The open menu is searched first, so its entry wins over a control of the same name in the
    // layout. A name not found there is still looked for in the layout of the current orientation.
    if (popUpWindow && popUpWindow->IsShown())
        if (Node* entry = popUpWindow->node().FindDescendant(name)) return entry;
    Node* layout = CurrentLayout();
    return layout ? layout->FindDescendant(name) : nullptr;
}

} // namespace ui
