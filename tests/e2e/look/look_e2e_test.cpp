// Screenshots of the game run headless: the cards' shadows on the table.
#include "platform/image.h"
#include "platform/json.h"
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::Json;

struct Folder : testsupport::TempFolder {
    Folder() : TempFolder("cardelia-look-e2e") {}
};

// Runs a short script at a window size; gives the last state line and the screenshot taken at its end.
std::pair<Json, std::optional<platform::Image>> Shot(const Folder& folder, const std::string& size) {
    fs::path png = folder.path() / "shot.png";
    auto run = testsupport::RunHeadless(LOOK_STAGE_DRIVER, folder.path(), "wait 3\nstate\n",
                                        "--seed 7 --ads fill=0 --size " + size + " --screenshot " + png.string());
    Json state = run.states.empty() ? Json() : run.states.back();
    return {state, platform::LoadPng(png)};
}

int Brightness(const platform::Image& image, int x, int y) {
    const uint8_t* p = image.At(x, y);
    return (p[0] + p[1] + p[2]) / 3;
}

class ShadowTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ShadowTest, ThePileCastsOneSoftShadowBelowItOnTheTable) {
    Folder folder;
    auto [state, image] = Shot(folder, GetParam());
    ASSERT_TRUE(image);
    ASSERT_TRUE(state.contains("layout"));
    auto stock = state["layout"]["stock"];
    int x = stock[0].get<int>() + stock[2].get<int>() / 2, bottom = stock[1].get<int>() + stock[3].get<int>();
    int w = stock[2].get<int>();
    int table = Brightness(*image, x, bottom + w / 2);
    int justBelow = Brightness(*image, x, bottom + std::max(2, w / 40));
    // Darker than the table: a shadow; not near black: the twenty-odd stacked cards do not add theirs up.
    EXPECT_LT(justBelow, table - 8) << GetParam();
    EXPECT_GT(justBelow, table / 3) << GetParam();
    // Gone a little further out.
    EXPECT_LT(std::abs(Brightness(*image, x, bottom + w / 4) - table), 12) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShadowTest, ::testing::Values("1280x800", "1080x1920", "3840x2160"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == 'x') c = '_';
                             return "At" + name;
                         });

TEST(Badge, NoFrameOfTheFirstSecondShowsABlankSquareWhereTheRecycleBadgeGoes) {
    Folder folder;
    std::string script;
    for (int frame = 2; frame <= 60; frame += 2)
        script += "frames 2\nscreenshot " + (folder.path() / ("f" + std::to_string(frame) + ".png")).string() + "\n";
    script += "state\n"; // where the stock lies once the board is laid out
    auto run = testsupport::RunHeadless(LOOK_STAGE_DRIVER, folder.path(), script, "--seed 7 --ads fill=0");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_FALSE(run.states.empty());
    Json state = run.states.front();
    ASSERT_TRUE(state.contains("layout"));
    auto stock = state["layout"]["stock"];
    // The badge sits on the stock's top right corner.
    int cx = stock[0].get<int>() + stock[2].get<int>() - 8, cy = stock[1].get<int>() + 8;
    int shots = 0;
    for (int frame = 2; frame <= 60; frame += 2) {
        auto image = platform::LoadPng(folder.path() / ("f" + std::to_string(frame) + ".png"));
        if (!image) continue;
        ++shots;
        int white = 0, all = 0;
        for (int y = cy - 12; y <= cy + 12; ++y)
            for (int x = cx - 12; x <= cx + 12; ++x) {
                const uint8_t* p = image->At(x, y);
                white += p[0] >= 250 && p[1] >= 250 && p[2] >= 250;
                ++all;
            }
        EXPECT_LT(white * 10, all * 3) << "frame " << frame;
    }
    EXPECT_EQ(shots, 30);
}

} // namespace
