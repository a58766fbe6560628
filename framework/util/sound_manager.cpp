/*
 * Reads and writes both switches in the preferences store on each call, with nothing cached here.
 * Setting a switch touches no audio source; AdjustSound or AdjustMusic must be called again to
 * apply it.
 */
#include "framework/util/sound_manager.h"

#include "platform/device.h"
#include "storage/player_prefs.h"

namespace framework {

bool SoundManager::GetSoundON() { return Quorvel::PlayerPrefs::GetBool(soundKey, true); }
void SoundManager::SetSoundON(bool on) { Quorvel::PlayerPrefs::SetBool(soundKey, on); }
bool SoundManager::getMusicON() { return Quorvel::PlayerPrefs::GetBool(musicKey, true); }
void SoundManager::SetMusicON(bool on) { Quorvel::PlayerPrefs::SetBool(musicKey, on); }
float SoundManager::AdjustVolume(float v) { return GetSoundON() ? v : 0.0f; }
void SoundManager::AdjustSound(platform::AudioSource& source) { source.SetVolume(GetSoundON() ? 1.0f : 0.0f); }
void SoundManager::AdjustMusic(platform::AudioSource& source) { source.SetVolume(getMusicON() ? 1.0f : 0.0f); }

const std::string& TakeScreenShotDeviceInfo::GetDeviceModel() {
    // Initialised on the first call, so the returned reference stays valid afterwards.
    static const std::string model = platform::Device::Model();
    return model;
}

} // namespace framework
