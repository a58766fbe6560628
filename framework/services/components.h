#pragma once

#include "framework/services/dispatcher.h"
#include "framework/services/message_manager.h"
#include "platform/audio.h"
#include "platform/scene.h"

#include <memory>

namespace framework {

// The scene's home of the main-thread dispatcher: runs the queued actions every frame. A second one, while
// one is live, switches itself off at once.
class DispatcherComponent : public platform::Behaviour {
public:
    void Awake() override;
    void Update(float dt) override;
    void OnDestroy() override;
    Dispatcher* dispatcher() const { return dispatcher_.get(); }

private:
    std::unique_ptr<Dispatcher> dispatcher_;
};

// Sits beside a music source: while enabled, the ad manager's pause and unpause messages pause and resume it.
class PauseMusic : public platform::Behaviour {
public:
    platform::AudioSource* audioSource = nullptr;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnPauseMusic(const Message& message);
    void OnUnpauseMusic(const Message& message);
    void Unregister();
    bool registered_ = false;
};

} // namespace framework
