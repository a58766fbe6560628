/*
 * Checks that the stage shows or hides its banner one second after a turn, and that a newer turn
 * replaces a decision still waiting. The banner is reached through four callbacks, which the tests
 * replace by fixed answers and a list of requests. Starting the stage brings a decision of its
 * own, so a test lets that pass and clears the list before turning.
 */
#include "layout/smart_orientation_stage.h"
#include "tests/layout/layout_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace layout::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The stage's layout on its own object, with the banner as a list of what was asked of it.
class StageLayoutTest : public LayoutTest {
protected:
    // The two answers are copied into the callbacks, which outlive this call; the requests go to
    // the fixture's list in the order they are made.
    SmartOrientationStage& MakeStage(bool ready, bool tablet) {
        platform::Node& canvas = MakeCanvas();
        auto& stage = canvas.Add<SmartOrientationStage>();
        stage.bannerReady = [ready] { return ready; };
        stage.isIpadBanner = [tablet] { return tablet; };
        stage.showBanner = [this] { banner.push_back("show"); };
        stage.hideBanner = [this] { banner.push_back("hide"); };
        return stage;
    }
    std::vector<std::string> banner;
};

TEST_F(StageLayoutTest, TheBannerIsDecidedASecondAfterATurn) {
    struct Case {
        bool ready, tablet;
        int32_t turnTo;
        std::vector<std::string> expected;
        const char* logged;
    };
    // Showing needs a banner that is ready and not the tablet kind. Hiding asks for neither, as
    // the last row shows.
    const Case cases[] = {
        {true, false, kPortrait, {"show"}, "ShowBanner Portrait"},
        {false, false, kPortrait, {}, nullptr},
        {true, true, kPortraitUpsideDown, {}, nullptr},
        {true, false, kLandscapeLeft, {"hide"}, "HideBanner Landscape"},
        {false, true, kLandscapeRight, {"hide"}, "HideBanner Landscape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.turnTo) + (c.ready ? " ready" : "") + (c.tablet ? " tablet" : ""));
        platform::World::Reset();
        // The start is on the other side, so every row is a real change between upright and
        // landscape.
        device = c.turnTo <= kPortraitUpsideDown ? kLandscapeLeft : kPortrait;
        MakeStage(c.ready, c.tablet);
        Seconds(1.5); // the decision that came with the start
        banner.clear();
        Logged("");
        DeviceOrientationHandler::instance()->ApplyOrientation(c.turnTo);
        // 54 frames are too early for the decision; the 12 after them bring it to 66, past the
        // second.
        Seconds(0.9);
        EXPECT_THAT(banner, IsEmpty());
        Seconds(0.2);
        EXPECT_EQ(banner, c.expected);
        std::vector<std::string> lines = Logged("Banner");
        if (c.logged) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(c.logged), std::string::npos);
            // rfind with position 0 tests whether the line begins with the dashes.
            EXPECT_EQ(lines[0].rfind("----", 0), 0u);
        } else {
            EXPECT_THAT(lines, IsEmpty());
        }
    }
}

TEST_F(StageLayoutTest, ASecondTurnCancelsTheFirstBannerDecision) {
    device = kPortrait;
    MakeStage(true, false);
    Seconds(1.5);
    banner.clear();
    DeviceOrientationHandler* handler = DeviceOrientationHandler::instance();
    handler->ApplyOrientation(kLandscapeLeft);
    Seconds(0.5);
    handler->ApplyOrientation(kPortrait);
    // 72 frames after the first turn but only 42 after the second: an uncancelled first decision
    // would have added "hide" by now.
    Seconds(0.7); // the first decision's second is over
    EXPECT_THAT(banner, IsEmpty());
    Seconds(0.4);
    EXPECT_THAT(banner, ElementsAre("show"));
}

} // namespace
} // namespace layout::testing
