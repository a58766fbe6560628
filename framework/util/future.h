#pragma once

#include "framework/services/dispatcher.h"
#include "platform/error.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace framework {

enum class FutureState { Pending = 0, Processing = 1, Success = 2, Error = 3 };

template <typename T> class IFuture;

// A callback of a future. Copies of one callback are the same callback: registering it twice on one list
// keeps one registration.
template <typename T> class FutureCallback {
public:
    FutureCallback() = default;
    template <typename F, typename = std::enable_if_t<std::is_invocable_v<F&, const IFuture<T>&> &&
                                                      !std::is_same_v<std::decay_t<F>, FutureCallback>>>
    FutureCallback(F function) : call_(std::make_shared<std::function<void(const IFuture<T>&)>>(std::move(function))) {}

    void operator()(const IFuture<T>& future) const {
        if (call_ && *call_) (*call_)(future);
    }
    bool operator==(const FutureCallback& other) const { return call_ == other.call_; }

private:
    std::shared_ptr<std::function<void(const IFuture<T>&)>> call_;
};

namespace future_messages {
inline constexpr const char* kInvalidOperation = "Future: operation is not valid in state ";
} // namespace future_messages

// The read side of a future: a handle to shared state, cheap to copy. Callbacks always run on the main
// thread (through the dispatcher when the future completes on another thread).
template <typename T> class IFuture {
public:
    FutureState state() const { return shared_->state.load(std::memory_order_acquire); }
    // The value after success (default-constructed before).
    T value() const {
        std::lock_guard lock(shared_->mutex);
        return shared_->value ? *shared_->value : T{};
    }
    std::exception_ptr error() const {
        std::lock_guard lock(shared_->mutex);
        return shared_->error;
    }

    // Called once the future succeeds (at once when it has); ignored when it has failed.
    const IFuture& OnSuccess(FutureCallback<T> callback) const { return Register(callback, true, false); }
    // Called once the future fails (at once when it has); ignored when it has succeeded.
    const IFuture& OnError(FutureCallback<T> callback) const { return Register(callback, false, true); }
    // Called once it finishes either way.
    const IFuture& OnComplete(FutureCallback<T> callback) const { return Register(callback, true, true); }

protected:
    struct Shared {
        std::atomic<FutureState> state{FutureState::Pending};
        mutable std::mutex mutex; // guards everything below
        std::optional<T> value;
        std::exception_ptr error;
        std::vector<FutureCallback<T>> _successCallbacks;
        std::vector<FutureCallback<T>> _errorCallbacks;
    };

    IFuture() : shared_(std::make_shared<Shared>()) {}
    explicit IFuture(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    static void AddOnce(std::vector<FutureCallback<T>>& list, const FutureCallback<T>& callback) {
        for (const auto& existing : list)
            if (existing == callback) return;
        list.push_back(callback);
    }

    const IFuture& Register(const FutureCallback<T>& callback, bool onSuccess, bool onError) const {
        bool callNow = false;
        {
            std::lock_guard lock(shared_->mutex);
            FutureState now = state();
            if (now == FutureState::Success) callNow = onSuccess;
            else if (now == FutureState::Error) callNow = onError;
            else {
                if (onSuccess) AddOnce(shared_->_successCallbacks, callback);
                if (onError) AddOnce(shared_->_errorCallbacks, callback);
                return *this;
            }
        }
        if (callNow) {
            IFuture self(shared_);
            Dispatcher::InvokeAsync([self, callback] { callback(self); });
        }
        return *this;
    }

    // Completes from Pending (Assign, Fail) or from Processing (the worker of Process).
    void Complete(std::optional<T> value, std::exception_ptr error, bool fromProcess) {
        {
            std::lock_guard lock(shared_->mutex);
            FutureState now = state();
            bool allowed = now == FutureState::Pending || (fromProcess && now == FutureState::Processing);
            if (!allowed) platform::Raise(future_messages::kInvalidOperation + std::to_string(static_cast<int>(now)));
            shared_->value = std::move(value);
            shared_->error = error;
            shared_->state.store(error ? FutureState::Error : FutureState::Success, std::memory_order_release);
        }
        IFuture self(shared_);
        Dispatcher::InvokeAsync([self] { self.RunCallbacks(); });
    }

    void RunCallbacks() const {
        std::vector<FutureCallback<T>> toCall;
        {
            std::lock_guard lock(shared_->mutex);
            toCall = state() == FutureState::Success ? shared_->_successCallbacks : shared_->_errorCallbacks;
            shared_->_successCallbacks.clear();
            shared_->_errorCallbacks.clear();
        }
        for (const auto& callback : toCall) callback(*this);
    }

    std::shared_ptr<Shared> shared_;
};

// A value that arrives later: assigned, failed, or computed by Process on a worker thread.
template <typename T> class Future : public IFuture<T> {
public:
    Future() = default;

    Future& OnSuccess(FutureCallback<T> callback) { return Chain(IFuture<T>::OnSuccess(std::move(callback))); }
    Future& OnError(FutureCallback<T> callback) { return Chain(IFuture<T>::OnError(std::move(callback))); }
    Future& OnComplete(FutureCallback<T> callback) { return Chain(IFuture<T>::OnComplete(std::move(callback))); }

    // Only while pending; otherwise raises GameError.
    void Assign(T value) { this->Complete(std::move(value), nullptr, false); }
    void Fail(std::exception_ptr error) {
        this->Complete(std::nullopt, error ? error : std::make_exception_ptr(platform::GameError("Future failed")),
                       false);
    }
    template <typename E> void Fail(const E& error) { Fail(std::make_exception_ptr(error)); }

    // Runs func on a worker thread; its result completes the future, an exception from it fails it.
    void Process(std::function<T()> func) {
        {
            std::lock_guard lock(this->shared_->mutex);
            FutureState now = this->state();
            if (now != FutureState::Pending)
                platform::Raise(future_messages::kInvalidOperation + std::to_string(static_cast<int>(now)));
            this->shared_->state.store(FutureState::Processing, std::memory_order_release);
        }
        Future self = *this;
        std::thread([self, func = std::move(func)]() mutable {
            try {
                T result = func();
                self.Complete(std::move(result), nullptr, true);
            } catch (...) {
                self.Complete(std::nullopt, std::current_exception(), true);
            }
        }).detach();
    }

private:
    Future& Chain(const IFuture<T>&) { return *this; }
};

} // namespace framework
