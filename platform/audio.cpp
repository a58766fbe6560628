#include "platform/audio.h"

#include "platform/error.h"
#include "platform/log.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace platform {
namespace {

// What one source is playing. Its settings live here, not in the source, so the callback thread sees a
// change as soon as it is made.
struct Voice {
    bool used = false;
    std::shared_ptr<const AudioClipData> clip;
    double position = 0.0; // frames into the clip; fractional when the pitch is not 1
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playing = false;
    bool paused = false;
};

class Mixer {
public:
    // A source owns its voice alone, so its handle (the slot plus one) can never name another's voice.
    uint32_t Acquire() {
        std::lock_guard lock(mutex_);
        size_t slot = 0;
        while (slot < voices_.size() && voices_[slot].used) ++slot;
        if (slot == voices_.size()) voices_.emplace_back();
        voices_[slot] = Voice{};
        voices_[slot].used = true;
        return static_cast<uint32_t>(slot + 1);
    }

    void Release(uint32_t handle) {
        std::shared_ptr<const AudioClipData> old;
        {
            std::lock_guard lock(mutex_);
            Voice& voice = voices_[handle - 1];
            old = std::move(voice.clip);
            voice = Voice{};
        }
        // `old` may free a large clip: outside the lock, so the callback never waits for it.
    }

    template <typename Change> void Edit(uint32_t handle, Change change) {
        std::lock_guard lock(mutex_);
        change(voices_[handle - 1]);
    }

    template <typename Read> auto Look(uint32_t handle, Read read) {
        std::lock_guard lock(mutex_);
        return read(voices_[handle - 1]);
    }

    void SetClip(uint32_t handle, std::shared_ptr<const AudioClipData> clip) {
        std::lock_guard lock(mutex_);
        Voice& voice = voices_[handle - 1];
        voice.clip.swap(clip); // the old clip leaves with `clip`, after the lock is released
        voice.position = 0.0;
        voice.playing = false;
        voice.paused = false;
    }

    void Play(uint32_t handle) {
        std::lock_guard lock(mutex_);
        Voice& voice = voices_[handle - 1];
        if (!voice.clip || voice.clip->samples.empty()) return;
        voice.position = 0.0;
        voice.playing = true;
        voice.paused = false;
        started_.push_back(voice.clip->name);
    }

    void StopAll() {
        std::lock_guard lock(mutex_);
        for (Voice& voice : voices_) {
            voice.playing = false;
            voice.paused = false;
            voice.position = 0.0;
        }
    }

    std::vector<std::string> Started() {
        std::lock_guard lock(mutex_);
        return started_;
    }
    size_t StartedCount() {
        std::lock_guard lock(mutex_);
        return started_.size();
    }
    void ClearStarted() {
        std::lock_guard lock(mutex_);
        started_.clear();
    }

    void Mix(float* out, int frames) {
        std::fill(out, out + 2 * static_cast<size_t>(std::max(frames, 0)), 0.0f);
        // While paused nothing advances, so every sound goes on where it was.
        if (frames <= 0 || paused_.load()) return;
        std::lock_guard lock(mutex_);
        for (Voice& voice : voices_)
            if (voice.used && voice.playing && !voice.paused && voice.clip) MixVoice(voice, out, frames);
        for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }

    // Whether some source is playing and would be heard (not paused, nor held by the listener's pause).
    bool Sounding() {
        if (paused_.load()) return false;
        std::lock_guard lock(mutex_);
        for (const Voice& voice : voices_)
            if (voice.used && voice.playing && !voice.paused && voice.clip) return true;
        return false;
    }

    void SetPaused(bool paused) { paused_.store(paused); }
    bool Paused() const { return paused_.load(); }

private:
    static void MixVoice(Voice& voice, float* out, int frames) {
        const std::vector<float>& samples = voice.clip->samples;
        const size_t channels = voice.clip->channels == AudioChannels::Stereo ? 2 : 1;
        const size_t length = samples.size() / channels;
        const double end = static_cast<double>(length);
        for (int i = 0; i < frames; ++i) {
            if (voice.position >= end) {
                if (!voice.loop) break;
                voice.position = std::fmod(voice.position, end);
            }
            size_t first = static_cast<size_t>(voice.position);
            size_t next = first + 1 < length ? first + 1 : (voice.loop ? 0 : first);
            float blend = static_cast<float>(voice.position - static_cast<double>(first));
            float left0 = samples[first * channels], left1 = samples[next * channels];
            float right0 = samples[first * channels + channels - 1], right1 = samples[next * channels + channels - 1];
            out[2 * i] += (left0 + (left1 - left0) * blend) * voice.volume;
            out[2 * i + 1] += (right0 + (right1 - right0) * blend) * voice.volume;
            voice.position += voice.pitch;
        }
        if (voice.position >= end && !voice.loop) {
            voice.playing = false;
            voice.position = end;
        }
    }

    std::atomic<bool> paused_{false}; // the listener's pause, read without the lock
    std::mutex mutex_;                // guards everything below; the audio callback holds it while it mixes
    std::vector<Voice> voices_;
    std::vector<std::string> started_;
};

// Never destroyed: sources and the device callback may outlive every other static.
Mixer& TheMixer() {
    static Mixer* mixer = new Mixer;
    return *mixer;
}

struct Output {
    SDL_AudioDeviceID device = 0;
    AudioOutput kind = AudioOutput::None;
    std::string driver;
    bool subsystem = false; // we hold SDL's audio subsystem
    bool dummyHint = false; // we forced the dummy driver
    // A silent output is closed while nothing plays (its thread would wake for every buffer to mix
    // nothing) and opened again by the next sound; `resting` while it is closed.
    bool resting = false;
    int silentFrames = 0;
};

// Frames without a sound before a silent output is closed: about a second.
constexpr int kRestAfterFrames = 60;

Output& TheOutput() {
    static Output output;
    return output;
}

void Callback(void*, Uint8* stream, int bytes) {
    TheMixer().Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

// Opens the default device of the current driver; 0 (with SDL's error set) when it fails.
SDL_AudioDeviceID OpenDevice() {
    SDL_AudioSpec want{};
    want.freq = kAudioSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024; // about 23 ms a buffer
    want.callback = Callback;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts from our float stereo to whatever the device wants.
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

bool StartDriver(Output& output) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    output.subsystem = true;
    output.device = OpenDevice();
    if (output.device != 0) return true;
    std::string error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    output.subsystem = false;
    SDL_SetError("%s", error.c_str());
    return false;
}

// Opens a resting output again, for a sound about to play (main thread).
void Wake() {
    Output& output = TheOutput();
    output.silentFrames = 0;
    if (!output.resting) return;
    output.device = OpenDevice();
    if (output.device == 0) {
        // Only the dummy driver rests, and it opened before: should it fail now, the sound is skipped.
        Log::Warning(std::string("The silent audio output could not be opened again: ") + SDL_GetError());
        return;
    }
    output.resting = false;
    SDL_PauseAudioDevice(output.device, 0);
}

} // namespace

AudioClip::AudioClip(std::string name, AudioChannels channels, std::vector<float> samples) {
    if (channels == AudioChannels::Stereo && samples.size() % 2 != 0)
        Raise("Audio clip " + name + " has half a stereo frame");
    auto data = std::make_shared<AudioClipData>();
    data->name = std::move(name);
    data->channels = channels;
    data->samples = std::move(samples);
    data_ = std::move(data);
}

const std::string& AudioClip::Name() const {
    static const std::string none;
    return data_ ? data_->name : none;
}

size_t AudioClip::Frames() const {
    if (!data_) return 0;
    return data_->samples.size() / (data_->channels == AudioChannels::Stereo ? 2 : 1);
}

AudioSource::AudioSource() : voice_(TheMixer().Acquire()) {}

AudioSource::~AudioSource() {
    if (voice_) TheMixer().Release(voice_);
}

AudioSource::AudioSource(AudioSource&& other) noexcept : voice_(other.voice_), clip_(std::move(other.clip_)) {
    other.voice_ = 0;
}

AudioSource& AudioSource::operator=(AudioSource&& other) noexcept {
    if (this == &other) return *this;
    if (voice_) TheMixer().Release(voice_);
    voice_ = other.voice_;
    clip_ = std::move(other.clip_);
    other.voice_ = 0;
    return *this;
}

void AudioSource::SetClip(AudioClip clip) {
    clip_ = std::move(clip);
    if (voice_) TheMixer().SetClip(voice_, clip_.Data());
}

void AudioSource::Play() {
    if (!voice_) return;
    TheMixer().Play(voice_);
    Wake();
}

void AudioSource::Stop() {
    if (!voice_) return;
    TheMixer().Edit(voice_, [](Voice& voice) {
        voice.playing = false;
        voice.paused = false;
        voice.position = 0.0;
    });
}

void AudioSource::Pause() {
    if (voice_) TheMixer().Edit(voice_, [](Voice& voice) { voice.paused = voice.playing; });
}

void AudioSource::UnPause() {
    if (!voice_) return;
    TheMixer().Edit(voice_, [](Voice& voice) { voice.paused = false; });
    Wake();
}

bool AudioSource::IsPlaying() const {
    return voice_ && TheMixer().Look(voice_, [](const Voice& voice) { return voice.playing && !voice.paused; });
}

double AudioSource::Time() const {
    if (!voice_) return 0.0;
    return TheMixer().Look(voice_, [](const Voice& voice) { return voice.position; }) / kAudioSampleRate;
}

void AudioSource::SetLoop(bool loop) {
    if (voice_) TheMixer().Edit(voice_, [loop](Voice& voice) { voice.loop = loop; });
}

bool AudioSource::Loop() const {
    return voice_ && TheMixer().Look(voice_, [](const Voice& voice) { return voice.loop; });
}

void AudioSource::SetVolume(float volume) {
    float clamped = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (voice_) TheMixer().Edit(voice_, [clamped](Voice& voice) { voice.volume = clamped; });
}

float AudioSource::Volume() const {
    return voice_ ? TheMixer().Look(voice_, [](const Voice& voice) { return voice.volume; }) : 0.0f;
}

void AudioSource::SetPitch(float pitch) {
    float clamped = std::isnan(pitch) ? 1.0f : std::clamp(pitch, 0.05f, 4.0f);
    if (voice_) TheMixer().Edit(voice_, [clamped](Voice& voice) { voice.pitch = clamped; });
}

float AudioSource::Pitch() const {
    return voice_ ? TheMixer().Look(voice_, [](const Voice& voice) { return voice.pitch; }) : 1.0f;
}

void AudioListener::SetPaused(bool paused) {
    TheMixer().SetPaused(paused);
    if (!paused) Wake();
}
bool AudioListener::Paused() { return TheMixer().Paused(); }

AudioOutput Audio::Init() {
    Output& output = TheOutput();
    if (output.device != 0 || output.resting) return output.kind;
    if (!StartDriver(output)) {
        std::string reason = SDL_GetError();
        // No sound card (or no driver at all): the dummy driver still runs the mixer in real time, silently.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        output.dummyHint = true;
        if (!StartDriver(output)) {
            Log::Warning("No audio output (" + reason + "); sound is off");
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
            output.dummyHint = false;
            output.kind = AudioOutput::None;
            return output.kind;
        }
        Log::Warning("No audio device (" + reason + "); running silent");
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    output.driver = driver ? driver : "";
    output.kind = output.driver == "dummy" ? AudioOutput::Silent : AudioOutput::Device;
    SDL_PauseAudioDevice(output.device, 0);
    return output.kind;
}

void Audio::Shutdown() {
    Output& output = TheOutput();
    if (output.device != 0) SDL_CloseAudioDevice(output.device); // waits for a running callback
    if (output.subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (output.dummyHint) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    output = Output{};
}

void Audio::Update() {
    Output& output = TheOutput();
    if (output.kind != AudioOutput::Silent || output.device == 0) return;
    if (TheMixer().Sounding()) {
        output.silentFrames = 0;
        return;
    }
    if (++output.silentFrames < kRestAfterFrames) return;
    SDL_CloseAudioDevice(output.device); // waits for a running callback
    output.device = 0;
    output.resting = true;
}

bool Audio::Resting() { return TheOutput().resting; }

std::string Audio::DriverName() { return TheOutput().driver; }

std::vector<std::string> Audio::StartedClips() { return TheMixer().Started(); }
size_t Audio::StartedCount() { return TheMixer().StartedCount(); }
void Audio::ClearStarted() { TheMixer().ClearStarted(); }
void Audio::StopAll() { TheMixer().StopAll(); }
void Audio::Mix(float* out, int frames) { TheMixer().Mix(out, frames); }

} // namespace platform
