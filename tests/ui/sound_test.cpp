/*
 * Checks which sound effects play, when, and from which clips. The tests trigger effects on the
 * shared Sound object and read two records: the clips the audio platform started, and the effect
 * names from Sound::TakePlayedEffects. Taking the names also empties that list, so a second call
 * shows only what was played in between. The fixture clears both records and the settings before
 * each test, because they are reached through static calls and could carry over from the test
 * before.
 */
#include "storage/sound.h"

#include "platform/audio.h"
#include "platform/input.h"
#include "storage/content_records.h"
#include "storage/game_settings.h"
#include "storage/sound_button.h"
#include "tests/platform/core/fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace storage {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SoundTest : public platform::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Tests that expect clips never switch the sound on themselves, so they rely on the reset
        // settings having it on.
        GameSettings::Reset();
        platform::Audio::StopAll();
        platform::Audio::ClearStarted();
        // Called only to empty the list; the returned names are dropped.
        Sound::TakePlayedEffects();
    }
    void TearDown() override {
        GameSettings::Reset();
        WorldTest::TearDown();
    }
};

TEST_F(SoundTest, InstanceBuildsOnePersistentSystemWithItsSource) {
    Sound& sound = Sound::Instance();
    EXPECT_EQ(&sound, &Sound::Instance());
    platform::Node* system = platform::World::Get().FindByName(Sound::kSystemName);
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->FindDescendant(Sound::kSourceName), nullptr);
    // Later tests read the playing clip through this pointer, so it must be the very source on the
    // node.
    EXPECT_EQ(sound.sound, &system->FindDescendant(Sound::kSourceName)->Get<SoundSourceComponent>()->source);
    // The system is kept across scene loads; a world reset drops it.
    platform::World::RegisterScene("SoundTestEmpty", [](platform::World& world) { world.CreateRoot("Other"); });
    // The new scene creates only "Other", so a system found afterwards must have survived the
    // load, and the equal pointer shows it was not rebuilt.
    platform::World::Get().LoadScene("SoundTestEmpty");
    EXPECT_TRUE(Sound::Exists());
    EXPECT_EQ(platform::World::Get().FindByName(Sound::kSystemName), system);
    platform::World::Reset();
    EXPECT_FALSE(Sound::Exists());
}

TEST_F(SoundTest, WithSoundOffNoEffectPlaysWhateverTheCaller) {
    GameSettings::Instance().isSoundSet = false;
    Sound& sound = Sound::Instance();
    sound.TouchCard();
    sound.MissCard();
    sound.DestroyTwoCard();
    sound.DestroyKCard();
    sound.DrawCard();
    sound.ClearRowCard();
    sound.StartNew();
    sound.ButtonClick();
    sound.HintCard();
    sound.UndoCard();
    sound.Shift();
    sound.Creack();
    // A muted effect must neither start a clip nor leave its name in the list.
    EXPECT_THAT(platform::Audio::StartedClips(), IsEmpty());
    EXPECT_THAT(Sound::TakePlayedEffects(), IsEmpty());
}

TEST_F(SoundTest, ListEffectsLeaveTheSwitchToTheCaller) {
    GameSettings::Instance().isSoundSet = false;
    // Win is recorded even with the switch off, so its caller has to check isSoundSet first. Shift
    // and Creack have lists in the record too, yet the test above expects them to stay silent.
    Sound::Instance().Win();
    EXPECT_THAT(Sound::TakePlayedEffects(), ElementsAre("win"));
}

TEST_F(SoundTest, SingleEffectsPlayTheirClipFromTheRecord) {
    Sound& sound = Sound::Instance();
    sound.TouchCard();
    sound.DestroyKCard();
    sound.ClearRowCard();
    // The two records use different names: DestroyKCard starts the clip "destroy_king_card" but is
    // listed as "destroyKCard". ElementsAre also checks the order.
    EXPECT_THAT(platform::Audio::StartedClips(), ElementsAre("touch_card", "destroy_king_card", "clear_row"));
    EXPECT_THAT(Sound::TakePlayedEffects(), ElementsAre("touchCard", "destroyKCard", "clearRowCard"));
    EXPECT_THAT(Sound::TakePlayedEffects(), IsEmpty());
}

TEST_F(SoundTest, AnEffectCutsOffTheOneThatIsPlaying) {
    Sound& sound = Sound::Instance();
    sound.Up();
    ASSERT_TRUE(sound.sound->IsPlaying());
    sound.Down();
    EXPECT_TRUE(sound.sound->IsPlaying());
    // Down has several variants, so only the first five characters are compared.
    EXPECT_EQ(sound.sound->Clip().Name().substr(0, 5), "down_");
    EXPECT_THAT(Sound::TakePlayedEffects(), ElementsAre("up", "down"));
}

TEST_F(SoundTest, ListEffectsPickEveryVariant) {
    Sound& sound = Sound::Instance();
    std::set<std::string> picked;
    // If the pick is random and even, 200 draws miss a given one of three variants with a chance
    // of (2/3)^200, about 6e-36, so the test is stable in practice.
    for (int i = 0; i < 200; ++i) {
        sound.Up();
        picked.insert(sound.sound->Clip().Name());
    }
    EXPECT_EQ(picked, (std::set<std::string>{"up_1", "up_2", "up_3"}));
}

// Every clip the record names is made by us: short, not clipped, and starting and ending in silence so it
// never clicks.
TEST_F(SoundTest, EveryRecordClipIsShortSoftAndClickFree) {
    const SoundSettings& record = SoundSettings::Instance();
    std::vector<std::string> names = {record.buttonClick,  record.destroyTwoCard, record.destroyKCard, record.missCard,
                                      record.clearRowCard, record.startNew,       record.touchCard,    record.undoCard,
                                      record.drawCard,     record.hintCard};
    // Names added to these lists are covered without a change here, but a new field in the record
    // has to be added by hand.
    for (const auto* list : {&record.up, &record.down, &record.win, &record.claps, &record.shift, &record.foley,
                             &record.creack, &record.error})
        names.insert(names.end(), list->begin(), list->end());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        platform::AudioClip clip = Sound::MakeClip(name);
        // This has to stop the test, because front() and back() below are undefined on an empty
        // sample list.
        ASSERT_FALSE(clip.Empty());
        EXPECT_LE(clip.LengthSeconds(), 2.0);
        const std::vector<float>& s = clip.Data()->samples;
        float peak = 0.0f;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        // The peak is the largest absolute sample: 0.1, -0.4 and 0.3 give 0.4, which passes both
        // limits.
        EXPECT_GT(peak, 0.2f);
        EXPECT_LE(peak, 0.5f);
        EXPECT_LT(std::fabs(s.front()), 0.01f);
        EXPECT_LT(std::fabs(s.back()), 0.01f);
    }
    // An unknown name gives an empty clip, so a misspelt name in the record fails the ASSERT in
    // the loop.
    EXPECT_TRUE(Sound::MakeClip("no_such_recipe").Empty());
}

// One button type with the full list of effects a press should cause; an empty list means silence.
struct ButtonCase {
    ButtonSoundType type;
    std::vector<std::string> played;
};

TEST_F(SoundTest, SoundButtonPlaysAsTheFingerGoesDown) {
    const ButtonCase cases[] = {
        {ButtonSoundType::Click, {"buttonClick"}},
        {ButtonSoundType::Hint, {"hintCard"}},
        {ButtonSoundType::Undo, {"undoCard"}},
        {ButtonSoundType::None, {}},
    };
    for (const ButtonCase& c : cases) {
        // Each case starts from a fresh world, so the button of the case before cannot answer the
        // press.
        platform::World::Reset();
        Sound::TakePlayedEffects();
        platform::Node& canvas = MakeCanvas();
        platform::Node& button = canvas.AddChild("Button");
        button.Add<platform::Image2D>();
        button.Add<SoundButton>().buttonSoundType = c.type;
        // Queued input takes effect only when a frame runs, hence the Frames call after each
        // event.
        platform::Input::QueuePointerDown({400, 300});
        Frames(1);
        EXPECT_EQ(Sound::TakePlayedEffects(), c.played);
        platform::Input::QueuePointerUp({400, 300});
        Frames(1);
        // The press was already taken from the list above, so anything found here would come from
        // the release.
        EXPECT_THAT(Sound::TakePlayedEffects(), IsEmpty());
    }
}

} // namespace
} // namespace storage
