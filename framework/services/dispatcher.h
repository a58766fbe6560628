#pragma once

#include <functional>
#include <mutex>
#include <queue>
#include <thread>

namespace framework {

// Moves work from other threads onto the main thread. The program owns one live dispatcher, created on the
// main thread; the frame loop calls Update() once per frame to run what other threads queued.
class Dispatcher {
public:
    using Action = std::function<void()>;

    // Becomes the live dispatcher and records the current thread as the main thread, unless one is live
    // already: then this one stays inert (IsLive() false) and its owner should drop it.
    Dispatcher();
    ~Dispatcher();
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    bool IsLive() const { return live_; }
    static Dispatcher* Instance();

    static bool isMainThread();
    // On the main thread runs the action at once; from any other thread queues it for the next frame.
    static void InvokeAsync(Action action);
    // Like InvokeAsync, and waits (polling every 5 ms) until the action has run. Never call it from an
    // action run by Update: the main thread would wait for itself.
    static void Invoke(Action action);

    // Runs every queued action, oldest first. An action that fails is logged and the rest still run.
    void Update();
    // The same for whatever dispatcher is live (a frame hook can call it without holding one).
    static void RunQueued();
    static size_t QueuedCount();

private:
    bool live_ = false;
};

namespace dispatcher_messages {
inline constexpr const char* kActionFailed = "Dispatcher: queued action failed: ";
} // namespace dispatcher_messages

} // namespace framework
