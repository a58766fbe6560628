#pragma once

#include "platform/audio.h"
#include "platform/scene.h"
#include "platform/scoped_instance.h"

#include <cstdint>
#include <string>
#include <vector>

namespace storage {

// The node that carries the one sound source every effect plays through.
class SoundSourceComponent : public platform::Component {
public:
    platform::AudioSource source;
};

// Keeps the sound system at the origin and alive across scene loads.
class SoundLocator : public platform::Behaviour {
public:
    void Awake() override;
};

// The game's sound-effect player. All effects share one source, so starting an effect cuts off the one that
// is playing. The clips are made by our own synthesis from the names in the "SoundSettings" record.
class Sound : public platform::Behaviour {
public:
    static constexpr const char* kSystemName = "SoundSystem";
    static constexpr const char* kSourceName = "SoundFX";

    Sound();
    ~Sound() override;
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // The player, creating the sound system object on first use.
    static Sound& Instance();
    static bool Exists() { return _instance != nullptr; }

    void OnDestroy() override;

    // List effects: a clip picked at random from the list. The caller checks the sound switch.
    void Up();
    void Down();
    void Win();
    void Claps();
    // Single effects; each returns at once while the sound switch is off.
    void TouchCard();
    void MissCard();
    void DestroyTwoCard();
    void DestroyKCard();
    void DrawCard();
    void ClearRowCard();
    void StartNew();
    void ButtonClick();
    void HintCard();
    void UndoCard();
    // Kept for the callers that have them; they play nothing.
    void Shift() {}
    void Foley() {}
    void Creack() {}
    void Error() {}

    // Effects played since the last call (the record's field names: "up", "touchCard", ...), for scripts.
    static std::vector<std::string> TakePlayedEffects();

    // The clip a recipe name makes; an unknown name gives an empty clip that plays nothing. Clips are made
    // once and shared.
    static platform::AudioClip MakeClip(const std::string& recipe);
    // Every recipe name we can synthesise.
    static std::vector<std::string> RecipeNames();

    platform::AudioSource* sound = nullptr;

private:
    void PlayList(const char* effect, const std::vector<std::string>& clips);
    void PlaySingle(const char* effect, const std::string& clip);
    void Play(const char* effect, const std::string& clip);

    static inline Sound* _instance = nullptr;
    uint32_t randomState_ = 0;
    platform::ScopedInstance<Sound> instanceView_{_instance, this};
};

} // namespace storage
