/*
 * Maps a button's sound type to one call on the shared Sound object; None plays nothing, and a
 * pointer press takes the same route.
 */
#include "storage/sound_button.h"

#include "storage/sound.h"

namespace storage {

void SoundButton::OnPress() const {
    switch (buttonSoundType) {
    case ButtonSoundType::Click: Sound::Instance().ButtonClick(); break;
    case ButtonSoundType::Hint: Sound::Instance().HintCard(); break;
    case ButtonSoundType::Undo: Sound::Instance().UndoCard(); break;
    case ButtonSoundType::None: break;
    }
}

void SoundButton::OnPointerDown(platform::Vec2) { OnPress(); }

} // namespace storage
