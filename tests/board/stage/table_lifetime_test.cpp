// The table cleared (a new game, a restart, the scene unloaded) while something on it is still under way: a tapped
// pair or King waiting to leave, an automatic pair sliding onto its partner, a hint playing, the dance.
// Nothing of the old table may be touched after it is gone; run these under the asan preset too.

#include "board/solitaire_stage_view_helper_class.h"

#include "board/dance/dance_initer.h"
#include "board/dance/dance_manager.h"
#include "board/dance/dance_scene.h"
#include "board/stage_scene.h"
#include "engine/utils.h"
#include "platform/log.h"
#include "platform/world.h"
#include "session/command_list_updater.h"
#include "session/stage_manager.h"
#include "storage/game_settings.h"
#include "tests/platform/core/fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace board {
namespace {

// Starts each test from a fully dealt table. The fixed seed makes the deal the same in every run,
// so a case that finds its pair or hint once finds it again. Error lines from the log are
// collected in errors, because a routine that outlives its table may show itself only there.
class TableLifetimeTest : public platform::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        platform::Screen::Resize(1280, 800);
        storage::GameSettings::Reset();
        SolitaireEngine::Utility::Utils::SetGlobalSeed(20261224);
        // The sink captures this fixture, so it must not outlive it; the earlier sink is kept and
        // put back in TearDown.
        previousSink_ = platform::Log::SetSink([this](platform::LogLevel level, std::string_view line) {
            if (level == platform::LogLevel::Error) errors.emplace_back(line);
        });
        RegisterStageScene();
        // A scene with nothing in it: loading it unloads the table and puts no new board in its
        // place.
        platform::World::RegisterScene("Empty", [](platform::World&) {});
        platform::World::Get().LoadScene("Stage");
        ASSERT_TRUE(SettleFor(600));
    }
    void TearDown() override {
        // The world goes first, while the sink and the seed are still in place, so that anything
        // logged during the unloading still has somewhere to go.
        WorldTest::TearDown();
        platform::Log::SetSink(std::move(previousSink_));
        storage::GameSettings::Reset();
        SolitaireEngine::Utility::Utils::ClearGlobalSeed();
    }

    static SolitaireStageViewHelperClass* Board() { return SolitaireStageViewHelperClass::instance; }
    static session::StageManager* Stage() { return session::StageManager::instance; }
    // The null checks come first because both instances are gone once the scene is unloaded. A
    // table counts as dealt only when no deal is waiting and the board itself has finished.
    static bool Dealt() { return Board() && Stage() && !Stage()->IsDealPending() && Board()->IsDealt(); }
    // Stops as soon as the table is at rest, and runs no frame at all if it already is. The frame
    // count is only an upper limit.
    bool SettleFor(int frames) {
        for (int i = 0; i < frames && !Dealt(); ++i) Frames(1);
        return Dealt();
    }

    // Cards a tap can reach: the free pyramid cards, then the tops of the stock and the waste.
    static std::vector<CardItem*> Reachable() {
        std::vector<CardItem*> cards = Board()->CardsCanClickItems();
        // An empty pile can give its root as the top, and a top card may be face down; neither can
        // be tapped as a card, so both are left out.
        for (CardItem* top : {Board()->GetLastStockCardFrom(), Board()->GetLastStockCardTo()})
            if (top && !top->isRoot() && top->isOppened) cards.push_back(top);
        return cards;
    }
    // Two reachable cards that add up to 13 (or a King alone, with `king`), drawing until there are some.
    std::optional<std::pair<CardItem*, CardItem*>> FindPair(bool king) {
        // The reachable cards are gathered again in each round, since a draw changes the tops of
        // the piles. After 30 draws without a match the search gives up and returns nothing.
        for (int draws = 0; draws < 30; ++draws) {
            std::vector<CardItem*> cards = Reachable();
            for (CardItem* a : cards) {
                // A King counts 13 alone, so the second half of the pair is null and callers must
                // not tap it. When a pair is wanted, Kings are passed over and two cards such as 5
                // and 8 are sought.
                if (king && a->Rank() == 13) return std::make_pair(a, nullptr);
                if (king || a->Rank() == 13) continue;
                for (CardItem* b : cards)
                    if (b != a && a->Rank() + b->Rank() == 13) return std::make_pair(a, b);
            }
            Board()->OnPressMoveCard();
            // Gives the drawn card time to land before the next look at the piles.
            Frames(40);
        }
        return std::nullopt;
    }

    std::vector<std::string> errors;

private:
    platform::Log::Sink previousSink_;
};

// For AutomaticPair the test taps only one card and the board brings it to its partner; for
// TappedPair it taps both.
enum class Underway { TappedPair, King, AutomaticPair, Hint, Dance };
enum class Clearing { NewGame, Restart, SceneUnload };

struct Case {
    const char* name;
    Underway underway;
    Clearing clearing;
    // The count also picks the stage reached: an automatic pair is still sliding after 3 frames
    // and is waiting to leave after 30.
    int framesBefore; // frames between the start and the clearing: the thing is still under way
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class TableClearedWhileUnderway : public TableLifetimeTest, public ::testing::WithParamInterface<Case> {};

// Starts one thing, lets it run for a few frames, clears the table in the middle of it and then
// checks what remains. The asserts before the clearing prove that the thing really is under way;
// without them a case could pass with nothing left to interrupt.
TEST_P(TableClearedWhileUnderway, NothingOfTheOldTableIsTouchedAndTheGameGoesOn) {
    const Case& c = GetParam();
    // Set in every case, not only for the automatic pair: with it on, the first tap of a tapped
    // pair would already start the removal, and the second tap would come too late.
    storage::GameSettings::Instance().isAutoTapMoveSet = c.underway == Underway::AutomaticPair;
    switch (c.underway) {
    case Underway::TappedPair:
    case Underway::King:
    case Underway::AutomaticPair: {
        auto pair = FindPair(c.underway == Underway::King);
        ASSERT_TRUE(pair) << "the seeded deal offers no " << c.name;
        Board()->clickByCard(pair->first);
        if (c.underway == Underway::TappedPair) Board()->clickByCard(pair->second);
        ASSERT_TRUE(Board()->IsRemovalPending()) << "the removal must be under way";
        break;
    }
    case Underway::Hint:
        ASSERT_TRUE(Stage()->HasHint());
        Stage()->OnHintsPressed();
        ASSERT_TRUE(ManagerUtils::CommandListUpdater::instanse->executor.HasNext()) << "the hint is under way";
        break;
    case Underway::Dance: {
        // The dance is built on the canvas of the live table, so clearing has to deal with both
        // together.
        DanceIniter& dance = BuildDance(*platform::World::Get().FindByName("StageCanvas"));
        ShowDance(nullptr);
        ASSERT_TRUE(dance.manager->isAnimate);
        break;
    }
    }
    Frames(c.framesBefore);
    // Forgets what was logged while dealing and starting, so the final check speaks only of the
    // clearing and what follows.
    errors.clear();

    if (c.clearing != Clearing::SceneUnload) {
        if (c.clearing == Clearing::NewGame) Stage()->OnNewGamePressed(false);
        else Stage()->OnRestartPressed();
        // 900 frames are 15 s, enough for the new deal and for leftovers of the old game to come
        // due meanwhile.
        ASSERT_TRUE(SettleFor(900)) << "the new deal is dealt and at rest";
        EXPECT_FALSE(Board()->IsRemovalPending());
        // One entry is the untouched state; an old card arriving late would make it two. The seven
        // free cards are the bottom row of a fresh pyramid.
        EXPECT_EQ(Board()->CardsChildRemoved().size(), 1u) << "nothing of the old game lands on the new one";
        EXPECT_EQ(Board()->CardsCanClickItems().size(), 7u);
        // Turns each free card into a reference and looks it up again, which works only if the new
        // board knows the card.
        for (CardItem* card : Board()->CardsCanClickItems())
            EXPECT_TRUE(Board()->LookUp(Board()->RefOf(card))) << c.name;
    } else {
        platform::World::Get().LoadScene("Empty");
        // Three seconds with no table, so that a routine still waiting would wake up and give
        // itself away in the log or in the count of running routines.
        Frames(180);
        EXPECT_EQ(Board(), nullptr);
        EXPECT_EQ(Stage(), nullptr);
        EXPECT_EQ(platform::RunningRoutines(), 0u) << "every routine ended with its owner";
    }
    EXPECT_TRUE(errors.empty()) << c.name << ": " << (errors.empty() ? "" : errors.front());
}

// Crosses the things under way with the ways of clearing, though not every combination is listed.
INSTANTIATE_TEST_SUITE_P(
    Table, TableClearedWhileUnderway,
    ::testing::Values(Case{"tapped pair, new game", Underway::TappedPair, Clearing::NewGame, 10},
                      Case{"tapped pair, scene unload", Underway::TappedPair, Clearing::SceneUnload, 10},
                      Case{"tapped pair, restart", Underway::TappedPair, Clearing::Restart, 10},
                      Case{"King, new game", Underway::King, Clearing::NewGame, 10},
                      Case{"King, scene unload", Underway::King, Clearing::SceneUnload, 10},
                      Case{"automatic pair sliding, new game", Underway::AutomaticPair, Clearing::NewGame, 3},
                      Case{"automatic pair sliding, scene unload", Underway::AutomaticPair, Clearing::SceneUnload, 3},
                      Case{"automatic pair waiting, new game", Underway::AutomaticPair, Clearing::NewGame, 30},
                      Case{"automatic pair sliding, restart", Underway::AutomaticPair, Clearing::Restart, 3},
                      Case{"automatic pair waiting, restart", Underway::AutomaticPair, Clearing::Restart, 30},
                      Case{"hint, restart", Underway::Hint, Clearing::Restart, 20},
                      Case{"hint, new game", Underway::Hint, Clearing::NewGame, 20},
                      Case{"hint, scene unload", Underway::Hint, Clearing::SceneUnload, 20},
                      Case{"dance, new game", Underway::Dance, Clearing::NewGame, 90},
                      Case{"dance, scene unload", Underway::Dance, Clearing::SceneUnload, 90}),
    [](const ::testing::TestParamInfo<Case>& info) {
        // Test names may hold only letters, digits and underscores, so "King, new game" becomes
        // Kingnewgame. Case names must therefore still differ once spaces and commas are gone.
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

} // namespace
} // namespace board
