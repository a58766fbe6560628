#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "engine/solver/exact_solver.h"

namespace session {

// One search of the exact solver on a thread of its own, asked for and answered on the main thread: the
// frame loop polls Answer() and never waits for it. Asking again, Cancel() or the object's end give up a
// search still running; its thread finishes in the background and is joined once it has.
class BackgroundSolve {
public:
    BackgroundSolve() = default;
    ~BackgroundSolve();
    BackgroundSolve(const BackgroundSolve&) = delete;
    BackgroundSolve& operator=(const BackgroundSolve&) = delete;

    void Start(const SolitaireEngine::Pyramid::Layout& layout, const SolitaireEngine::Pyramid::SolveOptions& options);
    void Cancel();
    // Cancels the search and waits for every thread still finishing (a cancelled one stops within moments).
    void Stop();
    bool Running() const { return job_ != nullptr; }
    // The result once the search has finished (taken: the next call gives nothing until another Start).
    std::optional<SolitaireEngine::Pyramid::SolveResult> Answer();

private:
    struct Job {
        SolitaireEngine::Pyramid::Layout layout;
        SolitaireEngine::Pyramid::SolveOptions options;
        std::atomic<bool> cancel{false};
        std::atomic<bool> done{false};
        SolitaireEngine::Pyramid::SolveResult result;
        std::thread thread;
    };
    void Reap(bool wait);

    std::unique_ptr<Job> job_;
    std::vector<std::unique_ptr<Job>> cancelled_; // still finishing; joined once done
};

} // namespace session
