#include "session/winnable_watch.h"

#include <chrono>

#include "engine/board_view.h"
#include "engine/solver/board_position.h"
#include "engine/solver/position_text.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/script.h"
#include "session/i_stage_board.h"
#include "session/stage_manager.h"

namespace session {

namespace {
using namespace SolitaireEngine::Pyramid;
constexpr const char* kStateMember = "winnable";
constexpr const char* kAwaitCommand = "awaitwinnable";
// Real seconds the script command waits for the check.
constexpr double kAwaitSeconds = 30;
// Frames an undo may take to change the table before the way back goes on regardless.
constexpr int kUndoFrames = 600;
} // namespace

void WinnableWatch::Awake() {
    platform::ScriptState::Add(kStateMember, [] {
        const WinnableWatch* watch = instance;
        if (!watch || !watch->Winnable()) return platform::Json(nullptr);
        return platform::Json(*watch->Winnable());
    });
    // A script's frames are simulated, the check runs in real time: this runs frames until the check of
    // the position on the table has finished.
    platform::ScriptCommands::Register(kAwaitCommand, [](platform::ScriptContext& context,
                                                         const std::vector<std::string>& args) {
        if (!args.empty()) throw platform::ScriptError("awaitwinnable takes no arguments");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kAwaitSeconds);
        while (std::chrono::steady_clock::now() < deadline) {
            context.RunFrames(1);
            if (instance && instance->Settled() && !instance->UndoingToWinnable()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        throw platform::ScriptError("the winnability check did not answer");
    });
}

void WinnableWatch::OnDestroy() {
    solve_.Stop();
    if (instanceView_.Holds()) {
        instanceView_.Release();
        platform::ScriptState::Remove(kStateMember);
        platform::ScriptCommands::Unregister(kAwaitCommand);
    }
}

void WinnableWatch::Update(float dt) {
    if (const std::optional<SolveResult> answer = solve_.Answer()) {
        const Verdict verdict = answer->verdict;
        if (verdict != Verdict::Unknown) winnable_ = verdict == Verdict::Winnable;
        if (verdict == Verdict::Unwinnable) platform::Log::Info(std::string(kNoWayToWin) + ": " + checked_);
    }
    SolitaireEngine::IBoardView* board = SolitaireEngine::BoardView();
    const std::optional<Layout> layout = board ? LayoutFromBoard(*board) : std::nullopt;
    const std::string now = layout ? PositionText(*layout) + (board->ClearsStockToo() ? " clear-all" : "") : "";
    if (now != seen_) {
        seen_ = now;
        steady_ = 0;
    } else {
        steady_ += dt;
    }
    if (!checked_.empty() && now != checked_) {
        // The position moved on: the answer on hand, or the one being worked out, no longer holds.
        solve_.Cancel();
        checked_.clear();
        winnable_.reset();
    }
    if (!checked_.empty() || !layout || steady_ < kSettleSeconds) return;
    checked_ = now;
    Start(*layout, board->ClearsStockToo());
}

void WinnableWatch::UndoToWinnable() {
    if (undoing_) return;
    undoing_ = true;
    undone_ = 0;
    platform::StartRoutine(this, StepBack());
}

platform::Routine WinnableWatch::StepBack() {
    while (true) {
        // Each step waits for the cards to come to rest and for the check of where they rest.
        while (!Settled()) co_await platform::NextFrame();
        if (winnable_ == true) break;
        StageManager* stage = StageManager::instance;
        if (!stage || !stage->GetExecutor().HasCommands()) break;
        const std::string before = seen_;
        stage->OnUndoPressed();
        if (IStageBoard* board = IStageBoard::instance) board->SetDeckImage(true);
        ++undone_;
        // The cards may go back only once their flight ends: the answer on hand is the old one until then.
        for (int frame = 0; frame < kUndoFrames && seen_ == before; ++frame) co_await platform::NextFrame();
    }
    undoing_ = false;
}

void WinnableWatch::Start(const Layout& layout, bool clearAll) {
    solve_.Start(layout, {.completion = clearAll ? Completion::ClearAll : Completion::Rows, .nodeLimit = kNodeLimit});
}

} // namespace session
