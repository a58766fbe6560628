/*
 * Runs a solver search on its own thread and hands the result over when polled. Start gives up the
 * current job and launches a new one; Cancel flags a job and parks it in cancelled_, where Reap
 * joins it later.
 */
#include "session/background_solve.h"

#include "platform/error.h"

namespace session {

using namespace SolitaireEngine::Pyramid;

BackgroundSolve::~BackgroundSolve() { Stop(); }

void BackgroundSolve::Stop() {
    Cancel();
    Reap(true);
}

void BackgroundSolve::Start(const Layout& layout, const SolveOptions& options) {
    Cancel();
    Reap(false);
    auto job = std::make_unique<Job>();
    job->layout = layout;
    job->options = options;
    // Solver and thread point into the heap-allocated Job, so it must outlive the thread; moving
    // the unique_ptr leaves its address unchanged.
    job->options.cancel = &job->cancel;
    Job* running = job.get();
    job->thread = std::thread([running] {
        try {
            ExactSolver solver;
            running->result = solver.Solve(running->layout, running->options);
        } catch (const platform::GameError&) {
            // A layout the solver cannot hold has no answer: the verdict stays unknown.
            running->result = {};
        }
        // The release store pairs with the acquire load in Answer, making the result visible
        // there.
        running->done.store(true, std::memory_order_release);
    });
    job_ = std::move(job);
}

void BackgroundSolve::Cancel() {
    if (!job_) return;
    job_->cancel.store(true, std::memory_order_relaxed);
    // The move empties job_, so Running() turns false at once.
    cancelled_.push_back(std::move(job_));
}

std::optional<SolveResult> BackgroundSolve::Answer() {
    Reap(false);
    if (!job_ || !job_->done.load(std::memory_order_acquire)) return std::nullopt;
    // Hardly waits: setting done is the thread's last step.
    job_->thread.join();
    SolveResult result = std::move(job_->result);
    job_.reset();
    return result;
}

void BackgroundSolve::Reap(bool wait) {
    for (auto it = cancelled_.begin(); it != cancelled_.end();) {
        if (wait || (*it)->done.load(std::memory_order_acquire)) {
            (*it)->thread.join();
            it = cancelled_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace session
