/*
 * Tests animations, toasts, popups and widget movements against simulated time. A test puts a node
 * under a canvas, starts something, runs frames at sixty a second and reads the node's own values
 * back. Animations remove themselves when they finish, and a hidden popup removes its node, so
 * references to them must not be used after that point. Samples are taken midway, where a
 * tolerance of a frame or two is allowed, and after the end, where the value has to be exact.
 */
#include "framework/uikit/orvik_toast.h"
#include "framework/uikit/ui_animation.h"
#include "framework/uikit/ui_widget_base.h"
#include "platform/log.h"
#include "platform/world.h"
#include "tests/platform/core/fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace framework {
namespace {

using platform::Node;
using platform::World;
using Style = UIAnimation::Style;
using Type = UIAnimation::Type;

class UiKitTest : public platform::testing::WorldTest {
protected:
    // Makes a new canvas on each call, so a test that resets the world has to call it again.
    Node& Element() {
        Node& root = MakeCanvas();
        return root.AddChild("Element");
    }
    // Rounds to the nearest frame: 0.25 seconds is 15 frames and 2.1 seconds is 126.
    void Seconds(double seconds) { Frames(static_cast<int>(std::lround(seconds * 60))); }
};

TEST(UIAnimationEase, StylesStartAtZeroEndAtOneAndBendAsNamed) {
    struct Case {
        Style style;
        float t, expected;
    };
    // EaseIn is cubic, so half the time gives 0.5 cubed, or 0.125; EaseOut mirrors it with 1 -
    // 0.125 = 0.875. Custom follows the curve that is passed in, which goes past the target to 1.1
    // before settling at 1.
    const Case cases[] = {
        {Style::Linear, 0, 0},  {Style::Linear, 0.5f, 0.5f},    {Style::Linear, 1, 1},
        {Style::EaseIn, 0, 0},  {Style::EaseIn, 0.5f, 0.125f},  {Style::EaseIn, 1, 1},
        {Style::EaseOut, 0, 0}, {Style::EaseOut, 0.5f, 0.875f}, {Style::EaseOut, 1, 1},
        {Style::Custom, 0, 0},  {Style::Custom, 0.6f, 1.1f},    {Style::Custom, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(UIAnimation::Ease(c.style, c.t, AnimationCurve::Overshoot()), c.expected, 1e-5f)
            << static_cast<int>(c.style) << " at " << c.t;
}

TEST_F(UiKitTest, EveryPropertyEndsExactlyOnItsTargetValue) {
    struct Case {
        Type type;
        // A plain function pointer, which works because the readers below capture nothing. The
        // reader for Alpha returns -1 when there is no group, which lies outside the animated
        // range and so fails the checks.
        float (*read)(const Node&);
    };
    const Case cases[] = {
        {Type::PositionX, [](const Node& n) { return n.rect.anchoredPosition.x; }},
        {Type::PositionY, [](const Node& n) { return n.rect.anchoredPosition.y; }},
        {Type::ScaleX, [](const Node& n) { return n.rect.scale.x; }},
        {Type::ScaleY, [](const Node& n) { return n.rect.scale.y; }},
        {Type::RotationZ, [](const Node& n) { return n.rect.rotation; }},
        {Type::Width, [](const Node& n) { return n.rect.sizeDelta.x; }},
        {Type::Height, [](const Node& n) { return n.rect.sizeDelta.y; }},
        {Type::Alpha, [](const Node& n) { return n.group() ? n.group()->alpha : -1.0f; }},
    };
    for (const Case& c : cases)
        for (Style style : {Style::Linear, Style::EaseIn, Style::EaseOut}) {
            // Each combination starts in an empty world; the previous node must not be used after
            // this.
            World::Reset();
            Node& node = Element();
            node.Add<platform::CanvasGroup>(); // kept, so the opacity can be read after the run
            UIAnimation& a = UIAnimation::CreateAnimation(c.type, node, false, 0.2f, 0.7f, 0.5f);
            a.style = style;
            a.Play();
            // Half of the 0.5 second run, where each of the three styles lies strictly between
            // start and target.
            Seconds(0.25);
            float mid = c.read(node);
            EXPECT_GT(mid, 0.2f) << UIAnimation::TypeName(c.type);
            EXPECT_LT(mid, 0.7f) << UIAnimation::TypeName(c.type);
            Seconds(0.3);
            // 0.55 seconds have passed, more than the run takes. The last step has to put the
            // target value itself in place, not stop at whatever the last frame worked out.
            EXPECT_FLOAT_EQ(c.read(node), 0.7f) << UIAnimation::TypeName(c.type);
            EXPECT_EQ(UIAnimation::GetAnimation(node, c.type), nullptr) << "removed itself";
        }
}

TEST_F(UiKitTest, AColourAnimationBlendsEveryChannel) {
    Node& node = Element();
    auto& image = node.Add<platform::Image2D>();
    image.color = {1, 0, 0, 1};
    // No start colour is given, so the blend begins at the image's current red. Halfway, red and
    // blue are both 0.5, and the opacity between 1 and 0.5 is 0.75.
    UIAnimation& a = UIAnimation::Color(node, platform::Color{0, 0, 1, 0.5f}, 1.0f);
    a.Play();
    Seconds(0.5);
    // One frame moves these channels by 1/60, about 0.017, so the tolerance allows for roughly one
    // frame.
    EXPECT_NEAR(image.color.r, 0.5f, 0.02f);
    EXPECT_NEAR(image.color.b, 0.5f, 0.02f);
    EXPECT_NEAR(image.color.a, 0.75f, 0.02f);
    Seconds(0.6);
    EXPECT_EQ(image.color, (platform::Color{0, 0, 1, 0.5f}));
}

TEST_F(UiKitTest, AReverseLoopRunsThereAndBackAgainAndAgain) {
    Node& node = Element();
    UIAnimation& a = UIAnimation::PositionX(node, 0.0f, 100.0f, 1.0f);
    a.loopType = UIAnimation::LoopType::Reverse;
    a.Play();
    // The first number is the time added since the last sample, not the time in total. The samples
    // fall at 0.5, 1, 1.25, 2, 2.5 and 3 seconds: up to 100, back to 0 and up again. A frame moves
    // 100/60, about 1.67, so the tolerance of 3.5 covers two.
    const std::pair<double, float> samples[] = {{0.5, 50}, {0.5, 100}, {0.25, 75}, {0.75, 0}, {0.5, 50}, {0.5, 100}};
    for (auto [step, x] : samples) {
        Seconds(step);
        // Within two frames' travel: a new component first runs the frame after it is added.
        EXPECT_NEAR(node.rect.anchoredPosition.x, x, 3.5f) << "after " << step;
    }
    EXPECT_TRUE(a.IsPlaying());
}

TEST_F(UiKitTest, ARepeatLoopStartsOverFromTheStart) {
    Node& node = Element();
    UIAnimation& a = UIAnimation::PositionY(node, 0.0f, 10.0f, 1.0f);
    a.loopType = UIAnimation::LoopType::Repeat;
    a.Play();
    Seconds(1.5);
    // Half a second into the second pass. An animation that had stopped after the first pass would
    // stand at 10.
    EXPECT_NEAR(node.rect.anchoredPosition.y, 5.0f, 0.3f);
}

TEST_F(UiKitTest, AnAlphaAnimationAddsAnOpacityGroupAndTakesItAwayWhenDone) {
    Node& node = Element();
    node.Add<platform::Image2D>();
    // The test needs a node without a group, so that the animation has to bring its own.
    ASSERT_EQ(node.group(), nullptr);
    UIAnimation& a = UIAnimation::Alpha(node, 1.0f, 0.0f, 0.5f);
    Node* finished = nullptr;
    a.OnAnimationFinished = [&](Node& n) { finished = &n; };
    a.Play();
    // The group is added by Play itself, before any frame has run.
    EXPECT_TRUE(a.canvasGroupAdded);
    ASSERT_NE(node.group(), nullptr);
    Seconds(0.25);
    EXPECT_NEAR(node.group()->alpha, 0.5f, 0.05f);
    Seconds(0.3);
    // The animation has removed itself by now, so the checks use the node and the pointer saved by
    // the callback.
    EXPECT_EQ(finished, &node);
    // The group goes because the animation added it; one that was there before is kept.
    EXPECT_EQ(node.group(), nullptr);
}

TEST_F(UiKitTest, ADelayedStartWaitsAndTheFirstFrameValueComesAtOnce) {
    Node& node = Element();
    // A position outside the animated range, so that the jump to 10 on Play can be seen.
    node.rect.anchoredPosition.x = 40;
    UIAnimation& a = UIAnimation::PositionX(node, 10.0f, 20.0f, 0.5f);
    a.startDelay = 0.5f;
    a.startOnFirstFrame = true;
    a.Play();
    EXPECT_FLOAT_EQ(node.rect.anchoredPosition.x, 10.0f);
    Seconds(0.4);
    EXPECT_FLOAT_EQ(node.rect.anchoredPosition.x, 10.0f);
    // Waiting for the delay does not count as playing, although the start value is already in
    // place.
    EXPECT_FALSE(a.IsPlaying());
    Seconds(0.4);
    EXPECT_GT(node.rect.anchoredPosition.x, 10.0f);
}

TEST_F(UiKitTest, APlayWithoutItsTargetIsLoggedAndDoesNotPlay) {
    Node& node = Element();
    platform::LogCapture log;
    // An explicit target colour, but the node has no image to apply it to. The log names both the
    // animation type and the node.
    UIAnimation& a = UIAnimation::Color(node, platform::Color{0, 0, 0, 1}, 1.0f);
    a.Play();
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_TRUE(log.Contains("[UIAnimation] Cannot play Color on Element: no drawable element"));
}

TEST_F(UiKitTest, TheLookupsFindAnimationsByTypeAndId) {
    Node& node = Element();
    UIAnimation& x = UIAnimation::PositionX(node, 0, 10, 1);
    x.id = "move";
    UIAnimation& y = UIAnimation::PositionY(node, 0, 10, 1);
    y.id = "move";
    UIAnimation::ScaleX(node, 2, 1).id = "grow";
    EXPECT_EQ(UIAnimation::GetAnimation(node, Type::PositionY), &y);
    EXPECT_EQ(UIAnimation::GetAnimationsById(node, "move").size(), 2u);
    // GetUIAnimation returns the animation that is there and adds one when the type is missing, as
    // with Height below. GetAnimation returns null in that case.
    EXPECT_EQ(&UIAnimation::GetUIAnimation(node, Type::PositionX), &x);
    UIAnimation& created = UIAnimation::GetUIAnimation(node, Type::Height);
    EXPECT_EQ(created.type, Type::Height);
    UIAnimation::PlayAllById(node, "move");
    // Play and Stop take effect at once; no frame is run between these checks.
    EXPECT_TRUE(x.IsPlaying() && y.IsPlaying());
    UIAnimation::StopAllById(node, "move");
    EXPECT_FALSE(x.IsPlaying() || y.IsPlaying());
    UIAnimation::DestroyAllAnimations(node);
    EXPECT_EQ(UIAnimation::GetAnimation(node, Type::ScaleX), nullptr);
}

TEST_F(UiKitTest, TwoQueuedToastsShowOneAfterTheOtherWithASecondBetween) {
    Node& root = MakeCanvas();
    OrvikToast& toast = OrvikToast::Create(root);
    EXPECT_FALSE(toast.backgroundTransform->activeSelf()) << "hidden until a message comes";
    toast.ShowMessage("first", 2.0f);
    toast.ShowMessage("second", 2.0f);
    // The second message waits in the queue and does not replace the first.
    EXPECT_EQ(toast.textContainer->text, "first");
    EXPECT_TRUE(toast.isShowing && toast.Show());
    Seconds(2.1);
    EXPECT_FALSE(toast.Show()) << "sliding out";
    EXPECT_EQ(toast.textContainer->text, "first");
    Seconds(0.8); // 2.9 s
    EXPECT_EQ(toast.textContainer->text, "first");
    Seconds(0.2); // 3.1 s: one second after the first's time ran out
    EXPECT_EQ(toast.textContainer->text, "second");
    EXPECT_TRUE(toast.backgroundTransform->activeSelf());
    // 6.2 seconds in total. The second message came at about 3 seconds, showed for 2 and needed
    // another to slide out, so the queue is empty and the background hidden.
    Seconds(3.1);
    EXPECT_FALSE(toast.isShowing);
    EXPECT_FALSE(toast.backgroundTransform->activeSelf());
}

class CountingPopup : public Popup {
public:
    int showing = 0;
    // Counts the times a popup really starts to show, so a refused Show can be told from an
    // accepted one.
    void OnShowing(const std::vector<std::string>&) override { ++showing; }
};

TEST_F(UiKitTest, APopupShowsOnceFadesOutOnHideAndCallsBack) {
    Node& node = Element();
    Node& container = node.AddChild("Container");
    CountingPopup& popup = node.Add<CountingPopup>();
    // The container is the part that is scaled, while the opacity is set on the popup's own node.
    popup.animContainer = &container;
    popup.animDuration = 0.3f;
    popup.Initialize();
    EXPECT_FALSE(node.activeSelf());
    std::vector<std::string> result;
    bool cancelled = false;
    // The callback is kept until Hide and writes to locals by reference, so the popup has to be
    // hidden before they go out of scope.
    EXPECT_TRUE(popup.Show({"in"}, [&](bool c, const std::vector<std::string>& out) {
        cancelled = c;
        result = out;
    }));
    EXPECT_EQ(popup.state, Popup::State::Showing);
    EXPECT_FLOAT_EQ(container.rect.scale.x, 0.0f) << "starts on the first frame";
    // Refused while the popup is showing, and OnShowing is not called a second time.
    EXPECT_FALSE(popup.Show({}, nullptr)) << "already showing";
    EXPECT_EQ(popup.showing, 1);
    // Longer than the 0.3 second animation, so both scale and opacity have reached their end
    // values.
    Seconds(0.4);
    EXPECT_EQ(popup.state, Popup::State::Shown);
    EXPECT_FLOAT_EQ(container.rect.scale.y, 1.0f);
    EXPECT_FLOAT_EQ(node.group()->alpha, 1.0f);
    popup.Hide(true, {"out"});
    EXPECT_EQ(popup.state, Popup::State::Hidding);
    // The callback runs inside Hide with its arguments, before the closing animation has played.
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(result, std::vector<std::string>{"out"});
    platform::NodeRef ref = node.Ref(); // the node may be gone before the check
    Seconds(0.4);
    EXPECT_TRUE(ref.expired() || ref.lock()->IsDestroyed()) << "a hidden panel removes its object";
}

TEST_F(UiKitTest, ShakeEndsWhereItStartedAndPulseAndTwistComeBackToRest) {
    Node& node = Element();
    UIWidgetBase& widget = node.Add<UIWidgetBase>();
    // The first argument is the position the shake returns to, here 5, which is the value checked
    // at the end.
    widget.Shake(5.0f, 4, 20.0f, 0.1f);
    Seconds(0.05);
    EXPECT_LT(node.rect.anchoredPosition.x, 5.0f) << "first step goes left";
    Seconds(0.6);
    EXPECT_FLOAT_EQ(node.rect.anchoredPosition.x, 5.0f);
    widget.Pulse({1, 1}, 2, 1.2f, 0.2f);
    // The peak comes after 0.1 seconds, half of the 0.2 given for a pulse. Two pulses take 0.4
    // seconds, so at 0.5 the scale is back at exactly 1.
    Seconds(0.1);
    EXPECT_NEAR(node.rect.scale.x, 1.2f, 0.01f);
    Seconds(0.4);
    EXPECT_FLOAT_EQ(node.rect.scale.x, 1.0f);
    widget.Twist(3, 10.0f, 0.1f);
    Seconds(0.1);
    // The first swing goes to the negative side and reaches its full 10 after 0.1 seconds. By 0.55
    // seconds the rotation is back at exactly zero.
    EXPECT_NEAR(node.rect.rotation, -10.0f, 0.01f);
    Seconds(0.45);
    EXPECT_FLOAT_EQ(node.rect.rotation, 0.0f);
}

} // namespace
} // namespace framework
