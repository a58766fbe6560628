/*
 * Synthesises the game's short sound effects and plays them through one shared source. An effect
 * method takes its clip name or list of names from the sound settings; a list is narrowed to one
 * name at random, and a recipe turns the name into a clip by mixing tones and noise in a buffer.
 * Finished clips are kept by name, so a recipe runs on first use only. Names of played effects
 * also go into a process-wide log that scripts take and empty. The log and the clip cache are
 * statics without locks, so calls belong on one thread.
 */
#include "storage/sound.h"

#include "platform/log.h"
#include "platform/world.h"
#include "storage/content_records.h"
#include "storage/game_settings.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>

namespace storage {
namespace {

constexpr float kRate = static_cast<float>(platform::kAudioSampleRate);
constexpr float kTwoPi = 6.28318530718f;

// Grows with each played effect until TakePlayedEffects empties it.
std::vector<std::string>& PlayedEffects() {
    static std::vector<std::string> played;
    return played;
}

// A small mono buffer with the few shapes our effects are made of. Every voice has a short attack and an
// exponential decay so nothing starts or stops with a click.
class Synth {
public:
    // The length is fixed here: voices that run past it are cut, not given more room.
    explicit Synth(float seconds) : samples_(static_cast<size_t>(seconds * kRate), 0.0f) {}

    // A bell-like tone: a sine with a quieter partial an octave and a fifth up.
    void Bell(float start, float freq, float length, float gain, float decay = 6.0f) {
        Tone(start, freq, length, gain, decay);
        // Three times the frequency is an octave and a fifth up, so A5 at 880 Hz gets a partial at
        // 2640 Hz. It is shorter and decays faster, leaving the plain sine to ring out.
        Tone(start, freq * 3.0f, length * 0.6f, gain * 0.18f, decay * 1.8f);
    }
    // A plain sine; with `glideTo` its pitch slides linearly over the length.
    void Tone(float start, float freq, float length, float gain, float decay, float glideTo = 0.0f) {
        size_t first = Index(start);
        // The inner min keeps the unsigned subtraction from wrapping when a voice starts past the
        // end of the buffer; the count is then 0 and nothing is written.
        size_t count = std::min(Index(length), samples_.size() - std::min(first, samples_.size()));
        float phase = 0.0f;
        for (size_t i = 0; i < count; ++i) {
            float t = static_cast<float>(i) / kRate;
            // A glideTo of 0 means a steady pitch. Gliding from 660 to 420 Hz over 0.16 s, the
            // pitch at 0.08 s is 540 Hz.
            float f = glideTo > 0.0f ? freq + (glideTo - freq) * (t / length) : freq;
            // The phase is summed sample by sample, so a changing frequency bends the wave
            // smoothly; computing it from t and the current frequency would give the wrong pitch
            // during a glide.
            phase += kTwoPi * f / kRate;
            // Adding rather than assigning lets voices overlap. The sum may pass 1.0 here, since
            // Finish sets the final level.
            samples_[first + i] += gain * Envelope(t, length, decay) * std::sin(phase);
        }
    }
    // Noise through a one-pole low-pass: `cutoff` in Hz, softer the lower it is.
    void Noise(float start, float length, float gain, float decay, float cutoff, uint32_t seed) {
        size_t first = Index(start);
        size_t count = std::min(Index(length), samples_.size() - std::min(first, samples_.size()));
        // A fixed seed makes a recipe produce the same noise each time it runs.
        std::minstd_rand random(seed);
        std::uniform_real_distribution<float> white(-1.0f, 1.0f);
        // The share of the previous output kept per sample: the lower the cutoff, the closer it is
        // to 1 and the duller the noise.
        float a = std::exp(-kTwoPi * cutoff / kRate);
        float low = 0.0f;
        for (size_t i = 0; i < count; ++i) {
            float t = static_cast<float>(i) / kRate;
            // The two weights add up to 1, so the filtered noise stays within -1 to 1 like its
            // input.
            low = (1.0f - a) * white(random) + a * low;
            samples_[first + i] += gain * Envelope(t, length, decay) * low;
        }
    }
    // Scales the loudest sample to `peak`.
    std::vector<float> Finish(float peak) {
        float loudest = 0.0f;
        for (float s : samples_) loudest = std::max(loudest, std::fabs(s));
        // A silent buffer is left alone, which avoids dividing by zero.
        if (loudest > 0.0f)
            for (float& s : samples_) s *= peak / loudest;
        // Hands the buffer over without a copy, so Finish must be the last call on a Synth.
        return std::move(samples_);
    }

private:
    // Negative times become 0 first, because converting a negative float to an unsigned type is
    // undefined.
    static size_t Index(float seconds) { return static_cast<size_t>(std::max(0.0f, seconds) * kRate); }
    // 4 ms attack, exponential decay, and a 10 ms fade at the end of the voice.
    static float Envelope(float t, float length, float decay) {
        float attack = std::min(1.0f, t / 0.004f);
        // Full until 10 ms before the end, then a straight line to 0: a 0.05 s voice is at half
        // level at 0.045 s. This silences voices whose decay has not yet died away.
        float release = std::clamp((length - t) / 0.010f, 0.0f, 1.0f);
        return attack * release * std::exp(-decay * t);
    }
    std::vector<float> samples_;
};

// Note frequencies of the notes our chimes use (Hz).
constexpr float C5 = 523.25f, D5 = 587.33f, E5 = 659.25f, F5 = 698.46f, G5 = 783.99f, A5 = 880.0f, B5 = 987.77f,
                C6 = 1046.5f, E6 = 1318.5f, G6 = 1568.0f, A4 = 440.0f, G4 = 392.0f, E4 = 329.63f;

std::vector<float> Applause(float seconds, uint32_t seed) {
    Synth s(seconds);
    std::minstd_rand random(seed);
    // Claps last 0.05 s and start at least 0.08 s before the end, so none is cut: in 1.8 s the
    // latest start is 1.72 s. The length must be more than 0.08 s for the range to be valid.
    std::uniform_real_distribution<float> when(0.0f, seconds - 0.08f), gain(0.3f, 1.0f), tone(1200.0f, 3200.0f);
    // Many short soft claps, thinning out towards the end.
    for (int i = 0; i < 90; ++i) {
        float t = when(random);
        // Falls from 1 at the start towards 0.3 at the end; at 0.9 s of 1.8 s it is 0.65. Claps
        // get quieter, while their times stay evenly spread.
        float thin = 1.0f - 0.7f * t / seconds;
        // Gives each clap its own noise. Seed 101 covers 13231 to 13320 and seed 202 covers 26462
        // to 26551, so the two applause clips share none.
        s.Noise(t, 0.05f, gain(random) * thin, 60.0f, tone(random), seed * 131u + static_cast<uint32_t>(i));
    }
    return s.Finish(0.45f);
}

using Recipe = std::function<std::vector<float>()>;

// The table is built once, on the first call, but holds only functions; no sound is computed until
// MakeClip calls one. The keys are the names that the sound settings must use.
const std::map<std::string, Recipe>& Recipes() {
    static const std::map<std::string, Recipe> recipes = {
        {"button_click",
         [] {
             Synth s(0.06f);
             s.Tone(0, 1800, 0.05f, 0.6f, 70);
             s.Noise(0, 0.02f, 0.3f, 150, 4000, 7);
             return s.Finish(0.35f);
         }},
        {"touch_card",
         [] {
             Synth s(0.09f);
             s.Noise(0, 0.08f, 1.0f, 55, 2500, 11);
             s.Tone(0, 210, 0.07f, 0.5f, 45);
             return s.Finish(0.4f);
         }},
        {"draw_card",
         [] {
             Synth s(0.16f);
             s.Noise(0, 0.15f, 1.0f, 18, 1800, 13);
             s.Noise(0.02f, 0.1f, 0.5f, 30, 5000, 17);
             return s.Finish(0.35f);
         }},
        {"miss_card",
         [] {
             Synth s(0.28f);
             s.Tone(0, E4, 0.12f, 0.6f, 14);
             // Starts 0.02 s before the first note ends, so the two run into each other without a
             // gap.
             s.Tone(0.1f, 262, 0.17f, 0.6f, 12);
             return s.Finish(0.35f);
         }},
        {"destroy_two_card",
         [] {
             Synth s(0.4f);
             s.Bell(0, C6, 0.38f, 0.6f, 8);
             s.Bell(0.06f, E6, 0.32f, 0.5f, 9);
             return s.Finish(0.4f);
         }},
        {"destroy_king_card",
         [] {
             Synth s(0.55f);
             s.Bell(0, G5, 0.5f, 0.5f, 7);
             s.Bell(0.07f, C6, 0.45f, 0.5f, 7);
             s.Bell(0.14f, E6, 0.4f, 0.5f, 8);
             return s.Finish(0.4f);
         }},
        {"clear_row",
         [] {
             Synth s(0.8f);
             float n[] = {C5, E5, G5, C6, E6};
             // Notes start 0.07 s apart and all ring to the end of the buffer: the fifth starts at
             // 0.28 s and lasts 0.52 s, ending at 0.8 s.
             for (int i = 0; i < 5; ++i) s.Bell(0.07f * i, n[i], 0.8f - 0.07f * i, 0.5f, 5);
             return s.Finish(0.45f);
         }},
        {"start_new",
         [] {
             Synth s(0.5f);
             // Each burst lasts 0.01 s longer than the step between them, so they overlap
             // slightly. The last ends at 0.43 s, inside the 0.5 s buffer, and each has its own
             // seed.
             for (int i = 0; i < 7; ++i) s.Noise(0.06f * i, 0.07f, 0.8f, 40, 2200, 19u + i);
             return s.Finish(0.35f);
         }},
        {"undo_card",
         [] {
             Synth s(0.18f);
             s.Tone(0, 660, 0.16f, 0.6f, 12, 420);
             s.Noise(0, 0.1f, 0.25f, 30, 1500, 23);
             return s.Finish(0.35f);
         }},
        {"hint_card",
         [] {
             Synth s(0.45f);
             s.Bell(0, A5, 0.42f, 0.6f, 7);
             s.Bell(0.09f, E6, 0.33f, 0.3f, 9);
             return s.Finish(0.35f);
         }},
        {"up_1",
         [] {
             Synth s(0.22f);
             s.Tone(0, C5, 0.1f, 0.5f, 12);
             s.Tone(0.08f, G5, 0.14f, 0.5f, 12);
             return s.Finish(0.35f);
         }},
        {"up_2",
         [] {
             Synth s(0.22f);
             s.Tone(0, D5, 0.1f, 0.5f, 12);
             s.Tone(0.08f, A5, 0.14f, 0.5f, 12);
             return s.Finish(0.35f);
         }},
        {"up_3",
         [] {
             Synth s(0.2f);
             s.Tone(0, 600, 0.18f, 0.5f, 10, 900);
             return s.Finish(0.35f);
         }},
        {"down_1",
         [] {
             Synth s(0.22f);
             // The notes of "up_1" in reverse order, as "down_2" and "down_3" mirror their
             // counterparts.
             s.Tone(0, G5, 0.1f, 0.5f, 12);
             s.Tone(0.08f, C5, 0.14f, 0.5f, 12);
             return s.Finish(0.35f);
         }},
        {"down_2",
         [] {
             Synth s(0.22f);
             s.Tone(0, A5, 0.1f, 0.5f, 12);
             s.Tone(0.08f, D5, 0.14f, 0.5f, 12);
             return s.Finish(0.35f);
         }},
        {"down_3",
         [] {
             Synth s(0.2f);
             s.Tone(0, 900, 0.18f, 0.5f, 10, 600);
             return s.Finish(0.35f);
         }},
        {"win_1",
         [] {
             Synth s(1.6f);
             float n[] = {C5, E5, G5, C6};
             for (int i = 0; i < 4; ++i) s.Bell(0.12f * i, n[i], 0.5f, 0.5f, 5);
             // The closing chord starts while the last rising note, begun at 0.36 s, still sounds,
             // and fills the buffer exactly: 0.5 s plus 1.1 s is 1.6 s.
             s.Bell(0.5f, C5, 1.1f, 0.35f, 2.5f);
             s.Bell(0.5f, E5, 1.1f, 0.35f, 2.5f);
             s.Bell(0.5f, G5, 1.1f, 0.35f, 2.5f);
             s.Bell(0.5f, C6, 1.1f, 0.4f, 2.5f);
             return s.Finish(0.5f);
         }},
        {"win_2",
         [] {
             Synth s(1.6f);
             float n[] = {G4, C5, E5, G5, E5, G5};
             for (int i = 0; i < 6; ++i) s.Bell(0.1f * i, n[i], 0.45f, 0.5f, 6);
             s.Bell(0.6f, C6, 1.0f, 0.45f, 2.5f);
             s.Bell(0.6f, G5, 1.0f, 0.3f, 2.5f);
             s.Bell(0.6f, E5, 1.0f, 0.3f, 2.5f);
             return s.Finish(0.5f);
         }},
        {"claps_1", [] { return Applause(1.8f, 101); }},
        {"claps_2", [] { return Applause(1.5f, 202); }},
        {"shift_1",
         [] {
             Synth s(0.12f);
             s.Noise(0, 0.11f, 1, 25, 1400, 29);
             return s.Finish(0.3f);
         }},
        {"shift_2",
         [] {
             Synth s(0.12f);
             s.Noise(0, 0.11f, 1, 25, 1900, 31);
             return s.Finish(0.3f);
         }},
        {"foley_1",
         [] {
             Synth s(0.1f);
             s.Noise(0, 0.09f, 1, 35, 900, 37);
             return s.Finish(0.3f);
         }},
        {"foley_2",
         [] {
             Synth s(0.1f);
             s.Noise(0, 0.09f, 1, 35, 1200, 41);
             return s.Finish(0.3f);
         }},
        {"creack_1",
         [] {
             Synth s(0.12f);
             s.Tone(0, 300, 0.1f, 0.5f, 20, 240);
             s.Noise(0, 0.08f, 0.4f, 30, 800, 43);
             return s.Finish(0.3f);
         }},
        {"error_1",
         [] {
             Synth s(0.3f);
             s.Tone(0, A4, 0.12f, 0.5f, 10);
             s.Tone(0.13f, A4, 0.15f, 0.5f, 10);
             return s.Finish(0.3f);
         }},
    };
    return recipes;
}

} // namespace

void SoundLocator::Awake() {
    node().rect.anchoredPosition = {0.0f, 0.0f};
    // The Sound component sits on this same node, so the player is kept along with it.
    platform::World::Get().DontDestroyOnLoad(node());
}

Sound::Sound() {
    std::random_device seed;
    // A different starting state per run keeps the random clip choices from repeating the same
    // sequence.
    randomState_ = seed();
}

Sound::~Sound() = default;

void Sound::OnDestroy() { instanceView_.Release(); }

Sound& Sound::Instance() {
    if (_instance) return *_instance;
    platform::Node& system = platform::World::Get().CreateRoot(kSystemName);
    platform::Node& fx = system.AddChild(kSourceName);
    auto& holder = fx.Add<SoundSourceComponent>();
    system.Add<SoundLocator>();
    Sound& sound = system.Add<Sound>();
    // The source is a member of the component on the child node, so this pointer is valid only as
    // long as that component lives.
    sound.sound = &holder.source;
    return sound;
}

std::vector<std::string> Sound::TakePlayedEffects() {
    std::vector<std::string> played;
    // The swap hands over the names and empties the log in one step, so a second call straight
    // after returns an empty list.
    played.swap(PlayedEffects());
    return played;
}

platform::AudioClip Sound::MakeClip(const std::string& recipe) {
    static std::map<std::string, platform::AudioClip> made;
    if (auto found = made.find(recipe); found != made.end()) return found->second;
    auto it = Recipes().find(recipe);
    if (it == Recipes().end()) {
        platform::Log::Warning("No sound recipe named " + recipe);
        // The empty clip is cached too, so an unknown name is warned about once, not on each play.
        return made[recipe] = platform::AudioClip();
    }
    return made[recipe] = platform::AudioClip(recipe, platform::AudioChannels::Mono, it->second());
}

std::vector<std::string> Sound::RecipeNames() {
    std::vector<std::string> names;
    for (const auto& [name, recipe] : Recipes()) names.push_back(name);
    return names;
}

void Sound::Play(const char* effect, const std::string& clip) {
    // Logged before the source is checked, so scripts see the effect even when there is no source
    // to play it.
    PlayedEffects().push_back(effect);
    if (!sound) return;
    sound->SetClip(MakeClip(clip));
    sound->Play();
}

void Sound::PlayList(const char* effect, const std::vector<std::string>& clips) {
    // An empty list plays nothing rather than picking outside it.
    if (clips.empty()) return;
    // One step of a linear congruential generator; the unsigned overflow is defined and serves as
    // its modulus of 2^32.
    randomState_ = randomState_ * 1664525u + 1013904223u;
    // The low bits of such a generator repeat quickly; the lowest simply alternates, so with two
    // clips it would give strict turns. Dropping eight bits avoids that: a state of 1000 gives 3,
    // which picks index 1 of two clips.
    Play(effect, clips[(randomState_ >> 8) % clips.size()]);
}

void Sound::PlaySingle(const char* effect, const std::string& clip) {
    // The switch is read at each call, and an effect stopped here is not logged either.
    if (!GameSettings::Instance().isSoundSet) return;
    Play(effect, clip);
}

// The first argument is the name scripts see in the log; it stays "up" whichever clip is picked.
void Sound::Up() { PlayList("up", SoundSettings::Instance().up); }
void Sound::Down() { PlayList("down", SoundSettings::Instance().down); }
void Sound::Win() { PlayList("win", SoundSettings::Instance().win); }
void Sound::Claps() { PlayList("claps", SoundSettings::Instance().claps); }
void Sound::TouchCard() { PlaySingle("touchCard", SoundSettings::Instance().touchCard); }
void Sound::MissCard() { PlaySingle("missCard", SoundSettings::Instance().missCard); }
void Sound::DestroyTwoCard() { PlaySingle("destroyTwoCard", SoundSettings::Instance().destroyTwoCard); }
void Sound::DestroyKCard() { PlaySingle("destroyKCard", SoundSettings::Instance().destroyKCard); }
void Sound::DrawCard() { PlaySingle("drawCard", SoundSettings::Instance().drawCard); }
void Sound::ClearRowCard() { PlaySingle("clearRowCard", SoundSettings::Instance().clearRowCard); }
void Sound::StartNew() { PlaySingle("startNew", SoundSettings::Instance().startNew); }
void Sound::ButtonClick() { PlaySingle("buttonClick", SoundSettings::Instance().buttonClick); }
void Sound::HintCard() { PlaySingle("hintCard", SoundSettings::Instance().hintCard); }
void Sound::UndoCard() { PlaySingle("undoCard", SoundSettings::Instance().undoCard); }

} // namespace storage
