/*
 * Takes the start-up controller through its steps, from logo to an optional splash, consent,
 * managers and finally the game scene, by running frames and reading step(). BuildStartupScene
 * makes the controller from a settings record, a silent presenter keeps the consent prompt open,
 * and a registered Target scene counts how often it is built. ConsentPackage, MessageManager and
 * the build counter are shared between tests, so the fixture resets them. Waits are checked from
 * both sides, just before and just after they end.
 */
#include "framework/services/message_manager.h"
#include "framework/startup/gdpr_manager.h"
#include "framework/startup/logo_scene_manager.h"
#include "framework/uikit/orvik_toast.h"
#include "platform/consent.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/templates.h"
#include "platform/world.h"
#include "storage/player_prefs.h"
#include "tests/platform/core/fixture.h"
#include "ui/ui_kit.h"

#include <gtest/gtest.h>

namespace framework {
namespace {

using platform::ConsentPackage;
using platform::Node;
using platform::World;

// Counts the terms requests without answering them, so a prompt stays open until the test calls
// AnswerTerms.
class NoPresenterAnswers : public platform::ConsentPresenter {
public:
    int terms = 0;
    void ShowTerms(const platform::TermsDialogRequest&) override { ++terms; }
    void ShowConsent(const platform::ConsentDialogRequest&) override {}
};

// Kept outside the fixture so that the registered scene builder captures nothing and stays valid
// after a fixture is gone. SetUp sets it back to zero.
int gTargetBuilds = 0;

class LogoSceneTest : public platform::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        RegisterStartupScene({});
        // Opened without a folder, so no test depends on answers saved by another.
        ConsentPackage::Open({});
        ConsentPackage::SetRegion(platform::ConsentRegion::Eu);
        ConsentPackage::SetPresenter(&presenter);
        World::RegisterScene("Target", [](World& world) {
            ++gTargetBuilds;
            world.CreateRoot("TargetRoot");
        });
        gTargetBuilds = 0;
        // Observers left by earlier code go first, so that the one added below is the only one
        // counting.
        MessageManager::main().Clear();
        MessageManager::main().AddObserver(message_ids::kTrackBase,
                                           MessageObserver(this, "count", [this](const Message&) { ++trackBase; }));
    }
    void TearDown() override {
        // The observer captures this fixture and must be gone before the fixture is.
        MessageManager::main().Clear();
        ConsentPackage::SetPresenter(nullptr);
        ConsentPackage::SetRegion(std::nullopt);
        WorldTest::TearDown();
    }
    // The scene name needs a value here because a fresh record has none, and the controller stops
    // on the logo when it is empty.
    static OrvikSettings Record(int animationTime = 3, std::string scene = "Target") {
        OrvikSettings s;
        s.sceneToLoad = std::move(scene);
        s.animationTime = animationTime;
        return s;
    }
    // Sixty frames make a second. Adding 0.5 rounds to the nearest frame, so 2.9 gives 174 and a
    // product just under a whole number does not lose one.
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }

    NoPresenterAnswers presenter;
    int trackBase = 0;
};

TEST_F(LogoSceneTest, WithDefaultsConsentComesAtThreeSecondsAndTheSceneOneSecondAfterThePromptCloses) {
    LogoSceneManager& manager = BuildStartupScene(World::Get(), Record());
    // 174 frames stay short of the 180 that make three seconds; the nine that follow reach 183 and
    // go past them.
    Seconds(2.9);
    EXPECT_EQ(manager.step(), BootStep::Logo);
    EXPECT_EQ(presenter.terms, 0);
    Seconds(0.15);
    EXPECT_EQ(manager.step(), BootStep::Consent);
    EXPECT_EQ(presenter.terms, 1);
    Seconds(2.0); // the prompt waits for its answer
    EXPECT_EQ(manager.step(), BootStep::Consent);
    EXPECT_EQ(manager.node().Find("Managers"), nullptr);
    ConsentPackage::AnswerTerms(true);
    // No frame runs after the answer: closing the prompt builds the managers in the same call.
    EXPECT_EQ(manager.step(), BootStep::Managers);
    EXPECT_NE(manager.node().Find("Managers"), nullptr) << "managers under the controller";
    // 57 frames are too few for the one-second wait, and six more make 63, so the scene load is
    // caught between the two.
    Seconds(0.95);
    EXPECT_EQ(gTargetBuilds, 0);
    Seconds(0.1);
    EXPECT_EQ(gTargetBuilds, 1);
    EXPECT_EQ(World::Get().CurrentSceneName(), "Target");
    EXPECT_EQ(trackBase, 1);
    EXPECT_EQ(manager.step(), BootStep::Game);
    EXPECT_TRUE(manager.yaLanzado);
    // The controller and its managers stay for the run.
    EXPECT_NE(World::Get().FindByName("LogoSceneManager"), nullptr);
    EXPECT_NE(World::Get().FindByName("Managers"), nullptr);
}

TEST_F(LogoSceneTest, WithoutAPromptTheManagersComeAtOnceAndTheSceneASecondLater) {
    ConsentPackage::SetRegion(platform::ConsentRegion::Other);
    LogoSceneManager& manager = BuildStartupScene(World::Get(), Record());
    // With no prompt to wait for, the consent step passes straight on to the managers, so Consent
    // is not seen as a resting step.
    Seconds(3.05);
    EXPECT_EQ(presenter.terms, 0);
    EXPECT_EQ(manager.step(), BootStep::Managers);
    Seconds(1.0);
    EXPECT_EQ(gTargetBuilds, 1);
}

TEST_F(LogoSceneTest, AnExplicitlyLinkedRecordWinsOverTheResource) {
    World::RegisterScene("Elsewhere", [](World& world) { world.CreateRoot("ElsewhereRoot"); });
    ConsentPackage::SetRegion(platform::ConsentRegion::Other);
    // With no animation time and no prompt, what remains is the one-second wait before the scene,
    // which fits into the 1.2 seconds run below.
    LogoSceneManager& linked = BuildStartupScene(World::Get(), Record(0, "Elsewhere"));
    EXPECT_EQ(linked.settings()->sceneToLoad, "Elsewhere");
    Seconds(1.2);
    EXPECT_EQ(World::Get().CurrentSceneName(), "Elsewhere");
    // Takes the first controller away, so linked must not be used after this.
    World::Reset();
    // Given no record, the controller falls back to the one shipped as a resource.
    LogoSceneManager& fromResource = BuildStartupScene(World::Get());
    EXPECT_EQ(fromResource.settings()->sceneToLoad, "Stage") << "the shipped ZentuSettings";
}

TEST_F(LogoSceneTest, LoadSceneTwiceLoadsOnceAndPostsOnce) {
    LogoSceneManager& manager = BuildStartupScene(World::Get(), Record());
    // Two calls fall within one frame and a third comes a frame later. Both the build count and
    // the message count must still be 1, so repeated requests are dropped in either case.
    manager.LoadScene();
    manager.LoadScene();
    Frames(1);
    manager.LoadScene();
    Frames(1);
    EXPECT_EQ(gTargetBuilds, 1);
    EXPECT_EQ(trackBase, 1);
}

TEST_F(LogoSceneTest, AnimationTimeZeroRunsTheConsentStepOnTheNextFrame) {
    LogoSceneManager& manager = BuildStartupScene(World::Get(), Record(0));
    Frames(1); // the controller starts
    EXPECT_EQ(manager.step(), BootStep::Logo);
    // A time of zero still costs a frame: the first starts the controller and the second moves it
    // on.
    Frames(1);
    EXPECT_EQ(manager.step(), BootStep::Consent);
    EXPECT_EQ(presenter.terms, 1);
}

TEST_F(LogoSceneTest, AnEmptySceneNameStopsOnTheLogo) {
    platform::LogCapture log;
    LogoSceneManager& manager = BuildStartupScene(World::Get(), Record(3, ""));
    Seconds(10);
    EXPECT_EQ(manager.step(), BootStep::Logo);
    EXPECT_EQ(presenter.terms, 0);
    // Even a direct request is ignored without a scene name, and no message is posted. The log
    // check below shows that this is not treated as an error.
    manager.LoadScene();
    EXPECT_EQ(trackBase, 0);
    EXPECT_FALSE(log.Contains("[error]"));
}

TEST_F(LogoSceneTest, ASplashPanelWaitsForItsButtonOrElseForAnotherAnimationTime) {
    // One splash without a button and one with, since the button decides how the splash ends.
    platform::Templates::Register("PlainSplash", [](Node& root) { root.AddChild("Picture"); });
    platform::Templates::Register("ButtonSplash", [](Node& root) { root.AddChild("Play").Add<ui::Button>(); });
    for (bool withButton : {false, true}) {
        // The controller of the previous pass must go, or it would keep running beside the new
        // one.
        World::Reset();
        presenter.terms = 0;
        OrvikSettings record = Record(2);
        record.splashPanel = withButton ? "ButtonSplash" : "PlainSplash";
        LogoSceneManager& manager = BuildStartupScene(World::Get(), record);
        // 123 frames, just past the two-second animation time, when the splash replaces the logo
        // step.
        Seconds(2.05);
        EXPECT_EQ(manager.step(), BootStep::Splash);
        Node* splash = World::Get().FindByName(record.splashPanel);
        ASSERT_NE(splash, nullptr);
        EXPECT_EQ(splash->parent(), World::Get().FindByName("Background")->parent()) << "beside the background";
        Seconds(2.05);
        // The plain splash has used up its second two seconds and moved on to consent; the one
        // with a button is still waiting.
        EXPECT_EQ(presenter.terms, withButton ? 0 : 1);
        if (withButton) {
            Seconds(10);
            EXPECT_EQ(manager.step(), BootStep::Splash);
            // Calls the click handler directly. The prompt must open within that call, as no frame
            // runs before the check.
            splash->GetInChildren<ui::Button>()->onClick();
            EXPECT_EQ(presenter.terms, 1);
        }
    }
}

TEST_F(LogoSceneTest, CreationSetsTheStoresSecurityModeFromTheRecord) {
    for (bool encrypted : {false, true}) {
        World::Reset();
        OrvikSettings record = Record();
        record.encryptedPlayerPrefs = encrypted;
        // No frame runs here, so the mode has to be set while the scene is being built. Trying
        // both values shows that it follows the record and is not a fixed setting.
        BuildStartupScene(World::Get(), record);
        EXPECT_EQ(Quorvel::PlayerPrefs::SecurityModeEnabled(), encrypted);
    }
}

TEST_F(LogoSceneTest, TheToastAndTheVersionLabelComeFromTheRecord) {
    OrvikSettings record = Record();
    record.ToastPrefab = OrvikToast::kTemplateName;
    record.copyrightNotice = "(c) Somebody";
    LogoSceneManager& manager = BuildStartupScene(World::Get(), record);
    Frames(1);
    // The toast's node sits under the controller and carries the name of its template.
    Node* toast = manager.node().Find(OrvikToast::kTemplateName);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(OrvikToast::instance, toast->Get<OrvikToast>());
    Node* version = manager.node().Find("Version");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text()->text, "Cardelia Pyramid v" + platform::Application::Version() + " \n(c) Somebody");
    EXPECT_EQ(version->text()->fontSize, 18);
    // With no record the notice and its line break are left out, but the space after the version
    // stays.
    EXPECT_EQ(Version::Label(nullptr), "Cardelia Pyramid v" + platform::Application::Version() + " ");
}

TEST_F(LogoSceneTest, ManagersFindTheRecordOfTheControllerAboveThem) {
    OrvikSettings record = Record();
    record.localizationFile = "Localization";
    LogoSceneManager& manager = BuildStartupScene(World::Get(), record);
    std::string seen;
    // The part is called when the managers are built, with their node and the controller's record.
    // It captures a local by reference, so it must not be called after this test.
    AddManagersPart("test-part", [&seen](Node& managers, const OrvikSettings& s) {
        seen = s.localizationFile;
        managers.AddChild("TestManager");
    });
    // Called directly, as if the dialog had closed, to build the managers without running the
    // timers.
    manager.TermsOfServiceDialogClosed();
    // Replaces the part above under the same name, so that a later build does not write to the
    // local string once it is gone.
    AddManagersPart("test-part", [](Node&, const OrvikSettings&) {});
    EXPECT_EQ(seen, "Localization");
    Node* part = World::Get().FindByName("TestManager");
    ASSERT_NE(part, nullptr);
    // The search goes up through the parents, from TestManager past Managers to the controller,
    // and returns the controller's own record, not a copy.
    EXPECT_EQ(FindOrvikSettings(*part), manager.settings());
    Node& stray = World::Get().CreateRoot("Stray");
    // A node with no controller above it gets null, so callers have to check.
    EXPECT_EQ(FindOrvikSettings(stray), nullptr);
}

} // namespace
} // namespace framework
