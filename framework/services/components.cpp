/*
 * Ties two services to the lives of scene components: one owns a dispatcher from Awake to
 * OnDestroy and drains its queue in Update, the other pauses and resumes a music source on bus
 * messages. The bus keeps a raw pointer to the music component, so its registrations must go
 * before it does.
 */
#include "framework/services/components.h"

namespace framework {

void DispatcherComponent::Awake() {
    dispatcher_ = std::make_unique<Dispatcher>();
    if (dispatcher_->IsLive()) return;
    // The program keeps exactly one dispatcher; this one stands down.
    dispatcher_.reset();
    enabled = false;
}

void DispatcherComponent::Update(float /*dt seconds*/) {
    // Null when Awake found another live dispatcher.
    if (dispatcher_) dispatcher_->Update();
}

void DispatcherComponent::OnDestroy() { dispatcher_.reset(); }

void PauseMusic::OnEnable() {
    // The bus keeps duplicates and removes one per call, so registering twice would leave an
    // observer behind after Unregister.
    if (registered_) return;
    MessageManager::main().AddObserver(message_ids::kPauseMusic, MessageObserver(this, &PauseMusic::OnPauseMusic));
    MessageManager::main().AddObserver(message_ids::kUnpauseMusic, MessageObserver(this, &PauseMusic::OnUnpauseMusic));
    registered_ = true;
}

void PauseMusic::OnDisable() { Unregister(); }
void PauseMusic::OnDestroy() { Unregister(); }

void PauseMusic::Unregister() {
    if (!registered_) return;
    MessageManager::main().RemoveObserver(message_ids::kPauseMusic, MessageObserver(this, &PauseMusic::OnPauseMusic));
    MessageManager::main().RemoveObserver(message_ids::kUnpauseMusic,
                                          MessageObserver(this, &PauseMusic::OnUnpauseMusic));
    registered_ = false;
}

void PauseMusic::OnPauseMusic(const Message&) {
    if (audioSource) audioSource->Pause();
}

void PauseMusic::OnUnpauseMusic(const Message&) {
    if (audioSource) audioSource->UnPause();
}

} // namespace framework
