/*
 * Checks the audio mixer first by hand and then behind real SDL drivers. The mixing tests set up
 * AudioSource objects, pull frames with Audio::Mix and compare the samples, so they need neither a
 * device nor any waiting. The device tests choose a driver through environment variables before
 * Audio::Init; from then on the driver consumes the sound in its own time and the tests poll for
 * the result. Audio and AudioListener are static and shared by all tests, so the fixtures reset
 * them around each one.
 */
#include "platform/audio.h"

#include "platform/error.h"
#include "platform/files.h"
#include "platform/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::Pointwise;
using ::testing::FloatNear;

AudioClip Mono(const std::string& name, std::vector<float> samples) {
    return AudioClip(name, AudioChannels::Mono, std::move(samples));
}

// Mixes `frames` frames and returns the left channel (and the right one through `right`).
std::vector<float> MixLeft(int frames, std::vector<float>* right = nullptr) {
    // Two floats per frame, left before right. The filler of 99 shows up in the result if Mix
    // leaves a sample unwritten or adds to the buffer instead of overwriting it.
    std::vector<float> out(2 * static_cast<size_t>(frames), 99.0f);
    Audio::Mix(out.data(), frames);
    std::vector<float> left;
    if (right) right->clear();
    for (int i = 0; i < frames; ++i) {
        left.push_back(out[2 * i]);
        if (right) right->push_back(out[2 * i + 1]);
    }
    return left;
}

class AudioMixTest : public ::testing::Test {
protected:
    // Sounds, the list of started clips and the listener's pause are shared by the whole process,
    // and leftovers from an earlier test would change the sums and counts here.
    void SetUp() override {
        Audio::StopAll();
        Audio::ClearStarted();
        AudioListener::SetPaused(false);
    }
    void TearDown() override { AudioListener::SetPaused(false); }
};

// The clip has three samples, so the last two of the five frames are silence, and the source
// reports its end without a call to Stop.
TEST_F(AudioMixTest, MonoClipPlaysOnceOnBothChannels) {
    AudioSource source;
    source.SetClip(Mono("touch", {0.1f, 0.2f, 0.3f}));
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    std::vector<float> right;
    EXPECT_THAT(MixLeft(5, &right), ElementsAre(0.1f, 0.2f, 0.3f, 0.0f, 0.0f));
    EXPECT_THAT(right, ElementsAre(0.1f, 0.2f, 0.3f, 0.0f, 0.0f));
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_THAT(Audio::StartedClips(), ElementsAre("touch"));
}

TEST_F(AudioMixTest, StereoClipKeepsItsChannels) {
    AudioSource source;
    source.SetClip(AudioClip("pan", AudioChannels::Stereo, {0.5f, -0.5f, 0.25f, 0.0f}));
    // Four interleaved samples make two frames: 0.5 and 0.25 on the left, -0.5 and 0 on the right.
    EXPECT_EQ(source.Clip().Frames(), 2u);
    source.Play();
    std::vector<float> right;
    EXPECT_THAT(MixLeft(3, &right), ElementsAre(0.5f, 0.25f, 0.0f));
    EXPECT_THAT(right, ElementsAre(-0.5f, 0.0f, 0.0f));
}

TEST_F(AudioMixTest, LoopWrapsUntilStopped) {
    AudioSource source;
    source.SetClip(Mono("music", {0.1f, 0.2f}));
    source.SetLoop(true);
    source.Play();
    EXPECT_THAT(MixLeft(5), ElementsAre(0.1f, 0.2f, 0.1f, 0.2f, 0.1f));
    EXPECT_TRUE(source.IsPlaying());
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_THAT(MixLeft(2), ElementsAre(0.0f, 0.0f));
}

TEST_F(AudioMixTest, VolumePitchAndSumming) {
    AudioSource quiet;
    quiet.SetClip(Mono("a", {0.8f, 0.8f, 0.8f, 0.8f}));
    quiet.SetVolume(0.5f);
    AudioSource fast;
    fast.SetClip(Mono("b", {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f}));
    // At pitch 2 the six samples are read as 0.0, 0.2 and 0.4. Added to the quiet source's 0.4
    // they give 0.4, 0.6 and 0.8; the fourth frame is the quiet source alone.
    fast.SetPitch(2.0f);
    quiet.Play();
    fast.Play();
    // 0.4 from the quiet one plus every other sample of the fast one, which ends after three frames.
    EXPECT_THAT(MixLeft(5), Pointwise(FloatNear(1e-6f), std::vector<float>{0.4f, 0.6f, 0.8f, 0.4f, 0.0f}));
    EXPECT_FALSE(fast.IsPlaying());

    // Half speed reads between samples.
    fast.SetPitch(0.5f);
    // The quiet source has run out by now, so only this one is heard. Its positions are 0, 0.5 and
    // 1, and the middle one lies halfway between 0.0 and 0.1.
    fast.Play();
    EXPECT_THAT(MixLeft(3), Pointwise(FloatNear(1e-6f), std::vector<float>{0.0f, 0.05f, 0.1f}));

    // Settings are clamped to what the mixer can honour.
    quiet.SetVolume(3.0f);
    EXPECT_EQ(quiet.Volume(), 1.0f);
    quiet.SetVolume(-1.0f);
    EXPECT_EQ(quiet.Volume(), 0.0f);
    // The pitch has a floor above zero, because a source that never moved forward would never
    // reach its end.
    fast.SetPitch(0.0f);
    EXPECT_EQ(fast.Pitch(), 0.05f);
}

// The sums would be 1.8 and -1.8, so both limits are tested.
TEST_F(AudioMixTest, LoudSumIsClipped) {
    AudioSource one, two;
    one.SetClip(Mono("x", {0.9f, -0.9f}));
    two.SetClip(Mono("y", {0.9f, -0.9f}));
    one.Play();
    two.Play();
    EXPECT_THAT(MixLeft(2), ElementsAre(1.0f, -1.0f));
}

TEST_F(AudioMixTest, PlayingAgainRestartsAndCutsOffTheSound) {
    AudioSource source;
    source.SetClip(Mono("up", {0.1f, 0.2f, 0.3f, 0.4f}));
    source.Play();
    EXPECT_THAT(MixLeft(2), ElementsAre(0.1f, 0.2f));
    // The old clip still has two samples left, which must not be heard after the change.
    source.SetClip(Mono("down", {-0.1f, -0.2f}));
    EXPECT_FALSE(source.IsPlaying()) << "a new clip stops the old one";
    source.Play();
    EXPECT_THAT(MixLeft(3), ElementsAre(-0.1f, -0.2f, 0.0f));
    source.Play();
    // Two calls in a row leave one sound at its start: the next sample is -0.1, where two
    // overlapping sounds would give -0.2. The list of started clips still counts both calls.
    source.Play();
    EXPECT_THAT(MixLeft(1), ElementsAre(-0.1f));
    EXPECT_THAT(Audio::StartedClips(), ElementsAre("up", "down", "down", "down"));
    EXPECT_EQ(Audio::StartedCount(), 4u);
    Audio::ClearStarted();
    EXPECT_EQ(Audio::StartedCount(), 0u);
}

// A paused source reports that it is not playing, yet keeps its position: mixing two frames
// meanwhile uses up nothing, and 0.2 comes next. After the clip has run out there is no position
// to resume from.
TEST_F(AudioMixTest, SourcePauseHoldsThePlace) {
    AudioSource source;
    source.SetClip(Mono("logo", {0.1f, 0.2f, 0.3f}));
    source.Play();
    EXPECT_THAT(MixLeft(1), ElementsAre(0.1f));
    source.Pause();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_THAT(MixLeft(2), ElementsAre(0.0f, 0.0f));
    source.UnPause();
    EXPECT_THAT(MixLeft(3), ElementsAre(0.2f, 0.3f, 0.0f));
    // Pausing a stopped source does not bring it back.
    source.Pause();
    source.UnPause();
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioMixTest, ListenerPauseSilencesEverythingAndResumesInPlace) {
    AudioSource source;
    source.SetClip(Mono("claps", {0.1f, 0.2f, 0.3f}));
    source.Play();
    EXPECT_THAT(MixLeft(1), ElementsAre(0.1f));
    AudioListener::SetPaused(true);
    EXPECT_TRUE(AudioListener::Paused());
    // Started during the pause: counted, but silent until the pause is lifted.
    AudioSource other;
    other.SetClip(Mono("win", {0.5f}));
    other.Play();
    EXPECT_THAT(MixLeft(4), ElementsAre(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_THAT(Audio::StartedClips(), ElementsAre("claps", "win"));
    AudioListener::SetPaused(false);
    // Both sources go on in the same frame: 0.2 from the held clip plus 0.5 from the new one makes
    // 0.7, and then 0.3 is left alone.
    EXPECT_THAT(MixLeft(3), Pointwise(FloatNear(1e-6f), std::vector<float>{0.7f, 0.3f, 0.0f}));
}

TEST_F(AudioMixTest, DestroyedOrMovedSourcesBehave) {
    {
        AudioSource source;
        source.SetClip(Mono("long", std::vector<float>(100, 0.5f)));
        source.Play();
    }
    EXPECT_THAT(MixLeft(2), ElementsAre(0.0f, 0.0f)) << "a destroyed source stops";

    AudioSource first;
    first.SetClip(Mono("moved", {0.25f, 0.25f}));
    first.Play();
    AudioSource second = std::move(first);
    EXPECT_TRUE(second.IsPlaying());
    EXPECT_FALSE(first.IsPlaying()); // a moved-from source is inert
    // Playing the moved-from source must do nothing. A second sound from it would raise the mix
    // from 0.25 to 0.5.
    first.Play();
    EXPECT_EQ(second.Clip().Name(), "moved");
    EXPECT_THAT(MixLeft(3), ElementsAre(0.25f, 0.25f, 0.0f));
}

// A source without a clip, one with a default clip and one with a clip of no samples all ignore
// Play, and none of them is counted as started.
TEST_F(AudioMixTest, EmptyAndBadClips) {
    AudioSource source;
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    source.SetClip(AudioClip());
    source.Play();
    source.SetClip(Mono("silence", {}));
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(Audio::StartedCount(), 0u);

    try {
        AudioClip("odd", AudioChannels::Stereo, {0.1f, 0.2f, 0.3f});
        FAIL() << "no error";
    } catch (const GameError& error) {
        EXPECT_STREQ(error.what(), "Audio clip odd has half a stereo frame");
    }
    // At 44100 frames a second, 22050 frames last half a second.
    AudioClip clip = Mono("len", std::vector<float>(22050, 0.0f));
    EXPECT_DOUBLE_EQ(clip.LengthSeconds(), 0.5);
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The old value is copied, since the pointer from getenv may no longer be valid once
        // setenv has changed the variable. A variable that was not set leaves old_ empty, and the
        // destructor then removes it rather than setting it to an empty string.
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Polls every 5 ms and gives up after 5 s, so a sound that never ends fails the test instead of
// hanging it. The steady clock keeps the limit independent of changes to the system time.
template <typename Done> bool WaitFor(Done done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class AudioDeviceTest : public AudioMixTest {
protected:
    // The device is closed before the base class resets the pause, so nothing is pulling samples
    // any more when that happens.
    void TearDown() override {
        Audio::Shutdown();
        AudioMixTest::TearDown();
    }
};

TEST_F(AudioDeviceTest, DummyDriverRunsTheMixerSilently) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    EXPECT_EQ(Audio::Init(), AudioOutput::Silent);
    EXPECT_EQ(Audio::Init(), AudioOutput::Silent) << "a second Init keeps the device";
    EXPECT_EQ(Audio::DriverName(), "dummy");
    AudioSource source;
    source.SetClip(Mono("drawCard", std::vector<float>(2205, 0.5f))); // 50 ms
    source.Play();
    // Nothing here calls Mix; the source can only end if the opened driver pulls its 2205 frames.
    EXPECT_TRUE(WaitFor([&] { return !source.IsPlaying(); })) << "the callback must consume the sound";
    Audio::Shutdown();
    EXPECT_EQ(Audio::DriverName(), "");
}

// Runs `frames` frames' worth of Audio::Update.
void Frames(int frames) {
    // Resting is decided by counting updates, 60 to the second, not by a clock. That lets the
    // tests pass a second of frames in an instant.
    for (int i = 0; i < frames; ++i) Audio::Update();
}

TEST_F(AudioDeviceTest, ASilentOutputRestsWhileNothingPlaysAndWakesForTheNextSound) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    ASSERT_EQ(Audio::Init(), AudioOutput::Silent);
    AudioSource tap, music;
    tap.SetClip(Mono("tap", std::vector<float>(2205, 0.5f)));        // 50 ms
    music.SetClip(Mono("music", std::vector<float>(441000, 0.25f))); // 10 s
    auto played = [&] { return WaitFor([&] { return !tap.IsPlaying(); }); };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool resting;
    };
    // The steps build on each other and must stay in this order. After the tap has ended, 59
    // updates leave the output open and one more puts it to rest, which pins the limit at exactly
    // 60.
    const Step steps[] = {
        {"opened", [] {}, false},
        {"a second without a sound", [] { Frames(60); }, true},
        {"Init again keeps it resting", [] { EXPECT_EQ(Audio::Init(), AudioOutput::Silent); }, true},
        {"a sound wakes it", [&] { tap.Play(); }, false},
        {"and is played to its end", [&] { EXPECT_TRUE(played()); }, false},
        {"not a second after the sound", [] { Frames(59); }, false},
        {"a second after the sound", [] { Frames(1); }, true},
        {"a long sound", [&] { music.Play(); }, false},
        {"is not cut while it plays", [] { Frames(200); }, false},
        {"paused, it leaves the output to rest",
         [&] {
             music.Pause();
             Frames(60);
         },
         true},
        {"unpaused, it wakes the output", [&] { music.UnPause(); }, false},
        {"the listener's pause rests it too",
         [] {
             AudioListener::SetPaused(true);
             Frames(60);
         },
         true},
        {"lifting the pause wakes it", [] { AudioListener::SetPaused(false); }, false},
        {"and the sound goes on",
         [&] {
             // A position past 0.05 s shows that the driver is really pulling samples again after
             // the rest, beyond what Resting reports.
             EXPECT_TRUE(WaitFor([&] { return music.Time() > 0.05; }));
             Frames(200);
         },
         false},
        {"stopped, it rests",
         [&] {
             music.Stop();
             Frames(60);
         },
         true},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(Audio::Resting(), step.resting) << step.what;
    }
    // A resting output shuts down like an open one, and the next Init opens a new one.
    Audio::Shutdown();
    EXPECT_FALSE(Audio::Resting());
    EXPECT_EQ(Audio::Init(), AudioOutput::Silent);
    tap.Play();
    EXPECT_TRUE(played());
}

TEST_F(AudioDeviceTest, AMachinesDeviceNeverRests) {
    // The process id in the name keeps test runs at the same time from writing to one file.
    auto file = std::filesystem::temp_directory_path() / ("cardelia-rest-" + std::to_string(::getpid()) + ".raw");
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv target("SDL_DISKAUDIOFILE", file.string());
    ASSERT_EQ(Audio::Init(), AudioOutput::Device);
    // Ten times the 60 updates that put a silent output to rest.
    Frames(600);
    EXPECT_FALSE(Audio::Resting());
    Audio::Shutdown();
    std::filesystem::remove(file);
}

TEST_F(AudioDeviceTest, UnusableDriverFallsBackToSilence) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    // The capture has to exist before Init, which writes the line.
    LogCapture log;
    EXPECT_EQ(Audio::Init(), AudioOutput::Silent);
    EXPECT_EQ(Audio::DriverName(), "dummy");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_THAT(log.Lines()[0], ::testing::StartsWith("No audio device ("));
    EXPECT_THAT(log.Lines()[0], ::testing::HasSubstr("no-such-driver"));
    EXPECT_THAT(log.Lines()[0], ::testing::EndsWith("); running silent"));
}

// A missing file gives no samples, and bytes beyond the last whole float are dropped by the
// division. The copy with memcpy avoids reading the string's bytes through a float pointer.
std::vector<float> ReadFloats(const std::filesystem::path& path) {
    std::string bytes = ReadFile(path).value_or("");
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

TEST_F(AudioDeviceTest, DiskDriverRecordsThePausedAndThePlayedSound) {
    auto file = std::filesystem::temp_directory_path() / ("cardelia-audio-" + std::to_string(::getpid()) + ".raw");
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv target("SDL_DISKAUDIOFILE", file.string());
    // The pause is set before the device opens, so that the recording is sure to begin with
    // silence.
    AudioListener::SetPaused(true);
    ASSERT_EQ(Audio::Init(), AudioOutput::Device);
    EXPECT_EQ(Audio::DriverName(), "disk");

    AudioSource source;
    const size_t frames = 4410; // 0.1 s
    source.SetClip(Mono("win", std::vector<float>(frames, 0.5f)));
    source.Play();
    // Let the driver write a tenth of a second while the pause is on.
    const uintmax_t pausedBytes = 2 * sizeof(float) * kAudioSampleRate / 10;
    ASSERT_TRUE(WaitFor([&] {
        std::error_code error;
        // On an error file_size returns the largest possible value, which would pass the
        // comparison; the error check keeps a file not yet created from ending the wait.
        return std::filesystem::file_size(file, error) >= pausedBytes && !error;
    }));
    EXPECT_TRUE(source.IsPlaying()) << "the pause holds the sound";
    AudioListener::SetPaused(false);
    ASSERT_TRUE(WaitFor([&] { return !source.IsPlaying(); }));
    // The source ends when the mixer has read its last sample, which can be before the driver has
    // written that buffer, so the file gets a little time before the shutdown.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Audio::Shutdown();

    std::vector<float> samples = ReadFloats(file);
    std::filesystem::remove(file);
    size_t firstSound = 0;
    while (firstSound < samples.size() && samples[firstSound] == 0.0f) ++firstSound;
    // At least 0.1 s of silence was written while paused, then the whole clip on both channels.
    EXPECT_GE(firstSound * sizeof(float), pausedBytes);
    size_t loud = 0;
    // 0.5 has an exact float value and is played at normal volume and pitch, so it can be compared
    // directly. The mono clip appears once per channel: 2 * 4410 = 8820 samples.
    for (float sample : samples) loud += sample == 0.5f;
    EXPECT_EQ(loud, 2 * frames);
    size_t other = 0;
    for (float sample : samples) other += sample != 0.5f && sample != 0.0f;
    EXPECT_EQ(other, 0u);
}

} // namespace
} // namespace platform
