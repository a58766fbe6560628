// The stage manager's lines played for the player: Show solution (the deal's winning line from its start,
// which ends the game's scoring), Finish for me (the winning line from the position on the table, won as
// usual) and the hint that keeps the game winnable (the first step of that line). The exact solver finds
// each line on a thread of its own; the line is then played through the board's own taps and draws, one
// step each time the cards have come to rest, so it looks and scores exactly as the player's own play.

#include "session/stage_manager.h"

#include "engine/board_view.h"
#include "engine/card.h"
#include "engine/solver/board_layout.h"
#include "engine/solver/board_position.h"
#include "engine/solver/table_check.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/script.h"
#include "session/command_list_updater.h"
#include "session/hints.h"
#include "session/winnable_watch.h"
#include "storage/game_settings.h"
#include "storage/sound.h"
#include "storage/stats_settings.h"

#include <chrono>
#include <thread>

namespace session {
namespace {

using namespace SolitaireEngine::Pyramid;
using SolitaireEngine::Model::ContractCommand;

storage::GameSettings& Settings() { return storage::GameSettings::Instance(); }

// The search gives up beyond this many positions (the answer is then unknown).
constexpr std::uint64_t kLineNodeLimit = 20'000'000;
// Seconds the shown solution rests after each step, and between a pair's two taps, so the eye can follow.
constexpr float kSolutionBeat = 0.35f;
constexpr float kPairTapBeat = 0.25f;
// Seconds the player leaves a forced end alone, once nothing on the table moves or waits any more, before the
// game finishes it: a player still tapping through it keeps their own taps.
constexpr float kForcedFinishIdle = 2.0f;

constexpr const char* kSolutionMember = "solutionPlaying";
constexpr const char* kFinishMember = "finish";
constexpr const char* kHintMember = "hint";
constexpr const char* kAwaitCommand = "awaitplayback";
// Limits of awaitplayback: simulated seconds of play, and real seconds of waiting for the solver.
constexpr double kAwaitGameSeconds = 600;
constexpr double kAwaitRealSeconds = 60;

void PlayClickIfSoundOn() {
    if (Settings().isSoundSet) storage::Sound::Instance().ButtonClick();
}

void PauseCounting(bool paused) {
    if (storage::StatsSettings::Exists()) storage::StatsSettings::Instance().isCountingPaused = paused;
}

// The board's hint for a line's first step: a pair or a King by its cards, a draw or recycle as the stock.
ContractCommand HintOfStep(const Step& step) {
    switch (step.kind) {
    case StepKind::Pair: return {ContractCommand::State::Nothing, step.first, step.second};
    case StepKind::King: return {ContractCommand::State::Nothing, step.first, step.first};
    case StepKind::Draw:
    case StepKind::Recycle: break;
    }
    return {ContractCommand::State::Nothing, -1, -1};
}

} // namespace

// --- the script driver's view ---

void StageManager::AddLineScripting() {
    platform::ScriptState::Add(kSolutionMember, [] {
        const StageManager* stage = instance;
        return platform::Json(stage && stage->IsSolutionUnderWay());
    });
    platform::ScriptState::Add(kFinishMember, [] {
        const StageManager* stage = instance;
        platform::Json finish = platform::Json::object();
        finish["offered"] = stage && stage->IsFinishOffered();
        finish["forced"] = stage && stage->IsRestForced();
        finish["playing"] = stage && (stage->linePlay_ == LinePlay::Finish || stage->asked_ == Asked::Finish);
        return finish;
    });
    platform::ScriptState::Add(kHintMember, []() -> platform::Json {
        const StageManager* stage = instance;
        if (!stage || !stage->lastHint_) return nullptr;
        return platform::Json::array({stage->lastHint_->first, stage->lastHint_->second});
    });
    // The solver answers in real time while a script's frames are simulated: this runs frames until the line
    // asked for has been found and played out (or stopped) and the cards are at rest.
    platform::ScriptCommands::Register(kAwaitCommand, [](platform::ScriptContext& context,
                                                         const std::vector<std::string>& args) {
        if (!args.empty()) throw platform::ScriptError("awaitplayback takes no arguments");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kAwaitRealSeconds);
        const int frameLimit = static_cast<int>(kAwaitGameSeconds * 60);
        for (int frame = 0; frame < frameLimit && std::chrono::steady_clock::now() < deadline; ++frame) {
            context.RunFrames(1);
            const StageManager* stage = instance;
            if (!stage) return;
            if (stage->asked_ != Asked::None) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            if (stage->linePlay_ == LinePlay::None && !stage->showRoutine_ && stage->BoardAtRest()) return;
        }
        throw platform::ScriptError("the played line did not end");
    });
}

void StageManager::RemoveLineScripting() {
    platform::ScriptState::Remove(kSolutionMember);
    platform::ScriptState::Remove(kFinishMember);
    platform::ScriptState::Remove(kHintMember);
    platform::ScriptCommands::Unregister(kAwaitCommand);
}

// --- asking the solver ---

void StageManager::AskSolver(Asked asked, const Layout& layout, int stockRuns) {
    SolveOptions options{.completion = Settings().isClearAllMode ? Completion::ClearAll : Completion::Rows,
                         .nodeLimit = kLineNodeLimit};
    if (stockRuns > 0) options.stockRuns = stockRuns;
    asked_ = asked;
    askedLayout_ = layout;
    solver_.Start(layout, options);
}

void StageManager::TakeSolverAnswer() {
    if (asked_ == Asked::None) return;
    std::optional<SolveResult> answer = solver_.Answer();
    if (!answer) return;
    const Asked asked = std::exchange(asked_, Asked::None);
    const bool won = answer->verdict == Verdict::Winnable;
    SolitaireEngine::IBoardView* view = SolitaireEngine::BoardView();
    const std::optional<Layout> now = view ? LayoutFromBoard(*view) : std::nullopt;
    switch (asked) {
    case Asked::Solution:
        if (!won) {
            platform::Log::Info(std::string(stage_messages::kNoWinningLine) + VerdictName(answer->verdict));
            if (hud) hud->ShowNoSolution(answer->verdict == Verdict::Unwinnable);
            return;
        }
        line_ = std::move(answer->line);
        showRoutine_ = platform::StartRoutine(this, ShowSolution());
        return;
    case Asked::Finish:
        // The table moved on while the solver worked (an undo, a tap): this line no longer fits it.
        if (!won || !now || !SameTable(*now, askedLayout_)) {
            StopLine();
            return;
        }
        BeginLine(LinePlay::Finish, std::move(answer->line));
        return;
    case Asked::Hint:
        if (won && now && SameTable(*now, askedLayout_) && !answer->line.empty()) {
            ShowHintList({HintOfStep(answer->line.front())});
            return;
        }
        // Lost or undecided: the usual search.
        ShowHintList(GetHints());
        return;
    case Asked::None: return;
    }
}

// --- Show solution ---

void StageManager::OnSolutionPressed() {
    PlayClickIfSoundOn();
    if (viewer) viewer->UnblinkAll();
    OnReturnSolution();
}

// The window that offers it closes itself through the pop-up manager before calling this.
void StageManager::OnReturnSolution() {
    IStageBoard* board = Board();
    if (!board || !solitaire || IsDealPending() || board->IsDealing() || IsSolutionUnderWay()) return;
    StopLine();
    std::vector<LaidCard> order;
    for (int id : board->DealtOrder())
        order.push_back({id, SolitaireEngine::RankOfCardId(id), SolitaireEngine::SuitOfCardId(id)});
    if (order.size() != static_cast<size_t>(kDealCardCount)) {
        platform::Log::Warning(std::string(stage_messages::kNoWinningLine) + "the deal is not laid out");
        return;
    }
    AskSolver(Asked::Solution, LayoutFromBoardOrder(order), Settings().stockRuns);
}

platform::Routine StageManager::ShowSolution() {
    GeneralRestartGame();
    // The restarted deal is a shown solution from here: none of its play is counted.
    KeepSolutionShown();
    // Seconds: the restarted deal settles before the solution is laid over it.
    co_await platform::Wait(1.6);
    while (IsDealPending() || (Board() && Board()->IsDealing())) co_await platform::NextFrame();
    if (IStageBoard* board = Board()) board->SetMovingSpeed(Speed::Solution1x);
    if (commandBuilder && solitaire)
        preparedCommands = commandBuilder->ConvertContractCommandToICommand(solitaire->GetSolution(),
                                                                            Settings().isOneCardSet);
    if (managerLogic) {
        managerLogic->isAllowAutoComplete = false;
        managerLogic->isAllowFinish = false;
    }
    showRoutine_ = 0;
    BeginLine(LinePlay::Solution, std::move(line_));
}

// --- Finish for me ---

bool StageManager::IsFinishOffered() const {
    if (!managerLogic || !solitaire || linePlay_ != LinePlay::None || asked_ != Asked::None || showRoutine_)
        return false;
    if (!managerLogic->isAllowAutoComplete || !managerLogic->isAllowFinish || managerLogic->isGameWin) return false;
    if (IStageBoard* board = Board(); !board || board->IsDealing() || IsDealPending()) return false;
    const WinnableWatch* watch = WinnableWatch::instance;
    return watch && watch->Winnable() == true && IsRestForced();
}

bool StageManager::IsRestForced() const {
    if (IsRuleAprooveAutoComplete()) return true;
    // The stock is used up for good: nothing is left to draw, and the waste lies in the order it will be played.
    SolitaireEngine::IBoardView* view = SolitaireEngine::BoardView();
    const std::optional<Layout> layout = view ? LayoutFromBoard(*view) : std::nullopt;
    return layout && layout->stock.empty() && layout->recyclesLeft == 0;
}

void StageManager::OnAuto() { AutoCompleteGame(); }

void StageManager::AutoCompleteGame() {
    if (!IsFinishOffered()) return;
    if (managerLogic) managerLogic->isAllowBlinkHint = false;
    if (viewer) viewer->UnblinkAll();
    if (IStageBoard* board = Board()) board->SetMovingSpeed(Speed::AutoComplete);
    SolitaireEngine::IBoardView* view = SolitaireEngine::BoardView();
    std::optional<Layout> layout = view ? LayoutFromBoard(*view) : std::nullopt;
    if (!layout) return;
    managerLogic->StartCountGame();
    AskSolver(Asked::Finish, *layout, -1);
    // The tap catcher is up while the solver looks, so a tap then cancels the finish as it would the line.
    if (IHintTapCatcher* catcher = Hints())
        catcher->ShowTapCatcher([this] {
            if (linePlay_ == LinePlay::Finish || asked_ == Asked::Finish) finishDeclined_ = true;
            StopLine();
        });
}

bool StageManager::IsRuleAprooveAutoComplete() const {
    if (!solitaire) return false;
    // The rules model keeps removed cards where they were (their moves name the board's removed pile, which
    // the model does not know), so with a board on the table the board's piles decide: the pyramid's cards
    // all lie face up there, and the stock and the waste hold at most one card between them.
    if (SolitaireEngine::IBoardView* view = SolitaireEngine::BoardView()) {
        const std::optional<Layout> layout = LayoutFromBoard(*view);
        return layout && layout->stock.size() + layout->waste.size() < 2;
    }
    const SolitaireEngine::Logic& logic = solitaire->logic;
    if (!logic.IsCommunityHasAllOpenCard()) return false;
    return logic.IsDeckEmpty() || (logic.IsDeckOpenedAllCards() && logic.DeckTotalCardsCount() < 2);
}

// --- playing a line ---

void StageManager::BeginLine(LinePlay kind, std::vector<Step> line) {
    SolitaireEngine::IBoardView* view = SolitaireEngine::BoardView();
    std::optional<Layout> from = view ? LayoutFromBoard(*view) : std::nullopt;
    if (!from) return;
    linePlay_ = kind;
    line_ = std::move(line);
    lineNext_ = 0;
    lineExpected_ = *from;
    partnerTap_ = 0;
    lineWait_ = 0.0f;
    if (IHintTapCatcher* catcher = Hints()) {
        const bool finish = kind == LinePlay::Finish;
        catcher->ShowTapCatcher([this, finish] {
            if (finish) finishDeclined_ = true;
            StopLine();
        });
    }
}

bool StageManager::BoardAtRest() const {
    IStageBoard* board = Board();
    if (!board || IsDealPending() || board->IsDealing() || board->IsRemovalPending() || !board->CardsAtRest())
        return false;
    if (commandUpdater && (commandUpdater->is_hints_anim || commandUpdater->executor.HasNext())) return false;
    return true;
}

void StageManager::UpdateLine(float dt) {
    TakeSolverAnswer();
    // The player's pause counts from the moment everything has settled (the script driver's "idle" too).
    if (IStageBoard* board = Board(); board && !board->IsBusy()) playerIdle_ += dt;
    // A game that may still be won finishes by itself once the solver proves it and nothing is left to choose.
    if (linePlay_ == LinePlay::None && !finishDeclined_ && playerIdle_ >= kForcedFinishIdle && IsFinishOffered() &&
        BoardAtRest())
        AutoCompleteGame();
    if (linePlay_ == LinePlay::None) return;
    if (lineWait_ > 0.0f) {
        lineWait_ -= dt;
        return;
    }
    IStageBoard* board = Board();
    if (!board) {
        StopLine();
        return;
    }
    if (!BoardAtRest()) return;
    const bool solution = linePlay_ == LinePlay::Solution;
    if (partnerTap_) {
        const int partner = std::exchange(partnerTap_, 0);
        if (!board->TapCard(partner)) AbandonLine("card " + std::to_string(partner) + " takes no tap");
        lineWait_ = solution ? kSolutionBeat : 0.0f;
        return;
    }
    SolitaireEngine::IBoardView* view = SolitaireEngine::BoardView();
    const std::optional<Layout> now = view ? LayoutFromBoard(*view) : std::nullopt;
    if (!now || !SameTable(*now, lineExpected_)) {
        AbandonLine("the table is not where the line left it (" +
                    (now ? DescribeChange(lineExpected_, *now) : std::string("unreadable")) + ")");
        return;
    }
    if (lineNext_ == line_.size()) {
        // Played out: a shown solution stays as an empty table, a finish goes on to the win.
        linePlay_ = LinePlay::None;
        if (IHintTapCatcher* catcher = Hints()) catcher->HideTapCatcher();
        board->SetMovingSpeed(Speed::Move);
        return;
    }
    const Step step = line_[lineNext_++];
    const std::optional<Layout> next = AfterStep(lineExpected_, step);
    if (!next) {
        AbandonLine("step " + std::to_string(lineNext_) + " cannot be played here");
        return;
    }
    lineExpected_ = *next;
    board->SetMovingSpeed(solution ? Speed::Solution1x : Speed::AutoComplete);
    switch (step.kind) {
    case StepKind::Draw:
    case StepKind::Recycle: board->PressDraw(); break;
    case StepKind::King:
        if (!board->TapCard(step.first)) AbandonLine("card " + std::to_string(step.first) + " takes no tap");
        break;
    case StepKind::Pair:
        if (!board->TapCard(step.first)) {
            AbandonLine("card " + std::to_string(step.first) + " takes no tap");
            return;
        }
        partnerTap_ = step.second;
        lineWait_ = solution ? kPairTapBeat : 0.0f;
        return;
    }
    lineWait_ = solution ? kSolutionBeat : 0.0f;
}

void StageManager::AbandonLine(const std::string& reason) {
    platform::Log::Warning(std::string(stage_messages::kLineStopped) + reason);
    StopLine();
}

void StageManager::StopLine() {
    const bool shown = linePlay_ != LinePlay::None || asked_ == Asked::Finish;
    if (asked_ != Asked::None) solver_.Cancel();
    asked_ = Asked::None;
    if (showRoutine_) platform::StopRoutine(std::exchange(showRoutine_, 0));
    if (linePlay_ == LinePlay::None && !shown) return;
    linePlay_ = LinePlay::None;
    partnerTap_ = 0;
    if (IHintTapCatcher* catcher = Hints()) catcher->HideTapCatcher();
    if (IStageBoard* board = Board()) board->SetMovingSpeed(Speed::Move);
}

void StageManager::EndLinesWithScene() {
    solver_.Cancel();
    asked_ = Asked::None;
    linePlay_ = LinePlay::None;
    showRoutine_ = 0;
    if (solutionShown_) PauseCounting(false);
    solutionShown_ = false;
}

void StageManager::KeepSolutionShown() {
    solutionShown_ = true;
    PauseCounting(true);
}

void StageManager::LeaveLines() {
    StopLine();
    solutionShown_ = false;
    finishDeclined_ = false;
    PauseCounting(false);
}

} // namespace session
