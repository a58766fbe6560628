#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace platform {

class Behaviour;

// A resumable routine: a coroutine returning Routine that waits with
//   co_await Wait(0.6);         // seconds of scaled game time
//   co_await WaitRealtime(1.0); // seconds of real (unscaled) time
//   co_await NextFrame();       // the next frame
//   co_await EndOfFrame();      // after this frame has been drawn
//   co_await OtherRoutine();    // runs another routine to its end first
// Started with StartRoutine(owner, routine); it runs on the main thread from the frame loop, and ends when
// its owner is destroyed or StopAllRoutines(owner) is called. An exception inside a routine is logged once
// by the loop and ends the started routine it belongs to: when it is raised in an awaited routine, the
// routines awaiting it end there too (their code after the co_await does not run, and a try around the
// co_await does not see it). Every other routine goes on.
// Coroutine parameters must be taken by value, and a capturing lambda must never be the coroutine itself.
class Routine {
public:
    enum class WaitKind { None, Scaled, Realtime, NextFrame, EndOfFrame };

    struct promise_type {
        promise_type() = default;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        WaitKind wait = WaitKind::None;
        double until = 0.0;                        // time to resume at, for timed waits
        uint64_t frame = 0;                        // frame the wait was made in (next frame waits)
        std::coroutine_handle<promise_type> child; // a routine this one awaits
        std::exception_ptr error;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Awaiting a routine from another runs it as a child.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    void await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    Handle handle_;
};

struct WaitAwaiter {
    Routine::WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

inline WaitAwaiter Wait(double seconds) { return {Routine::WaitKind::Scaled, seconds}; }
inline WaitAwaiter WaitRealtime(double seconds) { return {Routine::WaitKind::Realtime, seconds}; }
inline WaitAwaiter NextFrame() { return {Routine::WaitKind::NextFrame, 0.0}; }
inline WaitAwaiter EndOfFrame() { return {Routine::WaitKind::EndOfFrame, 0.0}; }

using RoutineId = uint64_t;

// Starts a routine owned by a behaviour (or by nothing when owner is null: it then runs until it ends).
// The routine's first step runs at once, up to its first wait, as a started routine does in the loop.
RoutineId StartRoutine(Behaviour* owner, Routine routine);
void StopRoutine(RoutineId id);
void StopAllRoutines(const Behaviour* owner);
bool IsRoutineRunning(RoutineId id);
// Number of routines alive; with an owner, only that owner's.
size_t RunningRoutines(const Behaviour* owner = nullptr);

// The scheduler; the frame loop calls these.
namespace routines {
void Tick(); // resumes routines whose wait is over (scaled, realtime, next frame)
void TickEndOfFrame();
void Clear(); // drops every routine (world reset)
} // namespace routines

} // namespace platform
