#include "framework/services/dispatcher.h"

#include "platform/log.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>

namespace framework {
namespace {

struct Shared {
    // Read without the lock, so that actions run by Update (which holds it) can ask for them.
    std::atomic<Dispatcher*> _instance{nullptr};
    std::atomic<bool> _instanceExists{false};
    std::atomic<std::thread::id> _mainThread{};
    std::mutex _lockObject; // guards the queue
    std::queue<Dispatcher::Action> _actions;
};

Shared& S() {
    static Shared shared;
    return shared;
}

void RunLogged(const Dispatcher::Action& action) {
    try {
        action();
    } catch (const std::exception& error) {
        platform::Log::Error(std::string(dispatcher_messages::kActionFailed) + error.what());
    }
}

} // namespace

Dispatcher::Dispatcher() {
    bool expected = false;
    if (!S()._instanceExists.compare_exchange_strong(expected, true)) return;
    S()._instance = this;
    S()._mainThread = std::this_thread::get_id();
    live_ = true;
}

Dispatcher::~Dispatcher() {
    if (!live_) return;
    S()._instance = nullptr;
    S()._instanceExists = false;
}

Dispatcher* Dispatcher::Instance() { return S()._instance; }

bool Dispatcher::isMainThread() { return std::this_thread::get_id() == S()._mainThread.load(); }

void Dispatcher::InvokeAsync(Action action) {
    if (isMainThread()) {
        action();
        return;
    }
    std::lock_guard lock(S()._lockObject);
    S()._actions.push(std::move(action));
}

void Dispatcher::Invoke(Action action) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    InvokeAsync([action = std::move(action), done] {
        // Mark it done even when it fails, or the waiting thread would wait for ever.
        struct Mark {
            std::atomic<bool>& flag;
            ~Mark() { flag = true; }
        } mark{*done};
        action();
    });
    while (!*done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void Dispatcher::Update() {
    if (!live_) return;
    // Actions run while the lock is held, as they always have: a thread queueing meanwhile waits and its
    // action runs in this frame or the next.
    std::lock_guard lock(S()._lockObject);
    while (!S()._actions.empty()) {
        Action action = std::move(S()._actions.front());
        S()._actions.pop();
        RunLogged(action);
    }
}

void Dispatcher::RunQueued() {
    Dispatcher* live = Instance();
    if (live) live->Update();
}

size_t Dispatcher::QueuedCount() {
    std::lock_guard lock(S()._lockObject);
    return S()._actions.size();
}

} // namespace framework
