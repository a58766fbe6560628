#pragma once

#include <optional>
#include <string>
#include <thread>

#include "engine/solver/exact_solver.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/scoped_instance.h"
#include "session/background_solve.h"

// Whether the game on the table can still be won, decided in the background. Every time the position on the
// board changes and has stayed put for a moment (the cards at rest), the exact solver takes a copy of it
// on a thread of its own; the frame loop never waits for it. A newer position cancels the check of the
// older one. The answer arrives on the main thread in Update.
namespace session {

inline constexpr const char* kNoWayToWin = "No way to win from here";

class WinnableWatch : public platform::Behaviour {
public:
    static inline WinnableWatch* instance = nullptr;

    // Seconds a position must stay unchanged before it is checked: a move in flight passes through
    // positions that are never at rest.
    static constexpr float kSettleSeconds = 0.15f;
    // The check gives up beyond this many positions (the answer stays unknown).
    static constexpr std::uint64_t kNodeLimit = 20'000'000;

    // True or false once the position on the board now is decided; nothing while the check runs, when
    // it gave up, or when there is no board.
    std::optional<bool> Winnable() const { return winnable_; }
    bool Checking() const { return solve_.Running(); }
    // The check of the position on the board now has finished (its answer may still be unknown).
    bool Settled() const { return !checked_.empty() && !solve_.Running(); }

    // Steps the game back, one undo at a time, until the position on the table is one the solver proves
    // winnable (or nothing is left to undo): the way back from a lost position.
    void UndoToWinnable();
    bool UndoingToWinnable() const { return undoing_; }
    // Undos played by the last UndoToWinnable.
    int UndoneToWinnable() const { return undone_; }

    void Awake() override;
    void Update(float dt) override;
    void OnDestroy() override;

private:
    void Start(const SolitaireEngine::Pyramid::Layout& layout, bool clearAll);
    platform::Routine StepBack();

    std::string seen_;    // the position on the board at the last look
    float steady_ = 0;    // seconds it has stayed so
    std::string checked_; // the position the answer or the running check is for
    std::optional<bool> winnable_;
    bool undoing_ = false;
    int undone_ = 0;
    BackgroundSolve solve_; // the check of `checked_`, on its own thread
    platform::ScopedInstance<WinnableWatch> instanceView_{instance, this};
};

} // namespace session
