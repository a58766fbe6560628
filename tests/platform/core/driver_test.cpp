/*
 * Runs short text scripts through RunScript on a headless 800x600 loop and checks the exit code,
 * the output, the error text and the simulated clock. Commands, state members and press targets
 * sit in static registries, so a test that adds one has it removed again. A script stops with 2 at
 * its first error, while `try` turns a refused command into an output line and goes on.
 */
#include "tests/platform/core/fixture.h"

#include "platform/input.h"
#include "platform/log.h"
#include "platform/script.h"

#include <gmock/gmock.h>

#include <sstream>

namespace platform::testing {
namespace {

class DriverTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        LoopOptions options;
        options.headless = true;
        options.width = 800;
        options.height = 600;
        // Open returns an error when it fails, so an empty result means success.
        ASSERT_FALSE(loop.Open(options).has_value());
    }
    void TearDown() override {
        // Several tests register an "echo" that refers to their own local variables, so it must
        // not outlive them.
        ScriptCommands::Unregister("echo");
        WorldTest::TearDown();
    }
    int Run(const std::string& script) {
        // Both streams are emptied first, so the checks after a run see that script's text alone.
        out.str("");
        err.str("");
        std::istringstream in(script);
        return RunScript(loop, in, out, err);
    }
    Loop loop;
    std::ostringstream out, err;
};

TEST_F(DriverTest, GenericCommandsAdvanceTheSimulatedClock) {
    // 0.5 seconds are 30 frames, and 3 more make 33. The comment, the blank line and the carriage
    // return must neither fail nor take time.
    EXPECT_EQ(Run("# a comment\n\nwait 0.5\nframes 3\r\n"), 0);
    EXPECT_EQ(Time::frameCount, 33u);
    EXPECT_NEAR(Time::time, 33.0 / 60.0, 1e-4);
    EXPECT_EQ(err.str(), "");
}

TEST_F(DriverTest, ErrorsNameTheLineAndExitTwo) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"wait 1\nfly away\n", "script line 2: unknown command: fly\n"},
        {"wait soon\n", "script line 1: bad seconds: soon\n"},
        {"wait -1\n", "script line 1: bad seconds: -1\n"},
        {"frames 2.5\n", "script line 1: bad frame count: 2.5\n"},
        {"tapxy 10\n", "script line 1: tapxy takes 2 arguments\n"},
        {"key\n", "script line 1: key takes 1 argument\n"},
        {"\n\necho \"open\n", "script line 3: unterminated string\n"},
    };
    ScriptCommands::Register("echo", [](ScriptContext&, const std::vector<std::string>&) {});
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.script), 2) << c.script;
        EXPECT_EQ(err.str(), c.message) << c.script;
    }
}

TEST_F(DriverTest, RegisteredCommandsGetTheirWordsAndQuitEndsTheScript) {
    std::vector<std::string> seen;
    ScriptCommands::Register("echo", [&](ScriptContext& context, const std::vector<std::string>& args) {
        seen = args;
        context.PrintLine("{\"echo\":" + std::to_string(args.size()) + "}");
        // A ScriptError thrown by a command is reported with its line and ends the script with 2,
        // just like the driver's own errors.
        if (args.size() == 1 && args[0] == "fail") throw ScriptError("echo refuses");
    });
    EXPECT_EQ(Run("echo plain \"two words\" \"tab\\tand \\u00e9\"\nquit\necho never\n"), 0);
    // Still the words of the first echo, so the one after `quit` did not run. Quotes keep the
    // space inside a word, and the escapes are decoded before the command sees them.
    EXPECT_THAT(seen, ::testing::ElementsAre("plain", "two words", "tab\tand \u00e9"));
    EXPECT_EQ(out.str(), "{\"echo\":3}\n");
    EXPECT_EQ(Run("echo fail\n"), 2);
    EXPECT_EQ(err.str(), "script line 1: echo refuses\n");
}

TEST_F(DriverTest, TapxyGoesThroughTheRealInputPath) {
    struct Counter : Behaviour, PointerHandler {
        int clicks = 0;
        void OnPointerClick(Vec2) override { ++clicks; }
    };
    Node& canvas = MakeCanvas();
    Node& button = canvas.AddChild("button");
    button.rect.sizeDelta = {100, 100};
    button.Add<Image2D>();
    Counter& counter = button.Add<Counter>();
    // The button is centred on the screen and covers 350 to 450 across and 250 to 350 down. The
    // first and last taps hit it, the last just inside the corner, and 10,10 misses.
    EXPECT_EQ(Run("tapxy 400 300\ntapxy 10 10\ntapxy 449 349\n"), 0);
    EXPECT_EQ(counter.clicks, 2);
}

TEST_F(DriverTest, TryTurnsARefusalIntoALineAndGoesOn) {
    int runs = 0;
    ScriptCommands::Register("echo", [&runs](ScriptContext& context, const std::vector<std::string>& args) {
        // Counted before the refusal, so the failing call is included: two under `try` and one
        // plain make 3.
        ++runs;
        if (!args.empty() && args[0] == "fail") throw ScriptError("echo refuses");
        context.PrintLine("echoed");
    });
    EXPECT_EQ(Run("try echo fail\ntry echo\ntry tapxy 1\ntry fly\ntry frames 2\necho\n"), 0);
    EXPECT_EQ(out.str(), "refused: echo refuses\nechoed\nrefused: tapxy takes 2 arguments\n"
                         "refused: unknown command: fly\nechoed\n");
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(Time::frameCount, 2u);
    EXPECT_EQ(err.str(), "");
    // try itself still wants a command, and quits like the command it runs.
    EXPECT_EQ(Run("try\n"), 2);
    EXPECT_EQ(err.str(), "script line 1: try takes a command\n");
    EXPECT_EQ(Run("try try echo\n"), 2);
    EXPECT_EQ(err.str(), "script line 1: try takes a command other than try\n");
    // Quitting under `try` still ends the whole script, so the echo after it prints nothing.
    EXPECT_EQ(Run("try quit\necho\n"), 0);
    EXPECT_EQ(out.str(), "");
}

// Positions are offsets from the screen's centre, and the reported x and y are screen pixels: -200
// becomes 400 - 200 = 200.
TEST_F(DriverTest, ControlsListsWhatATapReachesWithItsCentre) {
    struct Counter : Behaviour, PointerHandler {};
    Node& canvas = MakeCanvas();
    auto button = [&canvas](const std::string& name, Vec2 at, Vec2 size) -> Node& {
        Node& node = canvas.AddChild(name);
        node.rect.anchoredPosition = at;
        node.rect.sizeDelta = size;
        node.Add<Image2D>();
        node.Add<Counter>();
        return node;
    };
    Node& ok = button("ok", {-200, 0}, {100, 60});
    Node& label = ok.AddChild("label");
    label.Add<Text>().text = "Ok";
    button("under", {100, 0}, {100, 100});
    // The two share a centre, so a tap there reaches this one and "under" is left out of the list.
    button("cover", {100, 0}, {120, 120}); // drawn later, over "under"
    button("away", {1000, 0}, {100, 100}); // off the 800x600 screen
    Node& hidden = button("hidden", {0, 200}, {50, 50});
    hidden.SetActive(false);
    Node& plain = canvas.AddChild("plain"); // drawn, but no handler takes its presses
    plain.rect.sizeDelta = {40, 40};
    plain.Add<Image2D>();
    EXPECT_EQ(Run("controls\n"), 0);
    const std::string prefix = "controls ";
    ASSERT_EQ(out.str().rfind(prefix, 0), 0u) << out.str();
    // Parsed and written again, so the comparison does not depend on the spacing of the output.
    auto list = ParseJson(out.str().substr(prefix.size()));
    ASSERT_TRUE(list.has_value()) << out.str();
    // The caption is the text of the button's child; "cover" has no text and so no caption member.
    EXPECT_EQ(WriteJson(*list), "[{\"name\":\"ok\",\"x\":200,\"y\":300,\"caption\":\"Ok\"},"
                                "{\"name\":\"cover\",\"x\":500,\"y\":300}]");
}

TEST_F(DriverTest, LogPrintsEveryLevelSinceItsLastUse) {
    ScriptCommands::Register("echo", [](ScriptContext&, const std::vector<std::string>& args) {
        Log::Info(args.at(0));
        Log::Warning("second");
    });
    // The second `log` follows the first directly and prints nothing, which shows that printing
    // uses the lines up.
    EXPECT_EQ(Run("echo first\nlog\nlog\necho again\nlog\n"), 0);
    EXPECT_EQ(out.str(), "[info] first\n[warning] second\n[info] again\n[warning] second\n");
    // Recording belongs to Log and not to this loop, so it is switched off by hand.
    Log::SetRecording(false);
}

TEST_F(DriverTest, StateMembersAndPressTargetsAnswerUntilRemoved) {
    ScriptState::Add("b", [] { return Json(2); });
    ScriptState::Add("a", [] { return Json("one"); });
    ScriptState::Add("b", [] { return Json(3); }); // replaces, keeps its place
    // Members come in the order they were added, not by name.
    EXPECT_EQ(WriteJson(ScriptState::Collect()), "{\"b\":3,\"a\":\"one\"}");
    ScriptState::Remove("a");
    ScriptState::Remove("b");
    EXPECT_EQ(WriteJson(ScriptState::Collect()), "{}");

    Node& canvas = MakeCanvas();
    Node& knob = canvas.AddChild("knob");
    // A target that answers null passes the question on, so "second" is still asked about the
    // knob.
    ScriptPressTargets::Add("first", [](const std::string&) -> Node* { return nullptr; });
    ScriptPressTargets::Add("second", [&knob](const std::string& name) { return name == "knob" ? &knob : nullptr; });
    EXPECT_EQ(ScriptPressTargets::Resolve("knob"), &knob);
    EXPECT_EQ(ScriptPressTargets::Resolve("other"), nullptr);
    // The lambda refers to the local `knob`, so it has to leave the static list before the test
    // ends.
    ScriptPressTargets::Remove("second");
    EXPECT_EQ(ScriptPressTargets::Resolve("knob"), nullptr);
    ScriptPressTargets::Remove("first");
}

} // namespace
} // namespace platform::testing
