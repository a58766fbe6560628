#pragma once

#include "platform/scene.h"

#include <cstdint>

namespace storage {

enum class ButtonSoundType : int32_t { None = 0, Click = 1, Hint = 2, Undo = 3 };

// Plays a button's effect as the finger goes down, before the button's own action runs on release. On its
// own it takes the press itself; beside a button's handler, add it after that handler (the first handler
// on a node takes the press) and have the handler call OnPress.
class SoundButton : public platform::Component, public platform::PointerHandler {
public:
    ButtonSoundType buttonSoundType = ButtonSoundType::Click;

    // Called by the button's own handler when it takes the press (the input path gives a press to one
    // handler only).
    void OnPress() const;
    void OnPointerDown(platform::Vec2 position) override;
};

} // namespace storage
