#pragma once

#include "engine/contract_command.h"
#include "engine/solitaire.h"
#include "engine/solver/exact_solver.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/scoped_instance.h"
#include "session/background_solve.h"
#include "session/command_builder.h"
#include "session/command_executor.h"
#include "session/command_list_updater.h"
#include "session/i_card_actions.h"
#include "session/i_hud_actions.h"
#include "session/i_manager_base_commands.h"
#include "session/i_stage_board.h"
#include "session/i_stage_hud.h"
#include "session/i_view_base_commands.h"
#include "session/manager_logic.h"
#include "session/stage_context.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace session {

// Log texts of the stage that tests compare against.
namespace stage_messages {
inline constexpr const char* kOnNewGame = "OnNewGame ";
inline constexpr const char* kCardsAreDealt = "cards are dealt";
inline constexpr const char* kUndo = "Undo";
inline constexpr const char* kShareText = "Try to beat my score points!";
inline constexpr const char* kPartialSolutionStopped = "Partial solution stopped at step ";
inline constexpr const char* kNoDealList = "No deal list for this variant; dealing a random shuffle";
inline constexpr const char* kLineStopped = "Playback of the winning line stopped: ";
inline constexpr const char* kNoWinningLine = "No winning line for this deal: ";
} // namespace stage_messages

struct GameMode;
struct SavedGame;

// The controller of the game scene: deals games into the engine and onto the board, runs the player's
// actions as commands, keeps the clock and the score, and leads a completed game to its result.
class StageManager : public platform::Behaviour,
                     public ManagerUtils::IManagerBaseCommands,
                     public ICardActions,
                     public IHUDActions {
public:
    static inline StageManager* instance = nullptr;

    StageManager();
    ~StageManager() override;
    StageManager(const StageManager&) = delete;
    StageManager& operator=(const StageManager&) = delete;

    // The scene's collaborators, handed over by the scene's builder.
    StageContext* context = nullptr;
    IStageHud* hud = nullptr;
    ManagerUtils::IManagerBaseCommands* manager = nullptr;
    ManagerUtils::IViewBaseCommands* viewer = nullptr;
    std::unique_ptr<SolitaireEngine::Solitaire> solitaire;
    ManagerUtils::CommandExecutor executor;
    ManagerUtils::CommandListUpdater* commandUpdater = nullptr;
    std::unique_ptr<ManagerUtils::CommandBuilder> commandBuilder;
    std::unique_ptr<ManagerLogic> managerLogic;
    ManagerUtils::DealContract dealContract;
    bool isBestTime = false;

    SolitaireEngine::Solitaire* GetSolitaire() { return solitaire.get(); }
    ManagerUtils::CommandBuilder* GetCommandBuilder() { return commandBuilder.get(); }
    ManagerUtils::CommandExecutor& GetExecutor() { return executor; }
    bool GetBestTime() const { return isBestTime; }
    int GetRandomHint() const { return 0; }

    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;

    // --- start-up, new game, restart ---
    void OnNewGame();
    void OnRestartGame();
    // The next game dealt uses this deal text instead of the deal list (developer and script use).
    void SetNextDealText(std::string dealText) { nextDealText = std::move(dealText); }
    // True while a new deal is waiting for the end of the frame to be set up.
    bool IsDealPending() const;

    // --- model-side command target ---
    void Move(int idFrom, int idTo) override;
    void TurnCard(int id) override;
    void ShiftDeck() override;
    void UndoShiftDeck() override;
    void ReverseDeck(bool isOpenCard) override;
    void Score(int score) override;
    void SetThronCardMove(int id, bool isMoved) override;
    void SetCommunityCardMove(int id, bool isMoved) override;

    // --- card actions ---
    void OnClickCard(int id, int parent_id, int best_place_id) override;
    void OnClickDeck() override;
    void OnTurnDeck() override;
    void OnClickAnywhere() override;

    // --- HUD actions ---
    void OnBackToMenuPressed() override;
    void OnOptionsPressed() override;
    void OnSolutionPressed() override;
    void OnNewGamePressed(bool random) override;
    void OnRestartPressed() override;
    void OnDailyChallengePressed() override;
    void OnStatisticPressed() override;
    void OnHintsPressed() override;
    void OnUndoPressed() override;
    void OnNoUsefulHintsPressed() override;
    void OnExitSolution() override;

    // --- wrappers used by buttons and screens ---
    void ResetActivity();
    void GeneralNewGame();
    void GeneralRestartGame();
    void GeneralBackToMenu();
    void GeneralBackToCalendar();
    void GeneralBackToSettings();
    void OnBreakGameReturnToCalendarClose();
    void OnWinningNewGame();
    void OnRandomNewGame();
    void OnReturnCalendarClose();
    void OnReturnMenuClose();
    void OnReturnRetry();
    void OnReturnReplay();
    void ReplayGame();
    std::string CreatePostText() const;

    // A move of the player (draw, recycle, removal, undo).
    void AddMove();

    // --- the saved game (stage_manager_resume.cpp) ---
    // Writes the game on the table to the saved-game file now, its clock included (the game is being left:
    // the window closes or loses the focus). A won game leaves no file.
    void SaveGame();

    // --- solution playback and automatic completion ---
    // Show solution: the solver looks for a winning line of the deal as it was dealt; with one, the deal is
    // laid out again and the line is played on it, step by step, as taps and draws (this game can then no
    // longer be won, and nothing of it is counted); without one the HUD says so and the game goes on.
    void OnReturnSolution();
    // Finish for me: plays the solver's line from the position on the table; the game is then won as usual.
    void OnAuto();
    void AutoCompleteGame();
    // Plays the recorded solution, with undo history, up to its last five steps.
    void OnComplete80();
    bool IsRuleAprooveAutoComplete() const;

    // What is being played on the board for the player.
    enum class LinePlay { None, Solution, Finish };
    LinePlay Playing() const { return linePlay_; }
    bool IsSolutionPlaying() const { return linePlay_ == LinePlay::Solution; }
    // True from Show solution until the line has played, stopped or the deal was left (the solver still
    // looking, the deal being laid out again, the line playing).
    bool IsSolutionUnderWay() const { return asked_ == Asked::Solution || showRoutine_ != 0 || IsSolutionPlaying(); }
    // This deal's solution was shown: it cannot be won and counts for nothing until a new deal or restart.
    bool IsSolutionShown() const { return solutionShown_; }
    // The HUD offers to finish the game: the solver has proved the position on the table winnable, the rest
    // is forced and the game may still complete. Left alone for a moment, it finishes by itself.
    bool IsFinishOffered() const;
    // Nothing is left to choose from the stock: the stock and the waste hold one card at most, or the stock is
    // empty with no recycle left.
    bool IsRestForced() const;
    // Stops the line being played (or looked for); the cards stay where they are, and the game is
    // playable from there.
    void StopLine();
    // The last hint shown, as its two card ids ({-1, -1}: the stock); nothing before the first one.
    std::optional<std::pair<int, int>> LastHint() const { return lastHint_; }
    // The commands the last solution display or automatic completion prepared (not played).
    const std::vector<ManagerUtils::CommandPtr>& PreparedCommands() const { return preparedCommands; }

    // --- hints ---
    std::vector<SolitaireEngine::Model::ContractCommand> GetHints();
    bool HasHint() { return !GetHints().empty(); }

    // --- completion ---
    void CheckFinihUpdate();
    void OnGameCompleted();
    void OnCardDance();
    void OnGameCompletedAction();

private:
    enum class Asked { None, Solution, Finish, Hint };
    void AskSolver(Asked asked, const SolitaireEngine::Pyramid::Layout& layout, int stockRuns);
    void TakeSolverAnswer();
    void BeginLine(LinePlay kind, std::vector<SolitaireEngine::Pyramid::Step> line);
    void UpdateLine(float dt);
    void AbandonLine(const std::string& reason);
    bool BoardAtRest() const;
    void ShowHintList(const std::vector<SolitaireEngine::Model::ContractCommand>& hints);
    // A new deal or a restart: the shown solution, a pending answer and the line end with the old game.
    void LeaveLines();
    void EndLinesWithScene();
    // The game on the table is a shown solution (resumed as one).
    void KeepSolutionShown();
    void AddLineScripting();
    void RemoveLineScripting();
    platform::Routine InitGenegal();
    platform::Routine CompleteAfterDelay();
    platform::Routine PopUpReturnToMenu();
    platform::Routine ShowSolution();
    void PopUpReturnToCalendar();
    void InitSolitaire();
    void InitHUD();
    void InitViewer();
    // The scene's collaborators: from the context when the scene's builder handed one over, else the
    // class-wide views (a stage manager made on its own).
    IStageBoard* Board() const;
    IStageHud* Hud() const;
    IHintTapCatcher* Hints() const;
    GameFlowDispatcher* Flow() const;
    DebugGame* Debug() const;

    // The saved game: the first deal of the scene resumes it when there is one (true), and after that every
    // action (a change of the history, the figures or the deal) writes it again at the next frame.
    bool ResumeSavedGame();
    void SaveGameIfChanged();
    std::optional<SavedGame> CaptureGame() const;
    struct SaveMark {
        uint64_t game = 0;
        size_t history = 0;
        const void* newest = nullptr;
        int moves = 0;
        int score = 0;
        bool started = false;
        bool won = false;
        bool finish = true;
        bool operator==(const SaveMark&) const = default;
    };
    SaveMark CurrentSaveMark() const;
    bool resumeTried_ = false;
    bool replaying_ = false;              // a saved history is being played back: no sounds
    uint64_t gameSerial_ = 0;             // counts the deals and restarts of the scene
    std::optional<SaveMark> savedMark_;   // the game as last written
    std::optional<SaveMark> failedMark_;  // the game as it last could not be taken or written
    std::unique_ptr<GameMode> dealMode_;  // the mode of the game on the table, as it was dealt
    std::unique_ptr<SavedGame> lastGame_; // the record last written
    // The texts of the history's entries as last written, each with its command's number.
    mutable std::vector<std::pair<uint64_t, std::string>> historyText_;
    // The actions of the game on the table played before its undo history was started again (the menu),
    // which a saved game needs to lay the position out; for the game numbered settledGame_ only.
    std::vector<std::string> settled_;
    uint64_t settledGame_ = ~uint64_t{0};
    // Keeps the undo history's entries as settled before the history is forgotten with the game going on.
    void SettleHistory();
    // The board's command target as the saved history's commands see it: while the history is played back
    // it refuses a move that does not fit the table (a hand-edited file), then it only passes them on.
    std::unique_ptr<ManagerUtils::IViewBaseCommands> savedView_;

    std::optional<std::string> nextDealText;
    std::vector<ManagerUtils::CommandPtr> preparedCommands;
    BackgroundSolve solver_;
    Asked asked_ = Asked::None;
    SolitaireEngine::Pyramid::Layout askedLayout_; // the position the solver was asked about
    LinePlay linePlay_ = LinePlay::None;
    std::vector<SolitaireEngine::Pyramid::Step> line_;
    size_t lineNext_ = 0;                           // the step to play next
    SolitaireEngine::Pyramid::Layout lineExpected_; // where the table lies once the steps so far are played
    int partnerTap_ = 0;                            // a pair's second card, tapped next; 0: none
    float lineWait_ = 0.0f;                         // seconds before the next tap or draw
    platform::RoutineId showRoutine_ = 0;           // laying the deal out again for its solution
    bool solutionShown_ = false;
    bool finishDeclined_ = false; // the player stopped a Finish: it is not started by itself again this deal
    float playerIdle_ = 0.0f;     // seconds since the player's last tap, draw, undo or hint
    std::optional<std::pair<int, int>> lastHint_;
    platform::RoutineId dealRoutine = 0;
    platform::ScopedInstance<StageManager> instanceView_{instance, this};
};

} // namespace session
