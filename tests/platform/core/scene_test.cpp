/*
 * Checks the scene tree: life-cycle calls, scene loading, layout, sibling order, content lookup
 * and templates. Most life-cycle tests add probes that write each call into the fixture's journal,
 * step a few frames and compare the order, clearing the journal between phases. Awake and OnEnable
 * arrive while a behaviour is being added to an active node, whereas Start waits for the first
 * frame in which the node is active. The layout tests need no frames, because positions and sizes
 * are worked out from the current rectangles when asked for.
 */
#include "tests/platform/core/fixture.h"

#include "platform/content.h"
#include "platform/error.h"
#include "platform/log.h"

#include <gmock/gmock.h>

namespace platform::testing {
namespace {

using ::testing::ElementsAre;

// Records the life-cycle calls of every probe into one shared journal.
struct Probe : Behaviour {
    std::vector<std::string>* journal = nullptr;
    std::string id;
    bool throwInUpdate = false;
    // The journal has to come in through the constructor: Awake writes to it while Add is still
    // running, before the caller could set a field.
    explicit Probe(std::vector<std::string>* j, std::string i, bool t = false)
        : journal(j), id(std::move(i)), throwInUpdate(t) {}
    void Awake() override { journal->push_back(id + ".Awake"); }
    void Start() override { journal->push_back(id + ".Start"); }
    void Update(float) override {
        journal->push_back(id + ".Update");
        // Raised after the journal entry, so a failing update still leaves its mark, and raised
        // again in each frame.
        if (throwInUpdate) Raise("Can't find card with id 7");
    }
    void OnDestroy() override { journal->push_back(id + ".OnDestroy"); }
    void OnEnable() override { journal->push_back(id + ".OnEnable"); }
    void OnDisable() override { journal->push_back(id + ".OnDisable"); }
};

class SceneTest : public WorldTest {
protected:
    // Outlives the world's tear-down, which still calls OnDestroy on the probes.
    std::vector<std::string> journal;
};

TEST_F(SceneTest, BehavioursAwakeAtOnceStartBeforeFirstUpdateAndUpdateInCreationOrder) {
    Node& root = World::Get().CreateRoot("root");
    root.Add<Probe>(&journal, "a");
    root.AddChild("child").Add<Probe>(&journal, "b");
    EXPECT_THAT(journal, ElementsAre("a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"));
    journal.clear();
    Frames(2);
    // Both starts come before the first update of either probe: starting is a pass of its own, not
    // something done just ahead of each behaviour's update.
    EXPECT_THAT(journal, ElementsAre("a.Start", "b.Start", "a.Update", "b.Update", "a.Update", "b.Update"));
}

// The fixed-step and late updates reach the behaviours that have them, their own or a base class's, in creation
// order; a behaviour without them is passed over.
struct Stepped : Probe {
    using Probe::Probe;
    // Overrides the probe's update with an empty one, so these behaviours add no update entries.
    void Update(float) override {}
    void FixedUpdate(float) override { journal->push_back(id + ".FixedUpdate"); }
    void LateUpdate(float) override { journal->push_back(id + ".LateUpdate"); }
};
// Declares no updates itself, which checks that inherited ones are found too.
struct SteppedByItsBase : Stepped {
    using Stepped::Stepped;
};

TEST_F(SceneTest, FixedAndLateUpdatesReachTheBehavioursThatHaveThemInCreationOrder) {
    Node& root = World::Get().CreateRoot("root");
    root.Add<SteppedByItsBase>(&journal, "a");
    root.AddChild("plain").Add<Probe>(&journal, "p");
    root.AddChild("child").Add<Stepped>(&journal, "b");
    Frames(1); // starts
    journal.clear();
    // Gives one fixed step whether or not the first frame's 0.0167 s is carried over: 0.021 and
    // 0.0377 both hold 0.02 once. The late updates are part of Step as well, since EndOfFrame is
    // not called here.
    World::Get().Step(0.021f); // one fixed step of 0.02 s
    // Takes out the plain probe's frame update, so the list shows only fixed and late calls.
    std::erase_if(journal, [](const std::string& call) { return call.ends_with(".Update"); });
    EXPECT_THAT(journal, ElementsAre("a.FixedUpdate", "b.FixedUpdate", "a.LateUpdate", "b.LateUpdate"));
}

// Starts and is told of its node, but has no frame update of its own.
struct Starter : Behaviour {
    std::vector<std::string>* journal = nullptr;
    std::string id;
    Starter(std::vector<std::string>* j, std::string i) : journal(j), id(std::move(i)) {}
    void Start() override { journal->push_back(id + ".Start"); }
    void OnDisable() override { journal->push_back(id + ".OnDisable"); }
};
// Gets its frame update from Probe alone; it must be updated like a class that overrides it
// directly.
struct UpdatedByItsBase : Probe {
    using Probe::Probe;
};

TEST_F(SceneTest, FrameUpdatesReachTheBehavioursThatHaveThemInCreationOrderAndTheOthersStillStart) {
    Node& root = World::Get().CreateRoot("root");
    root.Add<Probe>(&journal, "a");
    root.AddChild("starter").Add<Starter>(&journal, "s");
    root.AddChild("base").Add<UpdatedByItsBase>(&journal, "b");
    Node& late = root.AddChild("late");
    // Switched off before its behaviours are added, so they miss the first frame and have their
    // start still to come.
    late.SetActive(false);
    late.Add<Starter>(&journal, "t");
    late.Add<Probe>(&journal, "c");
    // Drops the Awake and OnEnable entries, which come at other moments and are not the subject
    // here.
    auto startsAndUpdates = [this] {
        std::erase_if(journal,
                      [](const std::string& call) { return call.ends_with(".Awake") || call.ends_with(".OnEnable"); });
    };
    Frames(1);
    startsAndUpdates();
    EXPECT_THAT(journal, ElementsAre("a.Start", "s.Start", "b.Start", "a.Update", "b.Update"));
    journal.clear();
    late.SetActive(true);
    Frames(2);
    startsAndUpdates();
    // The late behaviours start once, ahead of all updates of that frame, and the probe among them
    // then takes its place in creation order for both frames.
    EXPECT_THAT(journal, ElementsAre("t.Start", "c.Start", "a.Update", "b.Update", "c.Update", "a.Update", "b.Update",
                                     "c.Update"));
    journal.clear();
    // Switching off the root tells each behaviour below it, including those without a frame
    // update, and the frame that follows adds no update.
    root.SetActive(false);
    Frames(1);
    EXPECT_THAT(journal, ElementsAre("a.OnDisable", "s.OnDisable", "b.OnDisable", "t.OnDisable", "c.OnDisable"));
}

TEST_F(SceneTest, InactiveNodesDoNotUpdateAndDestroyRunsOnDestroyAtEndOfFrame) {
    Node& root = World::Get().CreateRoot("root");
    Node& child = root.AddChild("child");
    child.Add<Probe>(&journal, "c");
    root.SetActive(false);
    Frames(1);
    // No Start here: the node was switched off before a frame could run.
    EXPECT_THAT(journal, ElementsAre("c.Awake", "c.OnEnable", "c.OnDisable"));
    journal.clear();
    // The root is already off, so the child was not active in the tree and this makes no call.
    child.SetActive(false);
    root.SetActive(true); // the child stays inactive: nothing to tell it
    EXPECT_TRUE(journal.empty());
    child.SetActive(true);
    Frames(1);
    // OnEnable comes straight from SetActive, the other two from the frame. Start is still due
    // because the probe has never been through an active frame.
    EXPECT_THAT(journal, ElementsAre("c.OnEnable", "c.Start", "c.Update"));

    // The reference does not keep the node alive, so it can tell when the node is gone.
    NodeRef ref = child.Ref();
    Destroy(child); // outside a frame: at once
    EXPECT_TRUE(ref.expired());
    EXPECT_EQ(journal.back(), "c.OnDestroy");
    EXPECT_TRUE(root.children().empty());
}

TEST_F(SceneTest, AnErrorInOneUpdateIsLoggedAndTheOthersStillRun) {
    LogCapture log;
    Node& root = World::Get().CreateRoot("root");
    root.Add<Probe>(&journal, "bad", true);
    root.Add<Probe>(&journal, "good");
    Frames(2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "good.Update"), 2);
    // Two frames, two messages: a failing behaviour is not switched off but updated again in the
    // next frame.
    EXPECT_EQ(std::count(log.Lines().begin(), log.Lines().end(), "Can't find card with id 7"), 2);
}

TEST_F(SceneTest, PersistentObjectsSurviveSceneLoads) {
    int builds = 0;
    World::RegisterScene("One", [&](World& w) {
        ++builds;
        w.CreateRoot("scene-object");
    });
    World::Get().LoadScene("One");
    Node& keeper = World::Get().CreateRoot("keeper");
    World::Get().DontDestroyOnLoad(keeper);
    // The second load builds another node of the same name, so finding the name would prove
    // nothing; the old reference shows that the first node is gone.
    NodeRef sceneObject = World::Get().FindByName("scene-object")->Ref();
    World::Get().LoadScene("One");
    EXPECT_EQ(builds, 2);
    EXPECT_TRUE(sceneObject.expired());
    EXPECT_NE(World::Get().FindByName("keeper"), nullptr);
    EXPECT_EQ(World::Get().CurrentSceneName(), "One");

    LogCapture log;
    // Loading an unregistered scene logs its name and leaves the current scene in place.
    World::Get().LoadScene("Nowhere");
    EXPECT_EQ(World::Get().CurrentSceneName(), "One");
    EXPECT_TRUE(log.Contains("Nowhere"));
}

TEST_F(SceneTest, RectTransformsPlaceChildrenByAnchorsPivotAndScale) {
    Node& canvas = MakeCanvas(); // 800 x 600 units, origin in the middle
    Node& panel = canvas.AddChild("panel");
    panel.rect.anchorMin = {0, 0};
    panel.rect.anchorMax = {0.5f, 1};
    panel.rect.sizeDelta = {-20, 0}; // stretched: 400 - 20 wide, full height
    EXPECT_EQ(panel.Size(), (Vec2{380, 600}));
    // The anchors span the left half of the canvas, x -400..0, whose centre is -200.
    EXPECT_EQ(panel.WorldPosition(), (Vec2{-200, 0}));

    Node& corner = panel.AddChild("corner");
    corner.rect.anchorMin = corner.rect.anchorMax = {1, 1};
    corner.rect.pivot = {1, 1};
    corner.rect.sizeDelta = {50, 40};
    corner.rect.anchoredPosition = {-10, -10};
    // Top-right corner of the panel is at (-200 + 190, 300).
    EXPECT_EQ(corner.WorldPosition(), (Vec2{-20, 290}));
    // Screen y runs downwards from the top: 400 - 20 = 380 and 300 - 290 = 10.
    EXPECT_EQ(corner.SceneToScreen(corner.WorldPosition()), (Vec2{380, 10}));

    corner.rect.scale = {2, 2};
    corner.rect.rotation = 90;
    // The corner opposite the pivot: scaled by 2 it is (-100, -80), and a quarter turn
    // anticlockwise maps (x, y) to (-y, x), giving (80, -100) from the pivot at (-20, 290).
    Vec2 farCorner = corner.WorldMatrix().Apply({-50, -40});
    EXPECT_NEAR(farCorner.x, -20 + 80, 1e-3);
    EXPECT_NEAR(farCorner.y, 290 - 100, 1e-3);

    // Re-parenting with keepWorld leaves the node where it was.
    Vec2 before = corner.WorldPosition();
    corner.SetParent(&canvas, true);
    EXPECT_NEAR(corner.WorldPosition().x, before.x, 1e-3);
    EXPECT_NEAR(corner.WorldPosition().y, before.y, 1e-3);
}

TEST_F(SceneTest, CanvasScaleFollowsTheWidthHeightMatch) {
    Screen::Resize(1000, 2000);
    Node& node = World::Get().CreateRoot("c");
    Canvas& canvas = node.Add<Canvas>();
    canvas.referenceResolution = {500, 500};
    canvas.match = 0;
    // Match 0 follows the width alone, 1000 / 500 = 2, and match 1 the height alone, 2000 / 500 =
    // 4.
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 2.0f);
    canvas.match = 1;
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 4.0f);
    canvas.match = 0.5f;
    // Halfway the two ratios are blended geometrically: sqrt(2 * 4) is about 2.83, where a plain
    // average would give 3.
    EXPECT_NEAR(canvas.ScaleFactor(), std::sqrt(8.0f), 1e-5);
    // Brings the node's size in line with the new match: 1000 / 2.83 is about 354 units wide.
    canvas.Refresh();
    EXPECT_NEAR(node.Size().x, 1000 / std::sqrt(8.0f), 1e-3);
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::Portrait);
}

TEST_F(SceneTest, SiblingOrderCanBeChanged) {
    Node& root = World::Get().CreateRoot("root");
    Node& a = root.AddChild("a");
    Node& b = root.AddChild("b");
    root.AddChild("c");
    // The order goes from a, b, c to b, c, a.
    a.SetAsLastSibling();
    EXPECT_EQ(root.children()[0]->name, "b");
    EXPECT_EQ(a.SiblingIndex(), 2);
    // An index past the end counts as the last place, which leaves c, a, b.
    b.SetSiblingIndex(5);
    EXPECT_EQ(root.children()[2]->name, "b");
    EXPECT_EQ(root.Find("a")->name, "a");
    // A slash steps down one level; a missing part gives null instead of an error.
    EXPECT_EQ(root.Find("a/missing"), nullptr);
}

TEST(ContentTest, MissingRecordRaisesTheFixedMessageAndPathsCannotClimbOut) {
    try {
        Content::LoadText("NoSuchRecord");
        // Reached only if LoadText returns, so a missing record cannot pass unnoticed.
        FAIL() << "expected an error";
    } catch (const GameError& error) {
        EXPECT_STREQ(error.what(), "Asset can't found");
    }
    // One path climbs with dots and the other is absolute; both must come back empty.
    EXPECT_FALSE(Content::Find("../CMakeLists.txt"));
    EXPECT_FALSE(Content::Find("/etc/passwd"));
}

} // namespace
} // namespace platform::testing

#include "platform/templates.h"

namespace platform::testing {
namespace {

TEST_F(SceneTest, TemplatesBuildAFreshSubtreeNamedLikeTheTemplate) {
    // The builder receives a root node that already exists and only fills it in.
    Templates::Register("Badge", [](Node& root) {
        root.rect.sizeDelta = {40, 40};
        root.AddChild("Count").Add<Text>().text = "3";
    });
    Node& parent = World::Get().CreateRoot("parent");
    Node* first = Templates::Instantiate("Badge", parent);
    Node* second = Templates::Instantiate("Badge", parent);
    // Checked first because both pointers are used below, and an unknown template gives null.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->name, "Badge");
    // Changing one copy must not reach the other, so each call has to run the builder on nodes of
    // its own.
    first->Find("Count")->text()->text = "9";
    EXPECT_EQ(second->Find("Count")->text()->text, "3");
    EXPECT_EQ(parent.children().size(), 2u);
    LogCapture log;
    EXPECT_EQ(Templates::Instantiate("Nothing", parent), nullptr);
    EXPECT_TRUE(log.Contains("No template named Nothing"));
}

} // namespace
} // namespace platform::testing
