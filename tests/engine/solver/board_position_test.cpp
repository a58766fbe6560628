#include "engine/solver/board_position.h"

#include <gtest/gtest.h>

#include "board/card_stock_runs.h"
#include "board/solitaire_stage_view_helper_class.h"
#include "board/stage_scene.h"
#include "engine/solver/board_layout.h"
#include "engine/solver/solve_function.h"
#include "engine/utils.h"
#include "platform/world.h"
#include "session/stage_manager.h"
#include "storage/game_settings.h"
#include "tests/engine/solver/replay.h"
#include "tests/platform/core/fixture.h"

namespace {

using namespace SolitaireEngine::Pyramid;
using board::CardItem;
using board::SolitaireStageViewHelperClass;

std::vector<Step> StepsOf(const std::vector<SolitaireEngine::Model::ContractCommand>& commands) {
    using State = SolitaireEngine::Model::ContractCommand::State;
    std::vector<Step> steps;
    for (const auto& command : commands) {
        if (command.action == State::ShiftDeckOnece) steps.push_back({StepKind::Draw});
        else if (command.action == State::ReverseDeck) steps.push_back({StepKind::Recycle});
        else if (command.action == State::Move)
            steps.push_back(
                {command.idFrom == command.idTo ? StepKind::King : StepKind::Pair, command.idFrom, command.idTo});
        else ADD_FAILURE() << "unexpected step record " << static_cast<int>(command.action);
    }
    return steps;
}

std::vector<int> Ids(const std::vector<LaidCard>& cards) {
    std::vector<int> ids;
    for (const LaidCard& card : cards) ids.push_back(card.id);
    return ids;
}

// Pile cards bottom first, without the root.
std::vector<int> PileIds(const std::vector<CardItem*>& pile) {
    std::vector<int> ids;
    for (CardItem* card : pile)
        if (!card->isRoot()) ids.push_back(card->Id());
    return ids;
}

// The real game scene, dealt, with the exact solver registered as the game's solver.
class BoardPositionTest : public platform::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        platform::Screen::Resize(1280, 800);
        storage::GameSettings::Reset();
        storage::GameSettings::Instance().stockRuns = 3;
        SolitaireEngine::Utility::Utils::SetGlobalSeed(20261224);
        UseExactSolverForSolvableDeals();
        board::RegisterStageScene();
        platform::World::Get().LoadScene("Stage");
        for (int i = 0; i < 600 && !Dealt(); ++i) Frames(1);
        ASSERT_TRUE(Dealt());
        view = SolitaireStageViewHelperClass::instance;
    }
    void TearDown() override {
        WorldTest::TearDown();
        SolitaireEngine::Solitaire::SetSolveFunction(nullptr);
        SolitaireEngine::Solitaire::SetPositionSolveFunction(nullptr);
        storage::GameSettings::Reset();
        SolitaireEngine::Utility::Utils::ClearGlobalSeed();
    }
    static bool Dealt() {
        auto* b = SolitaireStageViewHelperClass::instance;
        auto* s = session::StageManager::instance;
        return b && s && !s->IsDealPending() && b->IsDealt();
    }
    void Draw() {
        view->OnPressMoveCard();
        Frames(90);
    }
    SolitaireStageViewHelperClass* view = nullptr;
};

// After some draws the layout read off the board is the board: every slot where the board shows it (by its
// row and place), the stock top first, the waste bottom first, the recycles the badge counts. The solution
// the game gets for that position is the solver's answer for that layout, and it wins from there.
TEST_F(BoardPositionTest, MidGameLayoutIsTheBoardsAndItsSolutionWinsFromThere) {
    for (int draws = 0; draws < 5; ++draws) Draw();
    const std::optional<Layout> layout = LayoutFromBoard(*view);
    ASSERT_TRUE(layout.has_value());
    for (std::size_t i = 0; i < view->tableuStacks.size(); ++i) {
        const int slot = SlotIndex(view->slotPlaces[i][0], view->slotPlaces[i][1]);
        CardItem* card = view->tableuStacks[i]->childCard();
        ASSERT_EQ(((layout->emptySlots >> slot) & 1u) == 0, card != nullptr) << "slot " << slot;
        if (card) {
            EXPECT_EQ(layout->pyramid[slot].id, card->Id()) << "slot " << slot;
        }
    }
    std::vector<int> stockTopFirst = PileIds(view->CardsChildStockFrom());
    std::reverse(stockTopFirst.begin(), stockTopFirst.end());
    EXPECT_EQ(Ids(layout->stock), stockTopFirst);
    EXPECT_EQ(Ids(layout->waste), PileIds(view->CardsChildStockTo()));
    EXPECT_EQ(layout->waste.size(), 5u);
    ASSERT_NE(view->stockRunCard, nullptr);
    EXPECT_EQ(layout->recyclesLeft, view->stockRunCard->valueMove);
    EXPECT_EQ(layout->recyclesLeft, 2);

    const SolveOptions rows{.completion = Completion::Rows};
    const SolveResult direct = Solve(*layout, rows);
    // A winning deal is proven under one pass; with two recycles left, draws alone cannot spoil it (draw to
    // the end, recycle, and the deal is as dealt).
    ASSERT_EQ(direct.verdict, Verdict::Winnable);
    const auto solution = session::StageManager::instance->GetSolitaire()->GetCurrentSolution(true);
    EXPECT_EQ(!solution.empty(), direct.verdict == Verdict::Winnable);
    if (!solution.empty()) {
        EXPECT_EQ(cardelia_test::ReplayProblem(*layout, rows, StepsOf(solution)), "");
    }
}

// In clear-all mode the board's own rule stands: a line from the board then empties the stock and the waste.
TEST_F(BoardPositionTest, TheBoardsCompletionRuleDecidesWhatCountsAsAWin) {
    Draw();
    const std::optional<Layout> layout = LayoutFromBoard(*view);
    ASSERT_TRUE(layout.has_value());
    for (const bool clearAll : {false, true}) {
        storage::GameSettings::Instance().isClearAllMode = clearAll;
        const SolveOptions options{.completion = clearAll ? Completion::ClearAll : Completion::Rows};
        const PositionSolution solution = SolveBoardPosition(*view);
        EXPECT_EQ(solution.verdict, Solve(*layout, options).verdict) << clearAll;
        if (solution.verdict == Verdict::Winnable) {
            EXPECT_EQ(cardelia_test::ReplayProblem(*layout, options, StepsOf(solution.commands)), "") << clearAll;
        }
    }
}

} // namespace
