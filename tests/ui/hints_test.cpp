/*
 * Checks how hints are chosen and how they are played. The selection tests hand SelectHints two
 * callables, one standing for the engine's search and one for the state of the board, and compare
 * the commands that come back. The playback tests install a fake board and a fake tap catcher in
 * the static instance pointers, start PlayHints, and then run frames so that the command runner
 * can carry the hints out. What the fakes recorded is the evidence in both the finished and the
 * interrupted case.
 */
#include "session/hints.h"

#include "platform/scoped_instance.h"
#include "session/command_list_updater.h"
#include "session/i_stage_board.h"
#include "tests/platform/core/fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace session {
namespace {

using SolitaireEngine::Model::ContractCommand;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Reduces commands to their two ids, so that the matchers can compare them and print them on
// failure.
std::vector<std::pair<int, int>> Pairs(const std::vector<ContractCommand>& hints) {
    std::vector<std::pair<int, int>> pairs;
    for (const ContractCommand& h : hints) pairs.emplace_back(h.idFrom, h.idTo);
    return pairs;
}

TEST(HintSelectionTest, TheEngineIsAskedAgainAndItsSecondAnswerKept) {
    int asked = 0;
    auto engine = [&] {
        ++asked;
        // The answer carries the number of the call, so the pair (2, 2) can only come from the
        // second search.
        return std::vector<ContractCommand>{ContractCommand(ContractCommand::State::Nothing, asked, asked)};
    };
    bool boardRead = false;
    // The board is passed as a callable and not as a value; the flag shows whether it was read at
    // all.
    auto hints = SelectHints(engine, [&] {
        boardRead = true;
        return HintBoardState{};
    });
    EXPECT_EQ(asked, 2);
    EXPECT_THAT(Pairs(hints), ElementsAre(std::make_pair(2, 2)));
    EXPECT_FALSE(boardRead) << "the fallback is only for an empty search";
}

struct FallbackCase {
    const char* what;
    HintBoardState board;
    bool stockHint;
};

TEST(HintSelectionTest, TheStockFallback) {
    // A free 6 (partner 7) and a free Queen (partner Ace).
    std::vector<HintCard> free = {{6, 6}, {25, 12}};
    // Each board lists the free cards, the stock, the waste, and whether recycling is used up; a
    // card is an id and a rank, and the last card of a pile is its top. In the final case the 6
    // finds its 7 buried in the stock first, which ends the search with no hint although the
    // Queen's Ace lies on top of the waste.
    const FallbackCase cases[] = {
        {"no free card", {{}, {{7, 7}}, {}, false}, false},
        {"no partner anywhere", {free, {{2, 2}}, {{3, 3}}, false}, false},
        {"partner on top of the stock", {free, {{2, 2}, {20, 7}}, {}, false}, true},
        {"partner on top of the waste", {free, {}, {{2, 2}, {40, 1}}, true}, true},
        {"partner buried in the waste, recycling left", {free, {}, {{40, 1}, {2, 2}}, false}, true},
        {"partner buried, no recycle left and the stock empty", {free, {}, {{40, 1}, {2, 2}}, true}, false},
        {"the first match decides: buried in the stock", {free, {{20, 7}, {2, 2}}, {{40, 1}}, true}, false},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto hints = SelectHints([] { return std::vector<ContractCommand>{}; }, [&] { return c.board; });
        // The pair (-1, -1) names no card and stands for the hint to use the stock.
        if (c.stockHint) EXPECT_THAT(Pairs(hints), ElementsAre(std::make_pair(-1, -1)));
        else EXPECT_THAT(hints, IsEmpty());
    }
}

// --- playing a hint ---

class FakeView : public ManagerUtils::IViewBaseCommands {
public:
    // MoveCard alone writes here; the other overrides do nothing, so a test can compare the whole
    // list.
    std::vector<std::string> calls;
    void Init(int, int, const std::array<int, 4>&, const std::array<int, 28>&,
              const std::vector<SolitaireEngine::Model::Card>&, const ManagerUtils::DealContract&) override {}
    void Restart(const std::vector<int>&, std::function<void()>) override {}
    // A flag adds its word only when set, so "MoveCard 5 8 hint" also proves that the animation
    // flag was false.
    void MoveCard(int id, int destination, bool animation, bool back) override {
        calls.push_back("MoveCard " + std::to_string(id) + " " + std::to_string(destination) +
                        (animation ? " anim" : "") + (back ? " hint" : ""));
    }
    void TurnCard(int) override {}
    void ShakeCard(int) override {}
    void BlinkCard(int) override {}
    void UnblinkAll() override {}
    int ShiftDeck(bool) override { return 0; }
    void TurnDeck(bool) override {}
};

class FakeBoard : public IStageBoard {
public:
    FakeView view;
    // Counts calls of ClearAllMoves, which PlayHints makes at the start and again on a tap.
    int landed = 0;
    // Starts at a value other than Hint, so that the change made by PlayHints is visible.
    Speed speed = Speed::Move;
    ManagerUtils::IViewBaseCommands* View() override { return &view; }
    SolitaireEngine::IDebugGame* DebugView() override { return nullptr; }
    void RemoveCards() override {}
    void ResetView() override {}
    bool IsMoving() const override { return false; }
    void ClearAllMoves() override { ++landed; }
    void SetMovingSpeed(Speed s) override { speed = s; }
    void SetDeckImage(bool) override {}
    bool CheckStockCounts() const override { return false; }
    bool IsBusy() const override { return false; }
    void PressDraw() override {}
};

class FakeCatcher : public IHintTapCatcher {
public:
    bool shown = false;
    // Kept after the catcher is hidden, because HideTapCatcher resets only the shown flag.
    std::function<void()> onTap;
    void ShowTapCatcher(std::function<void()> tap) override {
        shown = true;
        onTap = std::move(tap);
    }
    void HideTapCatcher() override { shown = false; }
};

class PlayHintsTest : public platform::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The runner must be in the world before PlayHints is called, since frames of that world
        // play the commands.
        runner = &platform::World::Get().CreateRoot("Runner").Add<ManagerUtils::CommandListUpdater>();
    }
    FakeBoard board;
    FakeCatcher catcher;
    // Both bindings are declared after the fakes they point to, so they are destroyed before them.
    platform::ScopedInstance<IStageBoard> boardView{IStageBoard::instance, &board};
    platform::ScopedInstance<IHintTapCatcher> catcherView{IHintTapCatcher::instance, &catcher};
    ManagerUtils::CommandListUpdater* runner = nullptr;
};

TEST_F(PlayHintsTest, AHintShakesWithoutMovingAndTheCatcherGoesWhenItEnds) {
    PlayHints({ContractCommand(ContractCommand::State::Nothing, 5, 8)});
    EXPECT_EQ(board.landed, 1);
    EXPECT_EQ(board.speed, Speed::Hint);
    // No frame has run yet: the catcher is up from the moment the hint is started.
    EXPECT_TRUE(catcher.shown);
    Frames(5);
    EXPECT_THAT(board.view.calls, ElementsAre("MoveCard 5 8 hint"));
    EXPECT_FALSE(catcher.shown);
}

TEST_F(PlayHintsTest, ATapStopsTheHintAndLandsTheCards) {
    PlayHints({ContractCommand(ContractCommand::State::Nothing, 5, 8),
               ContractCommand(ContractCommand::State::Nothing, 9, 9)});
    ASSERT_TRUE(catcher.onTap);
    // The tap comes before the first frame, while both hints are still waiting.
    catcher.onTap();
    EXPECT_FALSE(catcher.shown);
    // One landing belongs to the start of the hints and the second to the tap.
    EXPECT_EQ(board.landed, 2);
    // Gives the runner the same five frames that finish a hint in the test above, so an empty list
    // means that the queue was dropped.
    Frames(5);
    EXPECT_THAT(board.view.calls, IsEmpty()) << "nothing is played after the tap";
}

} // namespace
} // namespace session
