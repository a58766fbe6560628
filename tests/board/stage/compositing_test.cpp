// The real table drawn frame by frame while cards fly (the deal, draws, a removed pair, the dance): a renderer
// that draws only what changed leaves exactly the pixels of one that draws every frame whole.

#include "board/dance/dance_scene.h"
#include "board/solitaire_stage_view_helper_class.h"
#include "board/stage_scene.h"
#include "engine/utils.h"
#include "platform/render.h"
#include "platform/world.h"
#include "session/stage_manager.h"
#include "storage/game_settings.h"
#include "tests/platform/core/fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace board {
namespace {

class StageCompositingTest : public platform::testing::WorldTest {
protected:
    static constexpr int kW = 480, kH = 320;

    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(platform::InitVideo(true));
        platform::Screen::Resize(kW, kH);
        storage::GameSettings::Reset();
        SolitaireEngine::Utility::Utils::SetGlobalSeed(20261224);
        RegisterStageScene();
        changed = platform::Renderer::CreateOffscreen(kW, kH, platform::Compositing::ChangedOnly);
        whole = platform::Renderer::CreateOffscreen(kW, kH, platform::Compositing::EveryFrame);
        ASSERT_TRUE(changed && whole);
    }
    void TearDown() override {
        WorldTest::TearDown();
        storage::GameSettings::Reset();
        SolitaireEngine::Utility::Utils::ClearGlobalSeed();
    }

    static SolitaireStageViewHelperClass* Board() { return SolitaireStageViewHelperClass::instance; }
    static session::StageManager* Stage() { return session::StageManager::instance; }
    static bool Dealt() { return Board() && Stage() && !Stage()->IsDealPending() && Board()->IsDealt(); }

    // Runs frames, drawing each with both renderers and comparing every `every`-th; counts the frames in
    // which the changed-only one drew less than the whole target.
    void RunAndCompare(const std::string& what, int frames, int every) {
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            changed->Render(clear);
            whole->Render(clear);
            if (changed->LastRedrawnPixels() < static_cast<long long>(kW) * kH) ++partialFrames;
            if (i % every != every - 1) continue;
            platform::Image a = changed->ReadPixels(), b = whole->ReadPixels();
            ASSERT_EQ(a.rgba.size(), b.rgba.size());
            size_t at = 0;
            while (at < a.rgba.size() && a.rgba[at] == b.rgba[at]) ++at;
            ASSERT_EQ(at, a.rgba.size()) << what << ", frame " << i << ": first difference at pixel " << (at / 4) % kW
                                         << "," << (at / 4) / kW;
        }
    }

    platform::Color clear = platform::Color::Rgb(0x0b3d2a);
    std::unique_ptr<platform::Renderer> changed, whole;
    int partialFrames = 0;
};

TEST_F(StageCompositingTest, DealDrawsPairAndDanceLookTheSameDrawnInPartOrWhole) {
    platform::World::Get().LoadScene("Stage");
    RunAndCompare("the deal", 120, 3);
    for (int i = 0; i < 600 && !Dealt(); ++i) Frames(1);
    ASSERT_TRUE(Dealt());
    for (int draw = 0; draw < 3; ++draw) {
        Board()->OnPressMoveCard();
        RunAndCompare("draw " + std::to_string(draw + 1), 30, 2);
    }
    // A pair (or a King) of the free cards, tapped: its cards fly off.
    std::vector<CardItem*> cards = Board()->CardsCanClickItems();
    if (CardItem* top = Board()->GetLastStockCardTo(); top && !top->isRoot() && top->isOppened) cards.push_back(top);
    bool tapped = false;
    for (CardItem* a : cards) {
        for (CardItem* b : cards)
            if (!tapped && (a->Rank() == 13 || (b != a && a->Rank() + b->Rank() == 13))) {
                Board()->clickByCard(a);
                if (a->Rank() != 13) Board()->clickByCard(b);
                tapped = true;
            }
    }
    if (tapped) RunAndCompare("a removed pair", 60, 2);
    BuildDance(*platform::World::Get().FindByName("StageCanvas"));
    ShowDance(nullptr);
    RunAndCompare("the dance", 150, 3);
    // Flights move a few cards over a resting table: most frames are drawn in part.
    EXPECT_GT(partialFrames, 100);
}

} // namespace
} // namespace board
