/*
 * Exercises the framework's helpers: plain functions for numbers, text, files and images, then
 * components that need a scene. Sound switches are checked through the preference store, which its
 * fixture empties before the test. The scene tests share one process-wide World and Screen, so
 * their fixture resets both before and after each test. Several components report what they did
 * only through the log, which is why a LogCapture is set up before they are added.
 */
#include "framework/util/components.h"
#include "framework/util/singleton_component.h"
#include "framework/util/sound_manager.h"
#include "framework/util/texture_scale.h"
#include "framework/util/utilities.h"

#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/screen_saver.h"
#include "platform/world.h"
#include "storage/player_prefs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace {

using framework::Utilities;

TEST(Utilities, SmallHelpers) {
    EXPECT_EQ(Utilities::GCD(12, 18), 6);
    EXPECT_EQ(Utilities::GCD(7, 5), 1);
    EXPECT_EQ(Utilities::GCD(1080, 1920), 120);
    EXPECT_EQ(Utilities::CharToLower('Q'), 'q');
    // '[' comes right after 'Z' in ASCII, so a range check one too wide would turn it into '{'.
    EXPECT_EQ(Utilities::CharToLower('['), '[');
    // The expected values fit cubic curves: 0.5 cubed is 0.125, and easing out mirrors it as 1 -
    // 0.125 = 0.875.
    EXPECT_FLOAT_EQ(Utilities::EaseIn(0.5f), 0.125f);
    EXPECT_FLOAT_EQ(Utilities::EaseOut(0.5f), 0.875f);
    EXPECT_EQ(Utilities::CalculateMD5Hash("abc"), "900150983cd24fb0d6963f7d28e17f72");
    auto doubled = Utilities::Map(std::vector<int>{1, 2, 3}, [](int v) { return v * 2; });
    EXPECT_EQ(doubled, (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(Utilities::Filter(doubled, [](int v) { return v > 2; }), (std::vector<int>{4, 6}));
    int a = 1, b = 2;
    Utilities::SwapValue(a, b);
    EXPECT_EQ(a * 10 + b, 21);
    // The angle is in degrees and turns counterclockwise, taking the x axis to the y axis. The
    // comparison allows a small error because the cosine of 90 degrees does not come out as
    // exactly 0 in floating point.
    platform::Vec2 turned = Utilities::Rotate({1, 0}, 90);
    EXPECT_NEAR(turned.x, 0, 1e-6);
    EXPECT_NEAR(turned.y, 1, 1e-6);
    // The bound tells milliseconds since 1970 from seconds, which are still near 1.7e9.
    EXPECT_GT(Utilities::SystemTimeInMilliseconds(), 1.6e12);
}

TEST(Utilities, CsvAndJsonText) {
    auto rows = Utilities::ParseCSVFile("a;b;c\n1;;\"q;r\"", ';');
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"a", "b", "c"}));
    // Quotes are ordinary characters, so the separator inside them still splits and the row has
    // four fields. The empty second field is kept, which holds later columns in place.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "", "\"q", "r\""})); // no quoting rules
    framework::ValueMap data{{"k", "v"}, {"n", 2}};
    EXPECT_EQ(Utilities::ConvertToJsonString(data, false), R"({"k":"v","n":2})");
    // With true, the quotes come out escaped, so the result can be placed inside another JSON
    // string.
    EXPECT_EQ(Utilities::ConvertToJsonString(data, true), R"({\"k\":\"v\",\"n\":2})");
}

TEST(Utilities, FindsFilesDepthFirst) {
    // The process id keeps test runs going on at the same time out of each other's folders, and
    // the removal clears what a stopped run with the same id may have left.
    auto root = std::filesystem::temp_directory_path() / ("cardelia-util-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "a" / "deep");
    std::filesystem::create_directories(root / "b");
    std::ofstream(root / "a" / "deep" / "target.txt") << "1";
    std::ofstream(root / "b" / "target.json") << "2";
    std::ofstream(root / "b" / "other.txt") << "3";
    // The name is matched without its extension, so b/target.json would fit too; the file under a
    // is found first.
    EXPECT_EQ(Utilities::FindFile("target", root), root / "a" / "deep" / "target.txt");
    EXPECT_EQ(Utilities::FindFile("missing", root), std::nullopt);
    EXPECT_EQ(Utilities::GetFilesRecursively(root, "*.txt"),
              (std::vector<std::filesystem::path>{root / "a" / "deep" / "target.txt", root / "b" / "other.txt"}));
    std::filesystem::remove_all(root);
}

TEST(TextureScale, PointAndBilinear) {
    platform::Image image(2, 1);
    image.At(0, 0)[0] = 0;
    image.At(1, 0)[0] = 200;
    for (int x = 0; x < 2; ++x) image.At(x, 0)[3] = 255;
    platform::Image point = image;
    ASSERT_TRUE(framework::TextureScale::Point(point, 4, 3));
    EXPECT_EQ(point.width, 4);
    EXPECT_EQ(point.height, 3);
    // Each target column takes the source column x * 2 / 4 rounded down: 0, 0, 1, 1.
    const int expectedPoint[] = {0, 0, 200, 200};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(point.At(x, y)[0], expectedPoint[x]) << x << "," << y;

    platform::Image smooth = image;
    ASSERT_TRUE(framework::TextureScale::Bilinear(smooth, 4, 2));
    // Step (2 - 1) / 4: samples at 0, 0.25, 0.5, 0.75 of the way from the first pixel to the second.
    const int expectedSmooth[] = {0, 50, 100, 150};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(smooth.At(x, y)[0], expectedSmooth[x]) << x;
            EXPECT_EQ(smooth.At(x, y)[3], 255);
        }
    // A zero width is refused before the image is touched, so it keeps its earlier size.
    EXPECT_FALSE(framework::TextureScale::Bilinear(smooth, 0, 5));
    EXPECT_EQ(smooth.width, 4);

    // A big image is cut into bands over the threads; every row must be filled.
    platform::Image big = Utilities::CreateTexture(37, 23, platform::Color{1, 0, 0, 1});
    ASSERT_TRUE(framework::TextureScale::Bilinear(big, 101, 97));
    // Column 100 is the last one. With a step of (37 - 1) / 101 it samples near 35.6, so blending
    // uses source columns 35 and 36, the last pair in the image.
    for (int y = 0; y < 97; ++y) ASSERT_EQ(big.At(100, y)[0], 255) << y;
}

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Prefs::Open({});
        // Left-over switches would hide the defaults that the test expects.
        platform::Prefs::DeleteAll();
        Quorvel::PlayerPrefs::Open({.folder = std::filesystem::temp_directory_path() / "cardelia-no-such-folder",
                                    .build = Quorvel::PlayerPrefs::BuildKind::Debug,
                                    .deviceIdentifier = "x"});
    }
};

TEST_F(SoundManagerTest, SwitchesLiveInTheStoreAndDefaultOn) {
    using framework::SoundManager;
    EXPECT_TRUE(SoundManager::GetSoundON());
    EXPECT_TRUE(SoundManager::getMusicON());
    // Nothing has set the switch yet: asking for it is enough to leave the default in the store.
    EXPECT_TRUE(Quorvel::PlayerPrefs::HasKey("soundsON"));
    SoundManager::SetSoundON(false);
    EXPECT_EQ(SoundManager::AdjustVolume(0.7f), 0.0f);
    platform::AudioSource source;
    source.SetVolume(0.5f);
    // The source is driven by the switch alone: off gives 0, and the music call then gives full
    // volume, not the earlier 0.5, because the music switch is separate and still on.
    SoundManager::AdjustSound(source);
    EXPECT_EQ(source.Volume(), 0.0f);
    SoundManager::AdjustMusic(source);
    EXPECT_EQ(source.Volume(), 1.0f);
    SoundManager::SetSoundON(true);
    EXPECT_EQ(SoundManager::AdjustVolume(0.7f), 0.7f);
    EXPECT_EQ(Quorvel::PlayerPrefs::ValueText(Quorvel::PlayerPrefs::Entries().at("soundsON")), "True");
}

// Passing its own type to the base gives this component an instance record of its own. The
// expected log messages contain the type's full name, so renaming or moving it changes them.
struct Manager : framework::SingletonComponent<Manager> {};

class SceneComponentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::World::Reset();
        // A 1000 by 2000 screen makes the safe area fractions easy to work out by hand.
        platform::Screen::Resize(1000, 2000);
    }
    void TearDown() override {
        platform::World::Reset();
        platform::Screen::Resize(1280, 800);
    }
};

TEST_F(SceneComponentsTest, SingletonRecordsTheFirstAndRefusesTheSecond) {
    platform::LogCapture log;
    EXPECT_EQ(Manager::Instance(), nullptr);
    EXPECT_TRUE(log.Contains(
        "[SingletonComponent] Returning null instance for component of type (anonymous namespace)::Manager."));
    auto& root = platform::World::Get().CreateRoot("managers");
    Manager& first = root.Add<Manager>();
    EXPECT_EQ(Manager::Instance(), &first);
    // The second component is still created and returned; it is only refused as the instance, and
    // asking again through SetInstance gives false.
    Manager& second = root.AddChild("more").Add<Manager>();
    EXPECT_TRUE(log.Contains("[SingletonComponent] Instance already set for type (anonymous namespace)::Manager"));
    EXPECT_FALSE(second.SetInstance());
    // Destroying the root takes both managers with it and clears the recorded instance. The
    // references first and second must not be used after this.
    platform::DestroyImmediate(root);
    EXPECT_FALSE(Manager::Exists());
}

TEST_F(SceneComponentsTest, SafeAreaFitsItsPanelOnce) {
    platform::Screen::SetSafeArea({0, 100, 1000, 1800});
    platform::LogCapture log;
    auto& panel = platform::World::Get().CreateRoot("Panel");
    // Starts away from zero so that the reset of sizeDelta shows.
    panel.rect.sizeDelta = {50, 50};
    auto& area = panel.Add<framework::SafeArea>();
    // Adding the component already applies the area, without a Refresh. The anchors are fractions
    // of the screen: 100 / 2000 = 0.05 at the bottom and (100 + 1800) / 2000 = 0.95 at the top.
    EXPECT_EQ(panel.rect.anchorMin, (platform::Vec2{0, 0.05f}));
    EXPECT_EQ(panel.rect.anchorMax, (platform::Vec2{1, 0.95f}));
    EXPECT_EQ(panel.rect.sizeDelta, (platform::Vec2{0, 0}));
    EXPECT_TRUE(
        log.Contains("New safe area applied to Panel: x=0, y=100, w=1000, h=1800 on full extents w=1000, h=2000"));

    auto& bottom = platform::World::Get().CreateRoot("Bottom");
    auto& fitter = bottom.Add<framework::SafeArea>();
    // Set after Add has already fitted the panel, so the flag has no effect until an area is
    // applied again.
    fitter.isBottomPanel = true;
    fitter.Refresh();
    EXPECT_EQ(bottom.rect.anchorMin.y, 0.05f); // unchanged: the area is the one already applied
    // Forgetting the last area makes the next Refresh see a change and apply it with the flag on.
    fitter.LastSafeArea = {};
    fitter.Refresh();
    EXPECT_EQ(bottom.rect.anchorMin.y, 0.0f); // a bottom panel reaches down to the screen edge
    fitter.Sim = framework::SimDevice::iPhoneX;
    // The simulated device supplies a different area, so this Refresh applies without clearing
    // LastSafeArea. The top anchor is the area's bottom plus its height, about 0.9458, while the
    // bottom one stays at the screen edge.
    fitter.Refresh();
    EXPECT_EQ(bottom.rect.anchorMin.y, 0.0f);
    EXPECT_NEAR(bottom.rect.anchorMax.y, 0.041871920f + 0.90394092f, 1e-5);
    EXPECT_NE(area.LastSafeArea, fitter.LastSafeArea);
}

TEST_F(SceneComponentsTest, KeptObjectsAndTheAwakeScreen) {
    auto& root = platform::World::Get().CreateRoot("Keep");
    // The component sits on the child, yet the root is what must survive: keeping an object keeps
    // the tree it belongs to.
    root.AddChild("child").Add<framework::DontDestroyOnLoad>();
    platform::World::Get().RunStarts();
    // The scene builds nothing, so a Keep found after loading can only be the earlier object.
    platform::World::RegisterScene("Empty", [](platform::World&) {});
    platform::World::Get().LoadScene("Empty");
    EXPECT_NE(platform::World::Get().FindByName("Keep"), nullptr);

    root.Add<framework::PreventDeviceFromSleep>();
    EXPECT_EQ(platform::GetScreenSleepTimeout(), platform::ScreenSleep::NeverSleep);
    // The sleep setting is global and is not covered by TearDown, so it is put back here.
    platform::SetScreenSleepTimeout(platform::ScreenSleep::SystemSetting);
}

TEST_F(SceneComponentsTest, NodeHelpers) {
    auto& root = platform::World::Get().CreateRoot("canvas");
    auto& canvas = root.Add<platform::Canvas>();
    auto& child = root.AddChild("a");
    root.AddChild("b");
    auto& image = child.Add<platform::Image2D>();
    Utilities::SetAlpha(child, 0.25f);
    EXPECT_EQ(image.color.a, 0.25f);
    // The child has no canvas of its own; the search climbs to its parent.
    EXPECT_EQ(Utilities::GetCanvas(child), &canvas);
    child.rect.anchoredPosition = {10, 20};
    platform::Vec2 local = Utilities::SwitchToRectTransform(child, root);
    EXPECT_NEAR(local.x, 10, 1e-3);
    EXPECT_NEAR(local.y, 20, 1e-3);
    Utilities::DestroyAllChildren(root);
    // Destruction is deferred, so the queue is flushed before the children are checked.
    platform::World::Get().FlushDestroyed();
    EXPECT_TRUE(root.children().empty());
}

} // namespace
