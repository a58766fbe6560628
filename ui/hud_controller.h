#pragma once

#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/scoped_instance.h"
#include "session/hints.h"
#include "session/i_card_actions.h"
#include "session/i_hud_actions.h"
#include "session/i_stage_hud.h"
#include "session/stage_context.h"
#include "ui/ads_facade.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ui {

// The three counters of one layout's status bar.
class StatusBar : public platform::Component {
public:
    platform::Node *moveTextContainer = nullptr, *timeTextContainer = nullptr, *scoreTextContainer = nullptr;
    platform::Text *moveText = nullptr, *timeText = nullptr, *scoreText = nullptr;
    int32_t _move = 0, _time = 0, _score = 0;

    void SetMove(int moves);
    void SetTime(int seconds);
    void SetScore(int score);
    void SetVisibility(bool move, bool time, bool score);
};

// "Moves 3", "Time 01:05" (minutes not capped: 6000 s is "100:00"), "Score -52": word, space, figure, as drawn.
std::string MovesText(int moves);
std::string TimeText(int seconds);
std::string ScoreText(int score);

// Slides a panel between its open and closed places.
class HideBottomPanelAnim : public platform::Behaviour {
public:
    platform::Node* targetPanel = nullptr;
    platform::Vec2 openedAnchor, closedAnchor;
    bool anim = false; // sliding
    bool is_open = true;

    void ShowPanel(bool open);
    void Update(float dt) override;
    // A panel that becomes active (its layout shown after a turn) takes the place of its state at once.
    void OnEnable() override;

private:
    platform::Routine SnapToState();
};

struct ButtonModel {
    std::string title;
    std::function<void()> action; // may be absent
};

class PopUpButton : public platform::Component {
public:
    platform::Color colorSelected{1, 1, 1, 1};
    std::function<void()> action;
};

// The new-game pop-up menu of the HUD.
class PopUpWindow : public platform::Behaviour {
public:
    int32_t portraitYoffset = 0, lanscapeYoffset = 0;
    platform::Node *hidePanelButton = nullptr, *hidePanelButton2 = nullptr, *height = nullptr;
    std::vector<PopUpButton*> popUpButtons;

    void show(const std::vector<ButtonModel>& models);
    void hide();
    bool IsShown() const;
    void Update(float dt) override;

private:
    float baseY_ = 0.0f;
    bool baseKnown_ = false;
};

// The in-game controls over the pyramid. Every command goes to the stage manager through IHUDActions.
class HUDController : public platform::Behaviour, public session::IStageHud, public session::IHintTapCatcher {
public:
    static constexpr const char* kTemplate = "HUD";
    static inline HUDController* instance_ = nullptr;

    // The scene's HUD, made from the "HUD" template under `parent` on first use.
    static HUDController* Create(platform::Node& parent);
    static HUDController* Instance() { return instance_; }
    // The result window buttons' advertisement hook; nothing without a HUD.
    static void ShowAdsHook();

    HUDController();
    ~HUDController() override;
    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;

    session::IHUDActions* managerHUD = nullptr;
    session::ICardActions* managerCardActions = nullptr;
    // Asks the stage whether a hint exists (the stage manager's HasHint by default).
    std::function<bool()> hasHint;
    platform::Node* topPanelPortrait = nullptr;
    std::vector<platform::Node*> hintsShow, noHintsDetected;
    // The notice of a lost position with its two ways on, shown while the solver says the game on the table
    // can no longer be won.
    std::vector<platform::Node*> lostNotices;
    // The "Finish" control of each layout, shown while the solver proves the game on the table winnable.
    std::vector<platform::Node*> finishButtons;
    // The caption of each layout while the solution or a finish plays ("Solution playing. Tap to stop.").
    std::vector<platform::Node*> playbackNotices;
    std::vector<platform::Text*> textsHint;
    std::vector<StatusBar*> statusBars;
    PopUpWindow* popUpWindow = nullptr;
    HideBottomPanelAnim *bottomPanel = nullptr, *bottomPanelLandscape = nullptr;
    platform::Node *portraitLayout = nullptr, *landSpaceLayout = nullptr;
    bool playClicked = false;
    std::vector<platform::Text*> playModes;
    int32_t countAdsNewGame = 0, countAdsHitHint = 0, countAdsHitUndo = 0, countAdsSolution = 0;
    platform::Node *triggerLess = nullptr, *triggerFull = nullptr;
    bool WinGame = false;
    std::function<void()> actionForTrigger;
    bool isBottomPanelShown = true;
    // The glyph on each layout's panel tab: down while the panel is out, up while it is away.
    std::vector<platform::Image2D*> panelChevrons;
    // The card celebration after the win splash: runs the dance and then its argument. Unset, the result
    // follows the splash at once.
    std::function<void(std::function<void()> then)> celebration;

    // --- what the stage and the board call ---
    void SetMove(int moves) override;
    void SetTime(int seconds) override;
    void SetScore(int score) override;
    void ResetStatusBars() override;
    void SetBarsVisibility(bool move, bool time, bool score);
    void ShowStatusBars(bool moveTime, bool score) override { SetBarsVisibility(moveTime, moveTime, score); }
    void UpdateGameMode();
    void RefreshGameModeLabel() override { UpdateGameMode(); }
    void VisibleLayout(bool visible) override;
    void setTrigger(bool full, std::function<void()> action);
    void triggerClick();
    void HideTriggers();
    void ShowInputBlocker() override { setTrigger(true, nullptr); }
    // The partial overlay as the hint's tap catcher.
    void ShowTapCatcher(std::function<void()> onTap) override { setTrigger(false, std::move(onTap)); }
    void HideTapCatcher() override;
    void HideInputBlockers() override { HideTriggers(); }
    void ShowWin(std::function<void()> onClose) override;
    void ShowResult(const session::GameResult& result, std::function<void()> onNewGame) override;
    void ToggleBottomPanel();
    void UpdatePanelChevrons();
    void ShowAds();
    void ShowAdsCalendarStart();
    static void UnPausegame(AdResult result);
    static void UnPausegame2(AdResult result);
    static bool IsIpadBanner();

    // --- the controls ---
    void OnMenuButton();
    void OnOptionsButton();
    void OnDailyButton();
    void OnNewGameButton();
    void OnUndoToWinnable();
    void OnLostNewGame();
    void OnHintButton();
    void OnUndoButton();
    void OnStatsButton();
    void OnStatsEntry();
    void OnRandomShuffleEntry();
    void OnWinningDealEntry();
    void OnRestartEntry();
    // The new-game menu's "Show Solution": asks first, since a shown solution ends the game's scoring.
    void OnSolutionEntry();
    void OnFinishButton();
    // Show solution found no winning line for the deal.
    void ShowNoSolution(bool lost) override;
    void ShowPendingNoSolution();

    // The layout of the current orientation.
    platform::Node* CurrentLayout() const;
    // A control of the current layout (or of the new-game menu) by its stable name: "menu", "options",
    // "daily", "newgame", "hint", "undo", "stats", "panel", "finish", "random-shuffle", "winning-deal",
    // "restart-game", "solution".
    platform::Node* FindControl(const std::string& name) const;
    // The game mode's stored key ("DAILY", "RANDOM", "WINNING").
    std::string GameModeText() const;
    // The mode as the HUD draws it for the player: "Daily challenge", "Random deal", "Winnable deal".
    std::string GameModeCaption() const;

    // Shows the layout of the current orientation (none while the win sequence hides it).
    void ApplyOrientation();

    // The scene's collaborators, handed over by the scene's builder (the class-wide views without one).
    session::StageContext* context = nullptr;

private:
    session::StageManager* Stage() const;
    session::IStageBoard* Board() const;
    void Interstitial();
    // The notice of a hint that has nothing to show: "No more moves", or the text given.
    void ShowNoHints(const std::string& text = "No more moves");

    platform::RoutineId noHintsRoutine_ = 0;
    // The no-solution dialog waits while another window opens or closes (the Show solution dialog going).
    enum class NoSolution { None, Lost, Undecided };
    NoSolution pendingNoSolution_ = NoSolution::None;
    // The HUD is each of these views while it lives.
    platform::ScopedInstance<HUDController> instanceView_{instance_, this};
    platform::ScopedInstance<session::IStageHud> hudView_{session::IStageHud::instance, this};
    platform::ScopedInstance<session::IHintTapCatcher> tapCatcherView_{session::IHintTapCatcher::instance, this};
};

// Registers the "HUD" template.
void RegisterHudTemplate();

namespace hud_texts {
inline constexpr const char* kCheckNetwork = "Pleace check your network connection";
inline constexpr const char* kDaily = "DAILY";
inline constexpr const char* kRandom = "RANDOM";
inline constexpr const char* kWinning = "WINNING";
inline constexpr const char* kDailyCaption = "Daily challenge";
inline constexpr const char* kRandomCaption = "Random deal";
inline constexpr const char* kWinningCaption = "Winnable deal";
inline constexpr const char* kStats = "Stats";
inline constexpr const char* kRandomShuffle = "Random Shuffle";
inline constexpr const char* kWinningDeal = "Winning Deal";
inline constexpr const char* kRestart = "Restart This Game";
inline constexpr const char* kNewGame = "New Game";
inline constexpr const char* kContinue = "Continue";
inline constexpr const char* kTotalScore = "Total Score";
inline constexpr const char* kNoHints = "No more moves";
inline constexpr const char* kTapToSkip = "Tap to skip";
inline constexpr const char* kShowSolution = "Show Solution";
inline constexpr const char* kFinish = "Finish";
inline constexpr const char* kSolutionPlaying = "Solution playing. Tap to stop.";
inline constexpr const char* kFinishPlaying = "Finishing the game. Tap to stop.";
inline constexpr const char* kSolutionTitle = "SHOW SOLUTION";
inline constexpr const char* kSolutionMessage = "Watching the solution ends\nthe scoring of this game.\nShow it?";
inline constexpr const char* kNoSolutionTitle = "NO SOLUTION";
inline constexpr const char* kNoSolutionLost = "This deal cannot be won,\nwhatever is played.";
inline constexpr const char* kNoSolutionUnknown = "No winning line was found\nfor this deal.";
inline constexpr const char* kOk = "Ok";
inline constexpr const char* kCancel = "Cancel";
} // namespace hud_texts

} // namespace ui
