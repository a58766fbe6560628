// The menu, settings, picker and help windows over the real game scene (board, HUD and windows), on the
// simulated 60 fps clock.
#include "board/art/image_settings.h"
#include "board/card_item.h"
#include "board/solitaire_stage_view_helper_class.h"
#include "board/stage_scene.h"
#include "engine/utils.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/script.h"
#include "platform/world.h"
#include "session/stage_manager.h"
#include "storage/game_settings.h"
#include "storage/player_pref_api.h"
#include "storage/sound.h"
#include "storage/stats_settings.h"
#include "tests/platform/core/fixture.h"
#include "ui/ads_facade.h"
#include "ui/dialog_window_screen.h"
#include "ui/hud_controller.h"
#include "ui/main_menu_screen.h"
#include "ui/picker_screens.h"
#include "ui/pop_up_manager.h"
#include "ui/rate_us_controller.h"
#include "ui/result_button.h"
#include "ui/settings_screen.h"
#include "ui/switch_script.h"
#include "ui/ui_setup.h"
#include "ui/window_parts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace ui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using platform::Node;
using storage::GameSettings;

// Maps two opposite corners of the node to the screen and builds a rectangle from them. Taking the
// minimum and the absolute difference keeps width and height positive when an axis is flipped on
// the way. Two corners are enough only while the node is not rotated.
platform::Rect OnScreen(const Node& node) {
    platform::Rect local = node.LocalRect();
    platform::Vec2 a = node.SceneToScreen(node.WorldMatrix().Apply({local.x, local.y}));
    platform::Vec2 b = node.SceneToScreen(node.WorldMatrix().Apply({local.x + local.width, local.y + local.height}));
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// Two rectangles overlap when they share more than half a pixel on both axes. If a ends at x =
// 100, a neighbour starting at 99.6 does not count, since 99.6 + 0.5 is past 100, while one
// starting at 99 does.
bool Overlap(const platform::Rect& a, const platform::Rect& b) {
    const float e = 0.5f; // shared edges are fine
    return a.x + e < b.x + b.width && b.x + e < a.x + a.width && a.y + e < b.y + b.height && b.y + e < a.y + a.height;
}

// Loads the whole stage for each test and offers helpers that press controls the way a player
// does, by pointer position. Press and Windows wait for slides to end, so tests can chain them.
// Tests that look at a moment within an animation use Tap and Frames instead.
class SettingsWindowTest : public platform::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        platform::Screen::Resize(720, 1280);
        platform::Prefs::Open({});
        // Empties the stored preferences before the scene loads, so that launch counts and
        // settings left by another test cannot reach this one.
        platform::Prefs::DeleteAll();
        // Links are only recorded from here on, so a test can read which page would have been
        // opened.
        platform::Application::SetUrlOpening(platform::UrlOpening::Record);
        platform::Application::ClearOpenedUrls();
        // A fixed day makes the daily challenge, the badge and the review prompt repeatable.
        // Several expected values below are built on the 15th.
        platform::Clock::SetToday(platform::Date{2024, 3, 15});
        GameSettings::Reset();
        AdvertisementManager::ResetCounts();
        platform::Time::timeScale = 1.0f;
        // With the seed set before the scene loads, the deals come out the same on each run. Tests
        // that compare two pyramids depend on this.
        SolitaireEngine::Utility::Utils::SetGlobalSeed(20261224);
        RegisterUi();
        board::RegisterStageScene({.buildHud = BuildStageUi, .extraState = UiState});
        platform::World::Get().LoadScene("Stage");
        // Waits for the first deal, but for no more than 900 frames, which is 15 s of simulated
        // time. The assertion after the loop turns a deal that never finishes into a failure
        // instead of a hang.
        for (int i = 0; i < 900 && !Dealt(); ++i) Frames(1);
        ASSERT_TRUE(Dealt());
        board = board::SolitaireStageViewHelperClass::instance;
        manager = PopUpManager::Instance();
        ASSERT_TRUE(manager);
        // Discards the sounds played so far, so that the tests see only those they cause.
        storage::Sound::TakePlayedEffects();
    }
    // The hooks are static and outlive the test, and some of them capture its local variables by
    // reference, so they must be cleared here. The settings and the seed are reset after the world
    // is gone, so that the next test starts from defaults.
    void TearDown() override {
        MainMenuScreen::dayMedal = nullptr;
        SettingsScreen::showConsent = nullptr;
        SettingsScreen::consentApplies = nullptr;
        platform::Clock::SetToday(std::nullopt);
        WorldTest::TearDown();
        GameSettings::Reset();
        SolitaireEngine::Utility::Utils::ClearGlobalSeed();
    }
    // True only when the table is at rest: no deal is pending, the cards are dealt and the board
    // is not busy. Both instances are checked for null first, because this is also polled while
    // the scene is starting.
    static bool Dealt() {
        auto* b = board::SolitaireStageViewHelperClass::instance;
        auto* s = session::StageManager::instance;
        return b && s && !s->IsDealPending() && b->IsDealt() && !b->IsBusy();
    }
    // Returns at once if the table is already at rest. When the 900 frames run out it returns
    // without a failure, so the caller's own checks have to notice.
    void Settle() {
        for (int i = 0; i < 900 && !Dealt(); ++i) Frames(1);
    }

    // Presses and releases at the centre of the node, one frame for each. The position is worked
    // out once before the press, and the node is not touched again, so it may be destroyed by the
    // click. The two frames used here count in tests that measure an animation.
    void Tap(const Node& node) {
        platform::Rect r = OnScreen(node);
        platform::Vec2 at{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        platform::Input::QueuePointerDown(at);
        Frames(1);
        platform::Input::QueuePointerUp(at);
        Frames(1);
    }
    // A control by the name a script presses it by: the top window's, else the HUD's.
    Node* Control(const std::string& name) {
        if (Node* node = platform::ScriptPressTargets::Resolve(name)) return node;
        // Reached when the open windows have no such target. A null result means that neither they
        // nor the HUD offer the control, which the privacy test relies on.
        HUDController* hud = HUDController::Instance();
        return hud ? hud->FindControl(name) : nullptr;
    }
    void Press(const std::string& name) {
        Frames(30); // any slide is over after 0.4 s
        Node* node = Control(name);
        // A failed assertion leaves only this helper and the test goes on, so one missing control
        // can be followed by further failures.
        ASSERT_TRUE(node && node->ActiveInHierarchy()) << name;
        Tap(*node);
    }
    void PressButton(const std::string& caption) {
        Frames(30);
        Node* top = manager->TopWindow();
        ASSERT_TRUE(top);
        // Presses the first button with this caption and returns. The failure after the loop is
        // reached only when none matches.
        for (ResultButtonIniter* b : top->GetAllInChildren<ResultButtonIniter>())
            if (b->data.name == caption) return Tap(b->node());
        FAIL() << "no button " << caption;
    }
    std::vector<std::string> Captions() {
        std::vector<std::string> captions;
        if (Node* top = manager->TopWindow())
            for (ResultButtonIniter* b : top->GetAllInChildren<ResultButtonIniter>()) captions.push_back(b->data.name);
        return captions;
    }
    std::string DialogTitle() {
        Node* top = manager->TopWindow();
        auto* dialog = top ? top->Get<DialogWindowScreen>() : nullptr;
        return dialog && dialog->headText ? dialog->headText->text : "";
    }
    // Lets slides finish before listing the windows, so one that is still on its way out is not
    // reported. Tests that must not let time pass ask the manager directly.
    std::vector<std::string> Windows() {
        Frames(30);
        return manager->OpenWindowNames();
    }
    void OpenSettings() {
        Press("options");
        Frames(30);
        ASSERT_TRUE(SettingsScreen::instance);
    }
    // The control name leads to the row, while the animated part is the descendant called Switch.
    // Null comes back when either is absent.
    SwitchScript* SwitchOf(const std::string& name) {
        Node* row = Control(name);
        Node* track = row ? row->FindDescendant("Switch") : nullptr;
        return track ? track->Get<SwitchScript>() : nullptr;
    }
    // Reads the card number in each slot, with 0 for an empty one. Two equal lists mean the same
    // cards in the same places, which is how tests tell a repeated deal from a new one.
    std::vector<int> Pyramid() const {
        std::vector<int> ids;
        for (board::CardItem* slot : board->tableuStacks)
            ids.push_back(slot->childCard() ? slot->childCard()->Id() : 0);
        return ids;
    }

    // Both point to objects that belong to the loaded scene. SetUp fills them in, and they must
    // not be used after the world has been torn down.
    board::SolitaireStageViewHelperClass* board = nullptr;
    PopUpManager* manager = nullptr;
};

TEST_F(SettingsWindowTest, TheOptionsControlOpensTheSettingsShowingEverySettingAsStored) {
    GameSettings& s = GameSettings::Instance();
    // The values are changed before the window opens, because the test is about what the window
    // reads from the settings when it appears.
    s.isAutoHintSet = false;
    s.isClearAllMode = true;
    s.orientationType = storage::OrientationType::Portrait;
    s.stockRuns = 5;
    OpenSettings();
    EXPECT_THAT(manager->OpenWindowNames(), ElementsAre("SettingsPref"));
    SettingsScreen& screen = *SettingsScreen::instance;
    platform::Json knobs = screen.Switches();
    EXPECT_EQ(knobs["autoHint"], false);
    EXPECT_EQ(knobs["clearAll"], true);
    EXPECT_EQ(knobs["sound"], true);
    EXPECT_TRUE(screen.orientationObj[0]->activeSelf());
    EXPECT_FALSE(screen.orientationObj[1]->activeSelf());
    EXPECT_FALSE(screen.orientationObj[2]->activeSelf());
    // Covers shade the choices not in force.
    EXPECT_TRUE(screen.stockRunsObj[0]->activeSelf());
    EXPECT_TRUE(screen.stockRunsObj[1]->activeSelf());
    EXPECT_FALSE(screen.stockRunsObj[2]->activeSelf());
    // The slot remembered for a later Cancel has to start at the stored choice.
    EXPECT_EQ(screen.prevCardSlot, 5);
}

TEST_F(SettingsWindowTest, EachSwitchFlipsItsSettingAndSlidesItsKnobInAFifthOfASecond) {
    // Pairs the name of a control with the setting it should flip. The member pointer lets one
    // loop read and check seven different fields.
    struct Case {
        const char* name;
        bool GameSettings::*setting;
    } cases[] = {{"autoTapMove", &GameSettings::isAutoTapMoveSet}, {"autoHint", &GameSettings::isAutoHintSet},
                 {"highlight", &GameSettings::isHighLightMode},    {"effects", &GameSettings::isEffectSet},
                 {"congrats", &GameSettings::isCongratsScreenSet}, {"viewScore", &GameSettings::isMoveTimeSet},
                 {"clearAll", &GameSettings::isClearAllMode}};
    OpenSettings();
    for (const Case& c : cases) {
        // Read before the press, since each later expectation is either this value or its
        // opposite. The loop therefore works for settings that start on as well as for those that
        // start off.
        bool before = GameSettings::Instance().*c.setting;
        SwitchScript* view = SwitchOf(c.name);
        ASSERT_TRUE(view) << c.name;
        EXPECT_EQ(view->KnobOn(), before) << c.name;
        Frames(30);
        storage::Sound::TakePlayedEffects();
        Tap(*Control(c.name));
        // The setting changes with the click itself, while the knob is still at the start of its
        // way.
        EXPECT_EQ(GameSettings::Instance().*c.setting, !before) << c.name;
        // The toggle sound says which way the setting went.
        EXPECT_THAT(storage::Sound::TakePlayedEffects(), ElementsAre(before ? "down" : "up")) << c.name;
        // The slide takes 0.2 s, or 12 frames. The release frame inside Tap and these five make 6,
        // so the knob is near 6 / 12 = 0.5 whichever way it moves. The tolerance of 0.1 covers a
        // frame more or less.
        Frames(5); // 0.1 s after the press: half way
        EXPECT_TRUE(view->isAnimate) << c.name;
        EXPECT_NEAR(view->currentNormalizeAnimationPosition, 0.5f, 0.1f) << c.name;
        // The background changes only when the knob arrives.
        EXPECT_EQ(view->buttonBackImage->sprite, before ? SwitchBackOnSprite() : SwitchBackOffSprite()) << c.name;
        // Seven more frames bring the total to 13, just past the 12 of the slide.
        Frames(7);
        EXPECT_FALSE(view->isAnimate) << c.name;
        EXPECT_EQ(view->KnobOn(), !before) << c.name;
        EXPECT_EQ(view->buttonBackImage->sprite, before ? SwitchBackOffSprite() : SwitchBackOnSprite()) << c.name;
        EXPECT_EQ(SettingsScreen::instance->Switches()[c.name], !before) << c.name;
    }
}

TEST_F(SettingsWindowTest, SoundOffIsSilentAndSoundOnPlaysTheUpSound) {
    OpenSettings();
    Frames(30);
    storage::Sound::TakePlayedEffects();
    Tap(*Control("sound"));
    EXPECT_FALSE(GameSettings::Instance().isSoundSet);
    // The press that turns the sound off is itself silent, unlike the other switches, which play
    // "down" when they go off.
    EXPECT_THAT(storage::Sound::TakePlayedEffects(), IsEmpty());
    // With sound off the other switches are silent too.
    Tap(*Control("effects"));
    EXPECT_THAT(storage::Sound::TakePlayedEffects(), IsEmpty());
    Tap(*Control("sound"));
    EXPECT_TRUE(GameSettings::Instance().isSoundSet);
    // The sound is back on in time for its own press to be heard.
    EXPECT_THAT(storage::Sound::TakePlayedEffects(), ElementsAre("up"));
}

TEST_F(SettingsWindowTest, TheStatusBarSwitchHidesTheBarsAtOnceAndSavesTheSettings) {
    HUDController* hud = HUDController::Instance();
    // True as soon as one bar has an active text container. The HUD holds several bars, so hiding
    // them means that none may be left.
    auto barsShown = [hud] {
        for (StatusBar* bar : hud->statusBars)
            if (bar->moveTextContainer && bar->moveTextContainer->activeSelf()) return true;
        return false;
    };
    ASSERT_TRUE(barsShown());
    OpenSettings();
    Press("viewScore");
    EXPECT_THAT(manager->OpenWindowNames(), ElementsAre("SettingsPref")) << "the window stays open";
    EXPECT_FALSE(barsShown());
    // Parsed from the stored preferences and not from the live settings. This proves that the
    // switch saves at once, while the window is still open and nobody has pressed back.
    auto stored = storage::PlayerPrefAPI::ParseSetting(platform::Prefs::GetString(storage::PlayerPrefAPI::kSettingKey));
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->settings.isMoveTimeSet);
    Press("viewScore");
    EXPECT_TRUE(barsShown());
}

TEST_F(SettingsWindowTest, StockRunChoices) {
    enum class Answer { None, Cancel, Ok };
    // Each row gives the choice to press, the answer to the dialog and what must hold afterwards.
    // In the second row 5 is pressed and cancelled, so the setting returns to 3, the settings
    // window stays open and the pyramid is unchanged.
    struct Case {
        const char* name;
        int press;
        Answer answer;
        bool daily;
        int runsAfter;
        bool settingsOpen;
        bool sameDeal;
    } cases[] = {
        {"the choice in force does nothing", 3, Answer::None, false, 3, true, true},
        {"5 and Cancel keeps 3", 5, Answer::Cancel, false, 3, true, true},
        {"5 and Ok deals a new game", 5, Answer::Ok, false, 5, false, false},
        {"5 and Ok in a daily challenge deals the day again", 5, Answer::Ok, true, 5, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each row, because a row answered with Ok leaves 5 behind.
        GameSettings::Instance().stockRuns = 3;
        GameSettings::Instance().isCalendarGame = c.daily;
        std::vector<int> dealt = Pyramid();
        OpenSettings();
        Frames(30);
        // Sounds from opening the window are dropped here, so that the first row can show that
        // pressing the current choice plays nothing.
        storage::Sound::TakePlayedEffects();
        Press("stockRuns." + std::to_string(c.press));
        if (c.answer == Answer::None) {
            EXPECT_THAT(Windows(), ElementsAre("SettingsPref"));
            EXPECT_THAT(storage::Sound::TakePlayedEffects(), IsEmpty());
        } else {
            EXPECT_THAT(Windows(), ElementsAre("SettingsPref", "DialogPref"));
            EXPECT_EQ(DialogTitle(), settings_texts::kStockTitle);
            EXPECT_THAT(Captions(), ElementsAre("Ok", "Cancel"));
            // The new number is already in the settings while the question is open. Cancel
            // therefore has to put the old one back, and does not merely skip a change.
            EXPECT_EQ(GameSettings::Instance().stockRuns, c.press) << "pending while the dialog asks";
            PressButton(c.answer == Answer::Ok ? "Ok" : "Cancel");
        }
        Frames(40);
        EXPECT_EQ(GameSettings::Instance().stockRuns, c.runsAfter);
        if (c.settingsOpen) {
            ASSERT_TRUE(SettingsScreen::instance);
            const auto& covers = SettingsScreen::instance->stockRunsObj;
            // A cover is hidden only over the choice in force. With 3 runs the middle cover is
            // inactive and the outer two are active.
            EXPECT_EQ(!covers[0]->activeSelf(), c.runsAfter == 1);
            EXPECT_EQ(!covers[1]->activeSelf(), c.runsAfter == 3);
            EXPECT_EQ(!covers[2]->activeSelf(), c.runsAfter == 5);
            EXPECT_EQ(manager->OpenWindowNames(), std::vector<std::string>{"SettingsPref"});
            manager->Close();
            Frames(30);
        } else {
            EXPECT_THAT(manager->OpenWindowNames(), IsEmpty());
            // The flag is checked only outside a daily challenge. There it must be down again, as
            // the new deal has already used the new number.
            EXPECT_FALSE(GameSettings::Instance().isCriticalChanges && !c.daily) << "the new deal took the change";
        }
        Settle();
        // Compared only after Settle, since a half-dealt table would differ from any recorded one.
        // Cancelled rows and the daily row must show the recorded pyramid again, and the plain Ok
        // row must not.
        EXPECT_EQ(Pyramid() == dealt, c.sameDeal);
        // Cleared by hand so that a flag left up by one row cannot affect the next.
        GameSettings::Instance().isCriticalChanges = false;
    }
}

TEST_F(SettingsWindowTest, ClearAllCannotBeChangedDuringADailyChallenge) {
    GameSettings& s = GameSettings::Instance();
    s.isCalendarGame = true;
    s.isClearAllMode = true;
    // The two draw settings are made to differ on purpose, so that the check after Close can see
    // the day's value being copied over the player's.
    s.isOneCardSet = true;
    s.calendarIsOneCardSet = false;
    OpenSettings();
    SwitchScript* view = SwitchOf("clearAll");
    Press("clearAll");
    EXPECT_THAT(Windows(), ElementsAre("SettingsPref", "DialogPref"));
    EXPECT_EQ(DialogTitle(), settings_texts::kClearAllTitle);
    EXPECT_TRUE(s.isClearAllMode);
    // The refused switch must not even start to move. The pointer taken before the press is still
    // usable, because the settings window stays open under the dialog.
    EXPECT_FALSE(view->isAnimate);
    EXPECT_TRUE(view->KnobOn());
    PressButton("Close");
    EXPECT_EQ(s.isOneCardSet, s.calendarIsOneCardSet) << "Close restores the day's draw";
    EXPECT_THAT(Windows(), ElementsAre("SettingsPref"));
}

TEST_F(SettingsWindowTest, LeavingADailyChallengeWithAnotherDrawIsRefusedUntilTheDrawIsRestored) {
    GameSettings& s = GameSettings::Instance();
    s.isCalendarGame = true;
    s.isOneCardSet = true;
    s.calendarIsOneCardSet = false;
    OpenSettings();
    // The first press is refused, because the draw in use differs from the day's. Closing the
    // dialog makes the two equal, and the same press then leaves the window.
    Press("back");
    EXPECT_THAT(Windows(), ElementsAre("SettingsPref", "DialogPref"));
    PressButton("Close");
    Press("back");
    EXPECT_THAT(Windows(), IsEmpty());
}

TEST_F(SettingsWindowTest, BackSavesRefreshesTheTableAndShowsTheBannerInPortrait) {
    OpenSettings();
    AdvertisementManager::ResetCounts();
    // Changed directly in the settings, without the picker, so finding 2 in the stored copy shows
    // that the back control did the saving.
    GameSettings::Instance().visualPlayBackgroundSet = 2;
    Press("back");
    EXPECT_THAT(Windows(), IsEmpty());
    auto stored = storage::PlayerPrefAPI::ParseSetting(platform::Prefs::GetString(storage::PlayerPrefAPI::kSettingKey));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->settings.visualPlayBackgroundSet, 2);
    // At least one banner is asked for, as more than one request may come from the same press. The
    // counts were reset after the window had opened.
    EXPECT_GE(AdvertisementManager::RequestCounts().bannerShows, 1);
}

TEST_F(SettingsWindowTest, APickersChoiceReachesThePreviewAndTheTable) {
    const board::art::ImageSettings& art = board::art::ImageSettings::Instance();
    // Ties a picker entry to its window, its setting, its list of pictures and the preview in the
    // settings window. Member pointers let the same steps run for all three pickers.
    struct Case {
        const char* entry;
        const char* window;
        int32_t GameSettings::*setting;
        const std::vector<platform::SpritePtr>* pictures;
        platform::Image2D* SettingsScreen::*preview;
    } cases[] = {
        {"pickBack", "CardBackPref", &GameSettings::visualCardBacksSet, &art.cardbackHiResolurion,
         &SettingsScreen::visualCardBackImage},
        {"pickFace", "CardFacePref", &GameSettings::visualCardFacesSet, &art.cardFacesIcon,
         &SettingsScreen::visualCardFaceImage},
        {"pickBackground", "PlayBackgroundPref", &GameSettings::visualPlayBackgroundSet, &art.background,
         &SettingsScreen::visualPlayBackgroundImage},
    };
    // A card from the last slot stands for the table. Its face sprite is compared before and after
    // each choice.
    board::CardItem* card = board->tableuStacks.back()->childCard();
    ASSERT_TRUE(card && card->faceImage && card->faceImage->image());
    OpenSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Taken anew in each round, so a change made by an earlier picker is not counted again.
        platform::SpritePtr faceBefore = card->faceImage->image()->sprite;
        Press(c.entry);
        EXPECT_THAT(Windows(), ElementsAre("SettingsPref", c.window));
        auto* picker = manager->TopWindow()->Get<PickerScreen>();
        ASSERT_TRUE(picker);
        // There must be one entry for each picture in the art list, so an entry's index can be
        // used directly as the stored setting.
        ASSERT_EQ(picker->panelControl.size(), c.pictures->size());
        EXPECT_TRUE(picker->panelControl[0]->checkMarkObj->activeSelf());
        Press("entry.2");
        EXPECT_EQ(GameSettings::Instance().*c.setting, 2);
        EXPECT_FALSE(picker->panelControl[0]->checkMarkObj->activeSelf());
        EXPECT_TRUE(picker->panelControl[2]->checkMarkObj->activeSelf());
        EXPECT_TRUE(picker->panelControl[2]->checkMarkPanelObj->activeSelf());
        // A face set redraws the cards on the table at once, with the picker still open.
        EXPECT_EQ(card->faceImage->image()->sprite != faceBefore, c.setting == &GameSettings::visualCardFacesSet);
        Press("back");
        EXPECT_THAT(Windows(), ElementsAre("SettingsPref"));
        // The preview is read after the picker has closed, when the settings window is on top
        // again, and must show the picture with the chosen index.
        EXPECT_EQ((SettingsScreen::instance->*c.preview)->sprite, (*c.pictures)[2]);
    }
}

TEST_F(SettingsWindowTest, AStoredPictureIndexPastTheListStandsForTheLastEntry) {
    const board::art::ImageSettings& art = board::art::ImageSettings::Instance();
    GameSettings::Instance().visualCardBacksSet = 99;
    // Starts capturing before the window opens, so that a message written while it is being built
    // is not lost.
    platform::LogCapture log;
    OpenSettings();
    const int last = static_cast<int>(art.cardbackHiResolurion.size()) - 1;
    EXPECT_EQ(SettingsScreen::instance->visualCardBackImage->sprite, art.cardbackHiResolurion.back());
    Press("pickBack");
    Frames(30);
    auto* picker = manager->TopWindow()->Get<PickerScreen>();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->panelControl.back()->checkMarkObj->activeSelf());
    // Once the picker has been shown, the setting itself holds the last valid index and no longer
    // 99.
    EXPECT_EQ(GameSettings::Instance().visualCardBacksSet, last);
    bool logged = std::any_of(log.Lines().begin(), log.Lines().end(), [](const std::string& line) {
        return line.find(std::string("Card back") + settings_texts::kClampedPicture + "99") != std::string::npos;
    });
    EXPECT_TRUE(logged);
}

TEST_F(SettingsWindowTest, TheScoreResetClearsBothTotalsAndLeavesTheStatisticsAlone) {
    GameSettings& s = GameSettings::Instance();
    s.scoreComulativeVegasOne = 120;
    s.scoreComulativeVegasThree = -40;
    struct Case {
        const char* answer;
        // Cancel comes first, because Ok sets the totals to zero and would leave nothing for
        // Cancel to preserve.
        int one, three;
    } cases[] = {{"Cancel", 120, -40}, {"Ok", 0, 0}};
    // The press on the options control is the game's first action and counts it as played.
    OpenSettings();
    storage::StatsSettings& stats = storage::StatsSettings::Instance();
    // Distinct values that are not zero, so a reset reaching too far would be seen. They are set
    // after the window has opened, or the counting of the first action would alter them.
    stats.gamesPlayed = {7, 2};
    stats.highScore = {900, 300};
    for (const Case& c : cases) {
        Press("scoringReset");
        EXPECT_EQ(DialogTitle(), settings_texts::kScoreTitle);
        PressButton(c.answer);
        EXPECT_THAT(Windows(), ElementsAre("SettingsPref")) << c.answer;
        EXPECT_EQ(s.scoreComulativeVegasOne, c.one) << c.answer;
        EXPECT_EQ(s.scoreComulativeVegasThree, c.three) << c.answer;
        EXPECT_EQ(stats.gamesPlayed[0], 7);
        EXPECT_EQ(stats.highScore[1], 300);
    }
}

TEST_F(SettingsWindowTest, TheOrientationChoiceMarksItself) {
    struct Case {
        const char* name;
        storage::OrientationType type;
        int mark;
    } cases[] = {{"orientation.landscape", storage::OrientationType::LandSpace, 1},
                 {"orientation.portrait", storage::OrientationType::Portrait, 0},
                 {"orientation.auto", storage::OrientationType::Auto, 2}};
    OpenSettings();
    for (const Case& c : cases) {
        Frames(30);
        storage::Sound::TakePlayedEffects();
        Press(c.name);
        // A turned screen rebuilds nothing: the same window stays, laid out anew.
        ASSERT_TRUE(SettingsScreen::instance) << c.name;
        EXPECT_EQ(GameSettings::Instance().orientationType, c.type) << c.name;
        // Exactly one of the three marks may be active, so the two others are checked as well as
        // the chosen one.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(SettingsScreen::instance->orientationObj[i]->activeSelf(), i == c.mark) << c.name << " " << i;
        EXPECT_THAT(storage::Sound::TakePlayedEffects(), ElementsAre("up")) << c.name;
    }
}

TEST_F(SettingsWindowTest, TheEntriesToTheStatisticsAndTheRules) {
    OpenSettings();
    Press("stats");
    EXPECT_THAT(Windows(), ElementsAre("SettingsPref", "StatsPref"));
    manager->Close();
    Press("howToPlay");
    EXPECT_THAT(Windows(), ElementsAre("SettingsPref", "RulePref"));
}

TEST_F(SettingsWindowTest, ThePrivacyEntryIsOfferedOnlyWhereTheConsentChoicesCanBeShown) {
    OpenSettings();
    Frames(30);
    EXPECT_EQ(Control("privacy"), nullptr);
    manager->Close();
    Frames(30);
    // The hook below keeps a reference to this counter, so it may be called only while the test is
    // running.
    int shown = 0;
    SettingsScreen::showConsent = [&shown] { ++shown; };
    SettingsScreen::consentApplies = [] { return false; };
    // The window is closed and opened again after each change of the hooks, so each check looks at
    // a freshly opened window. The entry needs both a way to show the choices and a rule that says
    // they apply.
    OpenSettings();
    Frames(30);
    EXPECT_EQ(Control("privacy"), nullptr) << "where the consent rules do not apply";
    manager->Close();
    Frames(30);
    SettingsScreen::consentApplies = [] { return true; };
    OpenSettings();
    Press("privacy");
    EXPECT_EQ(shown, 1);
    EXPECT_THAT(Windows(), ElementsAre("SettingsPref"));
}

// --- menu ---

TEST_F(SettingsWindowTest, MenuEntries) {
    // Lists the windows left open after the press, from the bottom up, and the mode text if the
    // entry starts a deal. The centre opens over the menu, while the other entries leave the menu
    // closed.
    struct Case {
        const char* entry;
        std::vector<std::string> windows;
        std::string mode;
    } cases[] = {
        {"settings", {"SettingsPref"}, ""},         {"stats", {"StatsPref"}, ""},    {"help", {"ManualPref"}, ""},
        {"center", {"MenuPref", "CenterPref"}, ""}, {"winning-deal", {}, "WINNING"}, {"random-shuffle", {}, "RANDOM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        Press("menu");
        EXPECT_THAT(Windows(), ElementsAre("MenuPref"));
        // Recorded before the press, so that after Settle it can be compared with the new deal.
        std::vector<int> dealt = Pyramid();
        Press(c.entry);
        EXPECT_EQ(Windows(), c.windows);
        if (!c.mode.empty()) {
            EXPECT_EQ(HUDController::Instance()->GameModeText(), c.mode);
            Settle();
            EXPECT_NE(Pyramid(), dealt) << "a new deal";
        }
        // Closes one window at a time and lets it slide out before the next, so that each entry
        // starts from a bare table.
        while (!manager->OpenWindowNames().empty()) {
            manager->Close();
            Frames(30);
        }
    }
}

TEST_F(SettingsWindowTest, TheDoubleBadgeShowsWhileTodaysChallengeIsNotWon) {
    struct Case {
        int32_t medal;
        // The badge is expected for medal values 0 and 3 and not for 1 and 2, so it is not a plain
        // test for zero.
        bool badge;
    } cases[] = {{0, true}, {1, false}, {2, false}, {3, true}};
    for (const Case& c : cases) {
        // Gives the medal only for the fixture's day and 0 for any other. In the rows with 1 and 2
        // a question about a wrong day would get 0, show the badge and fail the test.
        MainMenuScreen::dayMedal = [c](const platform::Date& day) {
            return day == platform::Date{2024, 3, 15} ? c.medal : 0;
        };
        Press("menu");
        Frames(30);
        auto* menu = manager->TopWindow()->Get<MainMenuScreen>();
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->IsShow2x(), c.badge) << c.medal;
        EXPECT_EQ(menu->calebdarDoublerObj->activeSelf(), c.badge) << c.medal;
        manager->Close();
        Frames(30);
    }
    // Unpointed, it reads today's day of the calendar's month record.
    MainMenuScreen::dayMedal = nullptr;
    // The month record counts days from 0, so the 15th is found at index 14.
    EXPECT_EQ(MainMenuScreen::GetDayMedal({2024, 3, 15}), storage::LoadMonthRecord(3, 2024)[14]);
}

TEST_F(SettingsWindowTest, TheDailyEntryAsksToChangeScoringFirstWhenTheScoringIsNotStandard) {
    GameSettings& s = GameSettings::Instance();
    // Starts with cumulative scoring and a draw other than one card. Each of the three settings
    // changed by Ok is thus seen to move.
    s.isStandardSet = false;
    s.isComulativeVegasSet = true;
    s.isOneCardSet = false;
    Press("menu");
    Press("daily");
    EXPECT_THAT(Windows(), ElementsAre("MenuPref", "DialogPref"));
    EXPECT_EQ(DialogTitle(), settings_texts::kScoringTitle);
    EXPECT_THAT(Captions(), ElementsAre("Ok", "Cancel"));
    PressButton("Ok");
    EXPECT_TRUE(s.isStandardSet);
    EXPECT_FALSE(s.isComulativeVegasSet);
    EXPECT_TRUE(s.isOneCardSet);
    // Ok only changes the scoring. The menu is still open, and the player has to choose the daily
    // entry again.
    EXPECT_THAT(Windows(), ElementsAre("MenuPref"));
}

// --- help ---

TEST_F(SettingsWindowTest, HelpPagesScrollByWheelKeysAndDrag) {
    Press("menu");
    Press("help");
    Press("controls");
    EXPECT_THAT(Windows(), ElementsAre("ManualPref", "ControlPref"));
    Node* text = manager->TopWindow()->FindDescendant("Text");
    ASSERT_TRUE(text);
    auto* list = text->Get<parts::ScrollList>();
    ASSERT_TRUE(list);
    // Without this precondition each scroll below could stay at 0 and the test would say nothing.
    ASSERT_GT(list->MaxOffset(), 0.0f) << "the page is longer than its window";
    // Counts the paragraphs on show, or gives -1 as soon as one sticks out of the text area by
    // more than a pixel. A result above 0 thus says both that something is visible and that
    // nothing is cut off.
    auto visibleInside = [&] {
        platform::Rect view = OnScreen(*text);
        int shown = 0;
        for (const auto& child : text->children()) {
            if (!child->activeSelf()) continue;
            ++shown;
            platform::Rect r = OnScreen(*child);
            if (r.y < view.y - 1 || r.y + r.height > view.y + view.height + 1) return -1;
        }
        return shown;
    };
    EXPECT_GT(visibleInside(), 0);
    platform::Rect view = OnScreen(*text);
    platform::Vec2 middle{view.x + view.width * 0.5f, view.y + view.height * 0.5f};
    // The wheel and the keys land on a paragraph's top, at least their step away.
    auto atParagraphTop = [&] {
        // Only the first active paragraph is looked at. Its top must lie within 1.5 pixels of the
        // top of the text area.
        for (const auto& child : text->children())
            if (child->activeSelf()) return std::abs(OnScreen(*child).y - view.y) < 1.5f;
        return false;
    };
    platform::Input::QueueWheel(-2.0f, middle);
    Frames(1);
    float wheeled = list->Offset();
    // Two notches move at least two steps. The offset may be larger, because the page goes on to
    // the next paragraph's top.
    EXPECT_GE(wheeled, 2 * parts::ScrollList::kWheelStep);
    EXPECT_TRUE(atParagraphTop());
    // A wheel turned outside the page scrolls nothing.
    platform::Input::QueueWheel(-2.0f, {2.0f, 2.0f});
    Frames(1);
    EXPECT_FLOAT_EQ(list->Offset(), wheeled);
    platform::Input::QueueKey("End");
    Frames(1);
    EXPECT_FLOAT_EQ(list->Offset(), list->MaxOffset());
    EXPECT_GT(visibleInside(), 0);
    platform::Input::QueueKey("Home");
    Frames(1);
    EXPECT_FLOAT_EQ(list->Offset(), 0.0f);
    platform::Input::QueueKey("Down");
    Frames(1);
    float down = list->Offset();
    EXPECT_GE(down, parts::ScrollList::kKeyStep);
    EXPECT_TRUE(atParagraphTop());
    platform::Input::QueueKey("Up");
    Frames(1);
    EXPECT_LT(list->Offset(), down);
    EXPECT_TRUE(atParagraphTop());
    // Back to the start, so that any offset above 0 afterwards comes from the drag.
    list->ScrollTo(0.0f);
    // Dragging the text up shows what lies below.
    platform::Input::QueuePointerDown(middle);
    Frames(1);
    // Screen y grows downwards, so a smaller y moves the pointer up, here by a quarter of the text
    // area.
    platform::Input::QueuePointerMove({middle.x, middle.y - view.height * 0.25f});
    Frames(1);
    platform::Input::QueuePointerUp({middle.x, middle.y - view.height * 0.25f});
    Frames(1);
    EXPECT_GT(list->Offset(), 0.0f);
    EXPECT_GT(visibleInside(), 0);
}

TEST_F(SettingsWindowTest, AHeadingNeverShowsWithoutItsParagraphWhereverAPageIsScrolled) {
    // A local copy of the pointer, so the openers below can capture it by value without capturing
    // the test object.
    PopUpManager* m = manager;
    const std::pair<const char*, std::function<void()>> pages[] = {{"rules", [m] { m->ShowRule(); }},
                                                                   {"controls", [m] { m->ShowControl(); }},
                                                                   {"scoring", [m] { m->ShowScoring(); }},
                                                                   {"tips", [m] { m->ShowTips(); }}};
    // Tried in a tall and a wide shape, since a different width breaks the lines elsewhere and
    // moves the borders between paragraphs.
    for (auto [width, height] : {std::pair{720, 1280}, std::pair{1280, 800}}) {
        platform::Screen::Resize(width, height);
        for (const auto& [name, open] : pages) {
            open();
            Frames(30);
            Node* text = manager->TopWindow()->FindDescendant("Text");
            ASSERT_TRUE(text) << name;
            auto* list = text->Get<parts::ScrollList>();
            // Walks down the page in steps of 37, so many different positions are tried and not
            // only those the wheel and the keys stop at.
            for (float offset = 0.0f; offset <= list->MaxOffset() + 1.0f; offset += 37.0f) {
                list->ScrollTo(offset);
                const auto& items = text->children();
                int shown = 0;
                for (size_t i = 0; i < items.size(); ++i) {
                    shown += items[i]->activeSelf() ? 1 : 0;
                    bool heading = items[i]->Get<platform::Text>()->bold;
                    // Bold text marks a heading. The last item has nothing after it, so the index
                    // is checked before the next item is read.
                    if (heading && items[i]->activeSelf() && i + 1 < items.size()) {
                        EXPECT_TRUE(items[i + 1]->activeSelf())
                            << name << " at " << offset << ", " << width << "x" << height;
                    }
                }
                // Hiding a heading together with its paragraph must not leave the page blank.
                EXPECT_GT(shown, 0) << name << " at " << offset;
            }
            manager->Close();
            Frames(30);
        }
    }
}

TEST_F(SettingsWindowTest, TheHelpPagesAndTheirWayBack) {
    struct Case {
        const char* entry;
        const char* window;
    } cases[] = {{"rules", "RulePref"}, {"controls", "ControlPref"}, {"scoring", "ScoringPref"}, {"tips", "TipsPref"}};
    Press("menu");
    Press("help");
    for (const Case& c : cases) {
        Press(c.entry);
        EXPECT_THAT(Windows(), ElementsAre("ManualPref", c.window)) << c.entry;
        // Back must return to the list of help pages and not to the table, so the next entry can
        // be pressed without opening the menu again.
        Press("back");
        EXPECT_THAT(Windows(), ElementsAre("ManualPref")) << c.entry;
    }
}

// --- review prompt ---

class RatePromptTest : public SettingsWindowTest {
protected:
    RateUsController& Rate() { return RateUsController::Instance(); }
    // Writes the three stored values the prompt depends on, so a test can start from any history
    // without playing through it. The last day is a day of the month, with 0 for never shown.
    void Stored(int launches, int lastDay, bool access) {
        platform::Prefs::SetInt("launchCount", launches);
        platform::Prefs::SetInt("lastShowedDay", lastDay);
        platform::Prefs::SetInt("userAccess", access ? 1 : 0);
    }
    // Recognises the prompt by its title on the top window. An old prompt left open would count as
    // a new one, so tests that ask repeatedly have to close it first.
    bool PromptShown() {
        Frames(30);
        return DialogTitle() == rate_texts::kTitle;
    }
    void CloseAll() {
        while (!manager->OpenWindowNames().empty()) {
            manager->Close();
            Frames(30);
        }
    }
};

TEST_F(RatePromptTest, TheDayRule) {
    struct Case {
        // The prompt needs a third start and a day number at least 2 away from the last one. A
        // last day of 30 and a start on the 1st give |1 - 30| = 29, so it is shown, while the 31st
        // gives 1 and it is not. Only day numbers are compared, so the 5th of a later month still
        // counts as the same day.
        int launchesBefore, lastShowedDay, today;
        bool shown;
        int lastAfter;
    } cases[] = {
        {0, 0, 15, false, 0},   // first start
        {1, 0, 15, false, 0},   // second start
        {2, 0, 15, true, 15},   // third start on the 15th
        {2, 0, 1, false, 0},    // third start on the 1st: |1 - 0| is below 2
        {5, 30, 1, true, 1},    // shown on the 30th, a start on the 1st of the next month
        {5, 30, 31, false, 30}, // ... or on the 31st
        {5, 5, 5, false, 5},    // shown on the 5th, the 5th of a later month
        {5, 5, 7, true, 7},     // ... the 7th
    };
    for (const Case& c : cases) {
        CloseAll();
        Stored(c.launchesBefore, c.lastShowedDay, true);
        platform::Clock::SetToday(platform::Date{2024, 5, c.today}); // a month of 31 days
        Rate().CountLaunch();
        EXPECT_EQ(PromptShown(), c.shown) << c.launchesBefore << " " << c.lastShowedDay << " " << c.today;
        // The launch is counted whether or not the prompt appears, while the last day changes only
        // when it does.
        EXPECT_EQ(platform::Prefs::GetInt("launchCount"), c.launchesBefore + 1);
        EXPECT_EQ(platform::Prefs::GetInt("lastShowedDay"), c.lastAfter) << c.today;
        if (c.shown) {
            EXPECT_THAT(Captions(), ElementsAre("Rate Us", "Later", "No, thanks"));
        }
    }
}

TEST_F(RatePromptTest, NoThanksIsForGoodButTheHelpEntryStillAsks) {
    Stored(2, 0, true);
    Rate().CountLaunch();
    ASSERT_TRUE(PromptShown());
    PressButton("No, thanks");
    EXPECT_EQ(platform::Prefs::GetInt("userAccess"), 0);
    // The prompt was shown on the 15th, so these days are 5, 5 and 13 away. The day rule would
    // allow each of them, and only the refusal keeps the prompt back.
    for (int day : {10, 20, 28}) {
        platform::Clock::SetToday(platform::Date{2024, 5, day});
        Rate().CountLaunch();
        EXPECT_FALSE(PromptShown()) << day;
    }
    Press("menu");
    Press("help");
    Press("review");
    ASSERT_TRUE(PromptShown());
    // Opened from the help page, the prompt ignores the refusal and has two buttons, without the
    // choice to put it off or refuse for good.
    EXPECT_THAT(Captions(), ElementsAre("OK", "Close"));
    PressButton("Close");
    EXPECT_THAT(Windows(), ElementsAre("ManualPref"));
}

TEST_F(RatePromptTest, RateUsOpensTheStorePageAndLeavesThePromptActive) {
    Stored(2, 0, true);
    Rate().CountLaunch();
    ASSERT_TRUE(PromptShown());
    PressButton("Rate Us");
    EXPECT_THAT(platform::Application::OpenedUrls(), ElementsAre("market://details?id=com.cardelia.pyramid"));
    // Going to the store page does not count as a refusal. On the 20th, five days after the 15th,
    // the prompt therefore appears again.
    EXPECT_EQ(platform::Prefs::GetInt("userAccess"), 1);
    Frames(30);
    platform::Clock::SetToday(platform::Date{2024, 3, 20});
    Rate().CountLaunch();
    EXPECT_TRUE(PromptShown());
}

TEST_F(RatePromptTest, TheSceneCountsItsOwnStart) {
    // The scene of the fixture started once already.
    EXPECT_EQ(platform::Prefs::GetInt("launchCount"), 1);
}

// --- layout ---

TEST_F(SettingsWindowTest, EveryWindowFitsTheScreenWithoutOverlapsAtEveryShape) {
    // Pairs a name for failure messages with the call that opens the window, so the same layout
    // checks can run over all of them.
    struct Open {
        const char* name;
        std::function<void()> open;
    };
    PopUpManager* m = manager;
    std::vector<Open> windows = {
        {"settings", [m] { m->ShowSettings(); }},
        {"card backs", [m] { m->ShowCardBack({}); }},
        {"card faces", [m] { m->ShowCardFace({}); }},
        {"tables", [m] { m->ShowPlayBackground({}); }},
        {"help", [m] { m->ShowManual(); }},
        {"rules", [m] { m->ShowRule(); }},
        {"controls", [m] { m->ShowControl(); }},
        {"scoring", [m] { m->ShowScoring(); }},
        {"tips", [m] { m->ShowTips(); }},
        {"menu", [m] { m->ShowMenu(); }},
        {"centre", [m] { m->ShowCenter(); }},
        {"review", [] { RateUsController::Instance().PopUpReviewApp(true); }},
    };
    const std::pair<int, int> sizes[] = {{640, 400}, {1280, 800}, {1920, 1080}, {3840, 2160}, {800, 600},
                                         {540, 960}, {720, 1280}, {1080, 1920}, {1080, 2400}};
    for (const Open& w : windows) {
        // Each window is opened once and stays open through all the sizes, so the checks cover
        // laying out again after a resize and not only the first build.
        w.open();
        Frames(30);
        Node* top = manager->TopWindow();
        ASSERT_TRUE(top) << w.name;
        Node* panel = top->Find("Panel");
        ASSERT_TRUE(panel) << w.name;
        for (auto [width, height] : sizes) {
            platform::Screen::Resize(width, height);
            // Gives the window two frames to take on the new size before anything is measured.
            Frames(2);
            std::string where = std::string(w.name) + " at " + std::to_string(width) + "x" + std::to_string(height);
            platform::Rect p = OnScreen(*panel);
            EXPECT_GE(p.x, 0.0f) << where;
            EXPECT_GE(p.y, 0.0f) << where;
            EXPECT_LE(p.x + p.width, static_cast<float>(width)) << where;
            EXPECT_LE(p.y + p.height, static_cast<float>(height)) << where;
            // The panel's parts (title, rows, buttons, text area) lie inside it and apart from each other.
            std::vector<std::pair<std::string, platform::Rect>> parts;
            // Only direct children are compared, since a nested part naturally lies over its
            // parent. Inactive ones are left out, as they take no room on screen.
            for (const auto& child : panel->children())
                if (child->activeSelf()) parts.emplace_back(child->name, OnScreen(*child));
            // Buttons built into a row keep inside the panel too.
            for (ResultButtonIniter* b : panel->GetAllInChildren<ResultButtonIniter>()) {
                platform::Rect r = OnScreen(b->node());
                // Checks the left and right edges only. The height of a row is covered by the
                // checks on the panel's own parts.
                EXPECT_TRUE(r.x >= p.x && r.x + r.width <= p.x + p.width) << where << ": button " << b->data.name;
            }
            for (size_t i = 0; i < parts.size(); ++i) {
                const platform::Rect& a = parts[i].second;
                EXPECT_TRUE(a.x >= p.x - 0.5f && a.y >= p.y - 0.5f && a.x + a.width <= p.x + p.width + 0.5f &&
                            a.y + a.height <= p.y + p.height + 0.5f)
                    << where << ": " << parts[i].first << " leaves the panel";
                // Starting at i + 1 compares each pair once and never a part with itself.
                for (size_t j = i + 1; j < parts.size(); ++j)
                    EXPECT_FALSE(Overlap(a, parts[j].second))
                        << where << ": " << parts[i].first << " and " << parts[j].first;
            }
        }
        // Returns to the fixture's portrait size before closing, so that the next window opens
        // under the same conditions.
        platform::Screen::Resize(720, 1280);
        Frames(2);
        while (!manager->OpenWindowNames().empty()) {
            manager->Close();
            Frames(30);
        }
    }
}

} // namespace
} // namespace ui
