/*
 * Tests tweens and pointer and key input by running the world frame by frame. A frame lasts a
 * sixtieth of a second, so a number of frames gives an exact point in a tween's course. Pointer
 * and key events are only queued by the tests and take effect in the frames that follow, so each
 * queued event needs a frame before its result is checked.
 */
#include "tests/platform/core/fixture.h"

#include "platform/input.h"
#include "platform/tween.h"

#include <gmock/gmock.h>

namespace platform::testing {
namespace {

using TweenTest = WorldTest;

TEST_F(TweenTest, ReachesItsEndValueExactlyAndRemovesItself) {
    Node& node = World::Get().CreateRoot("n");
    node.rect.anchoredPosition = {10, 0};
    bool done = false;
    // No start value is given, so the tween begins at the node's current 10. Half way it stands at
    // 10 + 1990 * 0.5 = 1005.
    TweenId id = Tweens::Start(
        node, {.property = TweenProperty::AnchoredX, .to = 2000, .duration = 0.2f, .onComplete = [&] { done = true; }});
    Frames(6); // 0.1 s: half way
    EXPECT_NEAR(node.rect.anchoredPosition.x, 10 + (2000 - 10) * 0.5f, 1.0f);
    // 13 frames make about 0.217 s, just past the duration. The value must be exactly 2000,
    // neither beyond it nor a rounding error short.
    Frames(7);
    EXPECT_EQ(node.rect.anchoredPosition.x, 2000.0f);
    EXPECT_TRUE(done);
    EXPECT_FALSE(Tweens::IsRunning(id));
}

TEST_F(TweenTest, DelayRepeatAndTimeScaleApply) {
    Node& node = World::Get().CreateRoot("n");
    Tweens::Start(
        node,
        {.property = TweenProperty::RotationZ, .from = 0.0f, .to = 360, .duration = 0.2f, .loop = TweenLoop::Repeat});
    // At 0.55 s the delay of 0.5 s has used up most of the time: 0.05 of 0.4 s have run, so the
    // scale is 0.125.
    Tweens::Start(node, {.property = TweenProperty::Scale, .from = 0.0f, .to = 1, .duration = 0.4f, .delay = 0.5f});
    Frames(33);                                                            // 0.55 s
    EXPECT_NEAR(node.rect.rotation, 360.0f * (0.55f - 0.4f) / 0.2f, 2.0f); // third lap, three quarters in
    EXPECT_NEAR(node.rect.scale.x, 0.125f, 0.01f);
    // With time standing still the tween must keep its value but not end.
    Time::timeScale = 0.0f;
    float frozen = node.rect.scale.x;
    Frames(30);
    EXPECT_EQ(node.rect.scale.x, frozen);
}

TEST_F(TweenTest, ATweenOnADestroyedNodeIsDroppedSafely) {
    Node& root = World::Get().CreateRoot("root");
    Node& card = root.AddChild("card");
    int calls = 0;
    Tweens::Start(card, {.property = TweenProperty::AnchoredY, .to = -2000, .duration = 1.0f, .onComplete = [&] {
                             ++calls;
                         }});
    Frames(2);
    Destroy(card);
    // 72 frames in all are 1.2 s, longer than the tween's duration, so it would have completed by
    // now if it were still held.
    Frames(70);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Tweens::Count(), 0u);
}

// Remembers what reached it.
struct Recorder : Behaviour, PointerHandler {
    // Belongs to the test and is shared by its recorders, so one list shows the order of events
    // across several objects.
    std::vector<std::string>* journal;
    std::string id;
    Recorder(std::vector<std::string>* j, std::string i) : journal(j), id(std::move(i)) {}
    void OnPointerDown(Vec2) override { journal->push_back(id + ".down"); }
    void OnPointerUp(Vec2) override { journal->push_back(id + ".up"); }
    void OnPointerClick(Vec2) override { journal->push_back(id + ".click"); }
};

class InputTest : public WorldTest {
protected:
    // The image makes the box a target for the pointer and the recorder makes it a handler. Boxes
    // on one canvas cover each other in the order they are made, the latest on top.
    Node& Box(Node& parent, const std::string& name, Vec2 at, Vec2 size) {
        Node& n = parent.AddChild(name);
        n.rect.anchoredPosition = at;
        n.rect.sizeDelta = size;
        n.Add<Image2D>();
        n.Add<Recorder>(&journal, name);
        return n;
    }
    // A frame runs after the press, so it is delivered before the release is queued.
    void Tap(Vec2 down, Vec2 up) {
        Input::QueuePointerDown(down);
        Frames(1);
        Input::QueuePointerUp(up);
        Frames(1);
    }
    std::vector<std::string> journal;
};

TEST_F(InputTest, ThePressGoesToTheTopmostTargetAndTheReleaseToThePressedObject) {
    Node& canvas = MakeCanvas(); // screen (400, 300) is scene (0, 0)
    Box(canvas, "under", {0, 0}, {200, 200});
    Box(canvas, "over", {50, 0}, {200, 200}); // later sibling: drawn on top
    // Window x 420 is scene x 20, which lies both in "under" (-100 to 100) and in "over" (-50 to
    // 150).
    Tap({420, 300}, {420, 300});
    EXPECT_THAT(journal, ::testing::ElementsAre("over.down", "over.up", "over.click"));

    journal.clear();
    Tap({320, 300}, {420, 300}); // only "under" is at x = -80; released over "over"
    EXPECT_THAT(journal, ::testing::ElementsAre("under.down", "under.up"));

    journal.clear();
    Tap({420, 300}, {790, 590}); // released outside everything: still delivered, no click
    EXPECT_THAT(journal, ::testing::ElementsAre("over.down", "over.up"));
}

TEST_F(InputTest, InactiveNonTargetsAndLowerCanvasesDoNotTakeThePress) {
    Node& low = MakeCanvas("low", 0);
    Node& high = MakeCanvas("high", 5);
    Box(high, "top", {0, 0}, {100, 100});
    Box(low, "bottom", {0, 0}, {300, 300}); // created later but on a lower canvas
    Tap({400, 300}, {400, 300});
    EXPECT_THAT(journal, ::testing::ElementsAre("top.down", "top.up", "top.click"));

    journal.clear();
    // The image stays visible but lets the press through to the canvas below.
    high.Find("top")->image()->raycastTarget = false;
    Tap({400, 300}, {400, 300});
    EXPECT_THAT(journal, ::testing::ElementsAre("bottom.down", "bottom.up", "bottom.click"));

    journal.clear();
    low.Find("bottom")->SetActive(false);
    Tap({400, 300}, {400, 300});
    EXPECT_TRUE(journal.empty());
}

TEST_F(InputTest, APressOnAChildReachesTheNearestHandlerUpTheTree) {
    Node& canvas = MakeCanvas();
    Node& button = Box(canvas, "button", {0, 0}, {200, 100});
    Node& label = button.AddChild("label");
    label.rect.sizeDelta = {100, 40};
    // The label is a target without a handler: it is hit first, and the press then climbs to its
    // parent.
    label.Add<Image2D>();
    Tap({400, 300}, {400, 300});
    EXPECT_THAT(journal, ::testing::ElementsAre("button.down", "button.up", "button.click"));
}

TEST_F(InputTest, KeysAreDownForOneFrame) {
    struct KeyWatcher : Behaviour {
        int* backs;
        explicit KeyWatcher(int* b) : backs(b) {}
        void Update(float) override {
            // Asked once a frame for three frames, so a key that stayed down would count 3 and a
            // lost one 0.
            if (Input::BackPressed()) ++*backs;
        }
    };
    int backs = 0;
    World::Get().CreateRoot("k").Add<KeyWatcher>(&backs);
    Input::QueueKey("Escape");
    Frames(3);
    EXPECT_EQ(backs, 1);
}

} // namespace
} // namespace platform::testing
