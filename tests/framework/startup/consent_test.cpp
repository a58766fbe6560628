/*
 * Runs the consent flow from end to end: GDPRManager decides whether a dialog is needed,
 * ConsentPackage passes the request to the presenter, and the test answers for the player through
 * AnswerTerms or AnswerConsent. The package is static and keeps its answers in a file, so the
 * fixture gives it a temporary folder, a region and a fake presenter before a test and takes them
 * back afterwards. Opening the same folder again stands in for a new run of the game.
 * Continuations are counted, which shows that they run and also that they do not run too early.
 */
#include "framework/startup/gdpr_manager.h"
#include "platform/consent.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/world.h"
#include "tests/platform/core/fixture.h"
#include "tests/storage/temp_folder.h"

#include <gtest/gtest.h>

namespace framework {
namespace {

using platform::ConsentPackage;
using platform::ConsentRegion;
using platform::ConsentState;

// Remembers what it was asked to show; the test answers for the player.
class FakePresenter : public platform::ConsentPresenter {
public:
    int terms = 0, consent = 0;
    // Copies, because the request arrives as a reference and the tests read it after the Show call
    // has returned.
    platform::TermsDialogRequest lastTerms;
    platform::ConsentDialogRequest lastConsent;
    void ShowTerms(const platform::TermsDialogRequest& r) override {
        ++terms;
        lastTerms = r;
    }
    void ShowConsent(const platform::ConsentDialogRequest& r) override {
        ++consent;
        lastConsent = r;
    }
};

class ConsentTest : public platform::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ConsentPackage::Open(folder.path());
        // Eu is the region where the dialogs apply; tests of the other case override it.
        ConsentPackage::SetRegion(ConsentRegion::Eu);
        ConsentPackage::SetPresenter(&presenter);
        manager = &platform::World::Get().CreateRoot("Consent").Add<GDPRManager>();
    }
    void TearDown() override {
        // The package would otherwise keep a pointer to a presenter that dies with this fixture.
        ConsentPackage::SetPresenter(nullptr);
        ConsentPackage::SetRegion(std::nullopt);
        ConsentPackage::Open({});
        WorldTest::TearDown();
    }
    storage_test::TempFolder folder;
    FakePresenter presenter;
    GDPRManager* manager = nullptr;
    int called = 0;
    // The delegate captures the fixture, so it must not be run after the test ends. Counting
    // instead of setting a flag also catches a continuation that runs twice.
    GDPRManager::GDPRDialogClosedDelegate Count() {
        return [this] { ++called; };
    }
};

TEST_F(ConsentTest, WhereTheRulesDoNotApplyTheContinuationRunsAtOnceWithoutADialog) {
    ConsentPackage::SetRegion(ConsentRegion::Other);
    // No answer and no frame follows, so a count of 1 means the continuation ran inside this call.
    manager->TryShowGDPRConsent(Count());
    EXPECT_EQ(called, 1);
    EXPECT_EQ(presenter.terms, 0);
    // Being outside the rules is not taken as consent: both answers still read false.
    EXPECT_FALSE(GDPRManager::IsAdsConsent());
    EXPECT_FALSE(GDPRManager::IsAnalyticsConsent());
    EXPECT_FALSE(GDPRManager::IsGDPRApplicable());
}

TEST_F(ConsentTest, TheTermsDialogShowsUntilBothConsentsAreDecided) {
    // A dialog is expected as soon as one of the two answers is Unknown. A No is a decision just
    // like a Yes, so No with Yes asks nothing.
    struct Case {
        ConsentState ads, analytics;
        bool dialog;
    };
    const Case cases[] = {
        {ConsentState::Unknown, ConsentState::Unknown, true}, {ConsentState::Yes, ConsentState::Unknown, true},
        {ConsentState::Unknown, ConsentState::No, true},      {ConsentState::No, ConsentState::Yes, false},
        {ConsentState::Yes, ConsentState::Yes, false},
    };
    for (const Case& c : cases) {
        // The file was removed at the end of the previous round, so opening the folder again drops
        // the old answers and the case starts undecided.
        ConsentPackage::Open(folder.path());
        // Unknown is set up by storing nothing.
        if (c.ads != ConsentState::Unknown) ConsentPackage::SetConsent(GDPRManager::ADS_CONSENT, c.ads);
        if (c.analytics != ConsentState::Unknown)
            ConsentPackage::SetConsent(GDPRManager::ANALYTICS_CONSENT, c.analytics);
        presenter.terms = 0;
        called = 0;
        manager->TryShowGDPRConsent(Count());
        EXPECT_EQ(presenter.terms, c.dialog ? 1 : 0);
        EXPECT_EQ(called, c.dialog ? 0 : 1) << "the continuation waits for the dialog";
        // Answering closes the dialog and releases the waiting continuation, taking the count from
        // 0 to 1. In the cases without a dialog it is 1 already.
        if (c.dialog) ConsentPackage::AnswerTerms(true);
        EXPECT_EQ(called, 1);
        // Left in place, this file would decide both consents for the next case.
        std::filesystem::remove(folder.path() / ConsentPackage::kFileName);
    }
}

TEST_F(ConsentTest, AcceptingTheTermsGrantsBothConsentsAndDecliningRefusesBoth) {
    for (bool accept : {true, false}) {
        ConsentPackage::Open(folder.path());
        called = 0;
        manager->TryShowGDPRConsent(Count());
        // Without an open dialog the answer below would be ignored, so there is no point in going
        // on.
        ASSERT_TRUE(ConsentPackage::DialogShowing());
        ConsentPackage::AnswerTerms(accept);
        EXPECT_EQ(called, 1);
        EXPECT_EQ(GDPRManager::IsTermsOfServiceAccepted(), accept);
        EXPECT_EQ(GDPRManager::IsAdsConsent(), accept);
        EXPECT_EQ(GDPRManager::IsAnalyticsConsent(), accept);
        ConsentState expected = accept ? ConsentState::Yes : ConsentState::No;
        // The answers outlive the run.
        ConsentPackage::Open(folder.path());
        EXPECT_EQ(ConsentPackage::GetConsent(GDPRManager::ADS_CONSENT), expected);
        EXPECT_EQ(ConsentPackage::GetConsent(GDPRManager::ANALYTICS_CONSENT), expected);
        EXPECT_EQ(ConsentPackage::TermsState(), expected);
        // The second pass needs undecided consents again, or TryShowGDPRConsent would show no
        // dialog to decline.
        std::filesystem::remove(folder.path() / ConsentPackage::kFileName);
    }
}

TEST_F(ConsentTest, TheTermsDialogGetsTheLegalLinksWithTheEscapedProductName) {
    manager->ShowGDPRConsent(Count());
    ASSERT_EQ(presenter.terms, 1);
    EXPECT_EQ(presenter.lastTerms.termsLink, GDPRManager::TermsOfServiceLink());
    EXPECT_EQ(presenter.lastTerms.privacyLink, GDPRManager::PrivacyPolicyLink());
    // The space in the product name has to arrive as %20. Comparing the end leaves the host out of
    // the check.
    EXPECT_TRUE(GDPRManager::TermsOfServiceLink().ends_with("/GDPR/terms_conditions.php?appName=Cardelia%20Pyramid"));
    EXPECT_TRUE(GDPRManager::PrivacyPolicyLink().ends_with("/GDPR/private_policy.php?appName=Cardelia%20Pyramid"));
}

TEST_F(ConsentTest, ADamagedAnswersFileIsReadAsUndecidedAndReplacedByTheNextAnswer) {
    // Four kinds of damage: text cut off in the middle, valid JSON that is an array instead of an
    // object, a terms value that is not accepted, and a consent stored as a string.
    const char* damaged[] = {"{\"terms\":2,\"consents\":{\"Publicidad\":", "[]", "{\"terms\":7,\"consents\":{}}",
                             "{\"terms\":2,\"consents\":{\"Publicidad\":\"Yes\"}}"};
    for (const char* text : damaged) {
        ASSERT_TRUE(platform::WriteFileAtomic(folder.path() / ConsentPackage::kFileName, text));
        // A fresh capture for each text, so a message from an earlier round cannot satisfy the
        // check.
        platform::LogCapture log;
        ConsentPackage::Open(folder.path());
        EXPECT_TRUE(log.Contains("Consent answers unreadable, asking again")) << text;
        // Both answers are checked for every text: damage to one entry leaves the other undecided
        // too.
        EXPECT_EQ(ConsentPackage::GetConsent(GDPRManager::ADS_CONSENT), ConsentState::Unknown) << text;
        EXPECT_EQ(ConsentPackage::TermsState(), ConsentState::Unknown) << text;
        manager->TryShowGDPRConsent(Count());
        EXPECT_TRUE(ConsentPackage::DialogShowing()) << "asked again: " << text;
        ConsentPackage::AnswerTerms(true);
        // Reading the folder again proves that the new answer reached the file and is readable,
        // not merely held in memory.
        ConsentPackage::Open(folder.path());
        EXPECT_EQ(ConsentPackage::GetConsent(GDPRManager::ADS_CONSENT), ConsentState::Yes) << text;
    }
}

TEST_F(ConsentTest, TheConsentSettingsDialogStoresTheAdsToggle) {
    ShowGdprSeleccionar();
    ASSERT_EQ(presenter.consent, 1);
    // Refers into the presenter's copy, which the next ShowConsent overwrites, so it is not used
    // after the dialog is opened a second time below.
    const auto& sections = presenter.lastConsent.sections;
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].identifier, "Publicidad");
    EXPECT_EQ(sections[0].title, "Ads Personalization");
    EXPECT_TRUE(sections[0].initiallyOn);
    EXPECT_EQ(sections[1].kind, platform::ConsentSection::Kind::Button);
    EXPECT_EQ(sections[1].buttonLabel, "Open Analytics Dashboard");
    EXPECT_EQ(presenter.lastConsent.privacyLinks.size(), 3u);
    {
        platform::LogCapture log;
        sections[1].onButton();
        EXPECT_TRUE(log.Contains(consent_texts::kDashboardLog));
    }
    // Answers are keyed by the section's identifier; a toggle left off is stored as No.
    ConsentPackage::AnswerConsent({{"Publicidad", false}});
    EXPECT_EQ(ConsentPackage::GetConsent(GDPRManager::ADS_CONSENT), ConsentState::No);
    // This dialog has no toggle for analytics, so that consent stays undecided.
    EXPECT_EQ(ConsentPackage::GetConsent(GDPRManager::ANALYTICS_CONSENT), ConsentState::Unknown);
    // Left as it was shown, the toggle stores its initial position.
    ShowGdprSeleccionar();
    // An identifier missing from the answer takes the position its toggle was shown in, so the
    // stored No becomes a Yes here.
    ConsentPackage::AnswerConsent({});
    EXPECT_TRUE(GDPRManager::IsAdsConsent());
}

TEST_F(ConsentTest, TheConsentSettingsDialogIsOnlyForPlayersTheRulesApplyTo) {
    // The package calls this opener on behalf of code that does not know the framework.
    ConsentPackage::SetConsentSettingsOpener([] { ShowGdprSeleccionar(); });
    ConsentPackage::SetRegion(ConsentRegion::Other);
    ShowGdprSeleccionar();
    // Having an opener is not enough: the region is checked as well, and false reports that
    // nothing was opened.
    EXPECT_FALSE(ConsentPackage::OpenConsentSettings());
    EXPECT_EQ(presenter.consent, 0);
    ConsentPackage::SetRegion(ConsentRegion::Eu);
    EXPECT_TRUE(ConsentPackage::OpenConsentSettings()) << "what a settings window below the framework calls";
    EXPECT_EQ(presenter.consent, 1);
    // The opener is static and TearDown does not clear it, so the test has to do so itself.
    ConsentPackage::SetConsentSettingsOpener(nullptr);
    EXPECT_FALSE(ConsentPackage::OpenConsentSettings());
}

TEST_F(ConsentTest, AnAnswerWithoutAnOpenDialogChangesNothing) {
    ConsentPackage::AnswerTerms(true);
    ConsentPackage::AnswerConsent({{"Publicidad", true}});
    EXPECT_EQ(ConsentPackage::TermsState(), ConsentState::Unknown);
    EXPECT_EQ(ConsentPackage::GetConsent("Publicidad"), ConsentState::Unknown);
    // A rejected answer must not even create the file.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / ConsentPackage::kFileName));
}

TEST_F(ConsentTest, TheTrackingPromptAnswersAuthorizedAtOnce) {
    auto& transparency = platform::World::Get().CreateRoot("T").Add<TransparencyManager>();
    // No frame runs between the request and the check, so the callback has to set this before the
    // call returns. A later callback would write to a local that no longer exists.
    int status = -1;
    transparency.ShowTansparencyRequest([&](TransparencyManager::Status s) { status = s; });
    EXPECT_EQ(status, TransparencyManager::AUTHORIZED);
}

} // namespace
} // namespace framework
