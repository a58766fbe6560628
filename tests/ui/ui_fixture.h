/*
 * Gives UI tests a built HUD and window manager with a fake stage behind them. A helper queues a
 * tap or key as platform input and runs a frame; the HUD then calls the stage, which notes the
 * request as text. Tests compare those notes, or the names of the open windows, with what they
 * expect. The stage is connected after the UI is built and before the first frame runs.
 */
#pragma once

#include "platform/input.h"
#include "platform/loop.h"
#include "platform/prefs.h"
#include "session/i_card_actions.h"
#include "session/i_hud_actions.h"
#include "storage/content_records.h"
#include "storage/game_settings.h"
#include "storage/sound.h"
#include "tests/platform/core/fixture.h"
#include "ui/ads_facade.h"
#include "ui/hud_controller.h"
#include "ui/pop_up_manager.h"
#include "ui/result_button.h"
#include "ui/ui_setup.h"

#include <string>
#include <vector>

namespace ui::testing {

// Records what the HUD asks of the stage.
class FakeStage : public session::IHUDActions, public session::ICardActions {
public:
    // Grows in call order and is not emptied here, so a test that cares only about later calls
    // must clear it first.
    std::vector<std::string> calls;
    // The answer to the HUD's hasHint question, read afresh at each call, so a test can change it
    // midway.
    bool hint = true;

    void OnBackToMenuPressed() override { calls.push_back("BackToMenu"); }
    void OnOptionsPressed() override { calls.push_back("Options"); }
    void OnSolutionPressed() override { calls.push_back("Solution"); }
    void OnNewGamePressed(bool random) override {
        // The calendar flag is read at the moment of the call: random with the flag set gives
        // "NewGame(random) daily", and false without it gives "NewGame(winning)".
        calls.push_back(std::string("NewGame(") + (random ? "random" : "winning") + ")" +
                        (storage::GameSettings::Instance().isCalendarGame ? " daily" : ""));
    }
    void OnRestartPressed() override { calls.push_back("Restart"); }
    void OnDailyChallengePressed() override { calls.push_back("Daily"); }
    void OnStatisticPressed() override { calls.push_back("Statistic"); }
    void OnHintsPressed() override { calls.push_back("Hints"); }
    void OnUndoPressed() override { calls.push_back("Undo"); }
    void OnNoUsefulHintsPressed() override { calls.push_back("NoUsefulHints"); }
    void OnExitSolution() override { calls.push_back("ExitSolution"); }
    // Card clicks, like deck turns below, leave no entry in calls.
    void OnClickCard(int, int, int) override {}
    void OnClickDeck() override { calls.push_back("ClickDeck"); }
    void OnTurnDeck() override {}
    void OnClickAnywhere() override { calls.push_back("ClickAnywhere"); }
};

// The game scene's HUD and windows over an empty table, on the simulated 60 fps clock.
class UiTest : public platform::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        platform::Screen::Resize(720, 1280);
        platform::Prefs::Open({});
        storage::GameSettings::Reset();
        AdvertisementManager::ResetCounts();
        AdvertisementManager::Detach();
        platform::Time::timeScale = 1.0f;
        RegisterUi();
        BuildStageUi(platform::World::Get());
        // The pointer is used on the next line, so the UI must have been built by now.
        hud = HUDController::Instance();
        hud->managerHUD = &stage;
        hud->managerCardActions = &stage;
        // The HUD now refers to this fixture through two pointers and the captured this, so it
        // must not use them after the fixture is gone.
        hud->hasHint = [this] { return stage.hint; };
        manager = PopUpManager::Instance();
        Frames(1);
        // Drops effects played while the UI was built or in its first frame, so a test sees only
        // its own.
        storage::Sound::TakePlayedEffects();
    }
    void TearDown() override {
        storage::GameSettings::Reset();
        AdvertisementManager::Detach();
        // The time scale is global, so a test that changed it would otherwise alter the pace of
        // the next one.
        platform::Time::timeScale = 1.0f;
        WorldTest::TearDown();
    }

    // Goes from local to world to screen space. A local rect with x -50 and width 100 has its
    // centre at x 0 before the transforms.
    static platform::Vec2 Centre(const platform::Node& node) {
        platform::Rect local = node.LocalRect();
        return node.SceneToScreen(
            node.WorldMatrix().Apply({local.x + local.width * 0.5f, local.y + local.height * 0.5f}));
    }
    // A tap at the centre of a node, through the input path, one frame each for press and release.
    void Tap(const platform::Node& node) {
        // Worked out once, so the release lands where the press did even if the node moves in
        // between.
        platform::Vec2 at = Centre(node);
        platform::Input::QueuePointerDown(at);
        Frames(1);
        platform::Input::QueuePointerUp(at);
        Frames(1);
    }
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
    void Press(const std::string& control) {
        platform::Node* node = hud->FindControl(control);
        ASSERT_NE(node, nullptr) << control;
        ASSERT_TRUE(node->ActiveInHierarchy()) << control;
        Tap(*node);
    }
    void PressWindowButton(const std::string& caption) {
        // 30 frames at 60 fps make 0.5 s, so the button has stopped moving before its centre is
        // measured.
        Frames(30); // the slide in is over after 0.4 s
        platform::Node* top = manager->TopWindow();
        ASSERT_NE(top, nullptr);
        // The first button with exactly this caption is tapped and ends the helper, so FAIL is
        // reached only when none matches.
        for (ResultButtonIniter* b : top->GetAllInChildren<ResultButtonIniter>())
            if (b->data.name == caption) return Tap(b->node());
        FAIL() << "no button " << caption;
    }
    void Key(const std::string& name) {
        platform::Input::QueueKey(name);
        Frames(1);
    }
    std::vector<std::string> Windows() const { return manager->OpenWindowNames(); }
    // The frame loop's quit request only clears when a loop opens.
    static void ClearQuitRequest() {
        // Opened only for that side effect and dropped when the function returns; headless, so it
        // needs no visible window.
        platform::Loop loop;
        platform::LoopOptions options;
        options.headless = true;
        options.width = 64;
        options.height = 64;
        (void)loop.Open(options);
    }

    FakeStage stage;
    // Set in SetUp and not owned here: the fixture never deletes the HUD or the manager.
    HUDController* hud = nullptr;
    PopUpManager* manager = nullptr;
};

} // namespace ui::testing
