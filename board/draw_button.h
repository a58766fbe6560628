#pragma once

#include "platform/scene.h"

#include <functional>

namespace board {

// A plain push button: a press and a release over it runs `onClick` while it is interactable.
class PushButton : public platform::Behaviour, public platform::PointerHandler {
public:
    bool interactable = true;
    std::function<void()> onClick;

    void SetInteractable(bool on);
    void OnPointerDown(platform::Vec2) override;
    void OnPointerUp(platform::Vec2) override;
    void OnPointerClick(platform::Vec2) override;
};

} // namespace board
