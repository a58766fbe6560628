#include "platform/scoped_instance.h"

#include "tests/platform/core/fixture.h"

#include <memory>
#include <optional>

namespace platform::testing {
namespace {

struct Thing {
    static inline Thing* instance = nullptr;
    ScopedInstance<Thing> view{instance, this};
};

TEST(ScopedInstanceTest, TheViewFollowsTheObjectsThatHoldIt) {
    // Each step makes or drops one of two objects; the view must name the newest living one, or none.
    enum class Step { MakeA, MakeB, DropA, DropB };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* expected; // "a", "b" or "none"
    };
    const std::vector<Case> cases = {
        {"made", {Step::MakeA}, "a"},
        {"made then dropped", {Step::MakeA, Step::DropA}, "none"},
        {"a newer one takes the view", {Step::MakeA, Step::MakeB}, "b"},
        {"the older one's end leaves the newer one", {Step::MakeA, Step::MakeB, Step::DropA}, "b"},
        {"the newer one's end clears it", {Step::MakeA, Step::MakeB, Step::DropB}, "none"},
        {"both gone", {Step::MakeA, Step::MakeB, Step::DropB, Step::DropA}, "none"},
    };
    for (const Case& c : cases) {
        std::optional<Thing> a, b;
        for (Step step : c.steps) {
            if (step == Step::MakeA) a.emplace();
            if (step == Step::MakeB) b.emplace();
            if (step == Step::DropA) a.reset();
            if (step == Step::DropB) b.reset();
        }
        const Thing* expected = std::string(c.expected) == "a" ? &*a : std::string(c.expected) == "b" ? &*b : nullptr;
        EXPECT_EQ(Thing::instance, expected) << c.name;
        a.reset();
        b.reset();
        EXPECT_EQ(Thing::instance, nullptr) << c.name << ": a view outlived its objects";
    }
}

TEST(ScopedInstanceTest, ReleaseClearsOnlyItsOwnObject) {
    Thing a;
    a.view.Release();
    EXPECT_EQ(Thing::instance, nullptr);
    EXPECT_FALSE(a.view.Holds());
    Thing b;
    a.view.Release();
    EXPECT_EQ(Thing::instance, &b) << "an older object's release must not clear the newer one's view";
    EXPECT_TRUE(b.view.Holds());
}

// A component that is its class's view and lets it go when destroyed, as the scene's components do.
struct Viewed : Behaviour {
    static inline Viewed* instance = nullptr;
    void OnDestroy() override { view.Release(); }
    ScopedInstance<Viewed> view{instance, this};
};

// Sees what the view shows while another component of the same node is being destroyed.
struct Witness : Behaviour {
    Viewed** seen = nullptr;
    void OnDestroy() override { *seen = Viewed::instance; }
};

class ScopedInstanceSceneTest : public WorldTest {};

TEST_F(ScopedInstanceSceneTest, AComponentsViewIsClearedWhenItsNodeIsDestroyed) {
    Node& root = World::Get().CreateRoot("root");
    Node& child = root.AddChild("child");
    Viewed& viewed = child.Add<Viewed>();
    EXPECT_EQ(Viewed::instance, &viewed);
    Viewed* seenByParent = &viewed;
    root.Add<Witness>().seen = &seenByParent;
    // Children go first: the parent's OnDestroy runs while the child is destroyed but not yet freed.
    DestroyImmediate(root);
    EXPECT_EQ(seenByParent, nullptr);
    EXPECT_EQ(Viewed::instance, nullptr);
}

TEST_F(ScopedInstanceSceneTest, AComponentsViewIsClearedWhenTheWorldIsReset) {
    World::Get().CreateRoot("root").Add<Viewed>();
    ASSERT_NE(Viewed::instance, nullptr);
    World::Reset();
    EXPECT_EQ(Viewed::instance, nullptr);
}

} // namespace
} // namespace platform::testing
