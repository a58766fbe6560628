#pragma once

#include "platform/audio.h"

namespace framework {

// The framework's sound and music switches, kept in the preferences file store (both on by default).
class SoundManager {
public:
    static constexpr const char* soundKey = "soundsON";
    static constexpr const char* musicKey = "musicON";
    static inline float _soundVolume = 1.0f;

    static bool GetSoundON();
    static void SetSoundON(bool on);
    static bool getMusicON();
    static void SetMusicON(bool on);
    // v when sound is on, else 0.
    static float AdjustVolume(float v);
    // Full volume or silence from the matching switch.
    static void AdjustSound(platform::AudioSource& source);
    static void AdjustMusic(platform::AudioSource& source);
};

// Answers the device model name, asked once and kept.
class TakeScreenShotDeviceInfo {
public:
    static const std::string& GetDeviceModel();
};

} // namespace framework
