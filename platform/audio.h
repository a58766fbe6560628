#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Every clip and the mixed output run at this rate (frames per second).
inline constexpr int kAudioSampleRate = 44100;

enum class AudioChannels { Mono = 1, Stereo = 2 };

// The samples of one clip, shared by every copy of the clip and by the voices playing it.
struct AudioClipData {
    std::string name;
    AudioChannels channels = AudioChannels::Mono;
    std::vector<float> samples; // interleaved (left, right) for stereo; -1 to 1
};

// A sound in memory: float PCM at 44.1 kHz that the game synthesises itself. Copies are cheap and share the
// samples. A default-constructed clip is empty and plays nothing.
class AudioClip {
public:
    AudioClip() = default;
    // Raises GameError when the sample count is not a whole number of frames.
    AudioClip(std::string name, AudioChannels channels, std::vector<float> samples);

    bool Empty() const { return !data_ || data_->samples.empty(); }
    const std::string& Name() const;
    AudioChannels Channels() const { return data_ ? data_->channels : AudioChannels::Mono; }
    size_t Frames() const;
    double LengthSeconds() const { return static_cast<double>(Frames()) / kAudioSampleRate; }
    const std::shared_ptr<const AudioClipData>& Data() const { return data_; }

private:
    std::shared_ptr<const AudioClipData> data_;
};

// One playback channel (a "sound source"): holds a clip and plays it once or in a loop, with its own volume
// and pitch. Playing again restarts the clip, so one source never plays two sounds at once. The source stops
// when it is destroyed. Its calls may come from any thread; one source is not meant to be shared between
// threads without the caller's own care.
class AudioSource {
public:
    AudioSource();
    ~AudioSource();
    AudioSource(AudioSource&& other) noexcept;
    AudioSource& operator=(AudioSource&& other) noexcept;
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    // Stops what is playing and takes the clip for the next Play.
    void SetClip(AudioClip clip);
    const AudioClip& Clip() const { return clip_; }

    // Starts the clip from its beginning (cutting off what was playing). Nothing happens without a clip.
    void Play();
    void Stop();
    // Holds the sound where it is; UnPause goes on from there. A stopped source stays stopped.
    void Pause();
    void UnPause();

    // True from Play until the clip ends or is stopped; false while paused.
    bool IsPlaying() const;
    // Seconds into the clip.
    double Time() const;

    void SetLoop(bool loop);
    bool Loop() const;
    // 0 (silent) to 1 (as recorded); values outside are clamped.
    void SetVolume(float volume);
    float Volume() const;
    // Playback speed: 1 as recorded, 2 an octave up; clamped to 0.05 .. 4.
    void SetPitch(float pitch);
    float Pitch() const;

private:
    uint32_t voice_ = 0; // the mixer's voice handle (slot and generation); 0 after a move
    AudioClip clip_;
};

// The global switch over all sound (what an ad uses while it is up). While paused the output is silent and
// every source holds its place; they all go on when it is lifted. Safe from any thread.
class AudioListener {
public:
    static void SetPaused(bool paused);
    static bool Paused();
};

// How the program's sound got out.
enum class AudioOutput {
    Device, // an audio driver of the machine (SDL_AUDIODRIVER may name one, "disk" included)
    Silent, // no device could be opened: SDL's dummy driver consumes the sound
    None,   // not even the dummy driver: nothing is mixed
};

class Audio {
public:
    // Opens the output: the machine's device, else SDL's dummy driver (logged once as a warning). Safe to
    // call again; the second call keeps the open device.
    static AudioOutput Init();
    static void Shutdown();
    // Called once a frame on the main thread. A silent output (SDL's dummy driver: no one hears it) is
    // closed after about a second in which no sound played, so its thread no longer wakes for every buffer
    // at rest; the next sound (Play, UnPause, the listener's pause lifted) opens it again before it is
    // mixed. A machine's device stays open: opening it again could be heard, as a click or a late sound.
    static void Update();
    // Whether the silent output is closed for want of a sound.
    static bool Resting();
    // The SDL driver in use ("alsa", "disk", "dummy"), empty before Init.
    static std::string DriverName();

    // Clip names in the order Play started them, since the program started or ClearStarted.
    static std::vector<std::string> StartedClips();
    static size_t StartedCount();
    static void ClearStarted();

    // Stops every source (their settings stay).
    static void StopAll();

    // Mixes the next `frames` stereo frames into `out` (2 * frames floats): what the device callback does.
    // Tests call it directly while no device is open.
    static void Mix(float* out, int frames);
};

} // namespace platform
