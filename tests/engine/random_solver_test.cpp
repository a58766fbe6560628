#include "engine/random_solver.h"

#include "tests/engine/fake_board.h"

#include <gmock/gmock.h>

namespace {

using SolitaireEngine::Data;
using SolitaireEngine::Solver;
using SolitaireEngine::Model::Card;
using SolitaireEngine::Model::Conteiner;
using SolitaireEngine::Model::ContractCommand;
using State = ContractCommand::State;

// A position built container by container: deck cards, then face-down cards spread over the tableau.
Data Position(int deckCards, int closedTableauCards, bool deckOpened = false) {
    Data::HolderArray holder;
    for (int c = 0; c < Data::CONTAINER_COUNT; ++c) holder[c].id = -100 - c; // the reserved pile ids
    int id = 1;
    for (int i = 0; i < deckCards; ++i, ++id)
        holder[Data::DECK_INDEX].element.push_back(Card(id, (id - 1) % 13 + 1, (id - 1) / 13, deckOpened));
    for (int i = 0; i < closedTableauCards; ++i, ++id) {
        int container = Data::COMMUNITY_MIN_INDEX + i % Data::COMMUNITY_SLOTS_COUNT;
        holder[container].element.push_back(Card(id, (id - 1) % 13 + 1, (id - 1) / 13, false));
    }
    return Data(holder);
}

std::vector<int> Ids(const Data& data, int container) {
    std::vector<int> ids;
    for (const Card& card : data.Holder()[container].element) ids.push_back(card.id);
    return ids;
}

TEST(RandomSolver, AnEmptyTableauAndDeckIsSolvedAtOnce) {
    Solver solver(Position(0, 0), true, false);
    EXPECT_TRUE(solver.SolveAndBuild());
    EXPECT_TRUE(solver.GetSolution().empty());
}

TEST(RandomSolver, TheSplitTrickSwapsOneTableauCardPerDeckCardInBothCopies) {
    Solver solver(Position(3, 10), true, false);
    std::vector<int> deckBefore = Ids(solver.data, Data::DECK_INDEX);
    ASSERT_TRUE(solver.SplitTrick());
    std::vector<int> deckAfter = Ids(solver.data, Data::DECK_INDEX);
    int moved = 0;
    for (size_t i = 0; i < deckAfter.size(); ++i) {
        EXPECT_NE(deckAfter[i], deckBefore[i]);
        EXPECT_GT(deckAfter[i], 3) << "a tableau card came into the deck";
        moved += deckAfter[i] != deckBefore[i];
    }
    EXPECT_EQ(moved, 3);
    // The deal handed back carries the same exchanges, face-down flags kept by position.
    Data original = solver.GetData();
    for (int c = 0; c < Data::CONTAINER_COUNT; ++c) EXPECT_EQ(Ids(original, c), Ids(solver.data, c)) << c;
    for (const Card& card : original.Holder()[Data::DECK_INDEX].element) EXPECT_FALSE(card.isOpened);
    int deckCardsInTableau = 0;
    for (int c = Data::COMMUNITY_MIN_INDEX; c <= Data::COMMUNITY_MAX_INDEX; ++c)
        for (int id : Ids(original, c)) deckCardsInTableau += id <= 3;
    EXPECT_EQ(deckCardsInTableau, 3);
}

TEST(RandomSolver, AStuckThreeCardSearchWithThreeCardsLeftFailsWithoutDrawing) {
    Solver solver(Position(3, 5), false, false);
    std::vector<int> deckBefore = Ids(solver.data, Data::DECK_INDEX);
    EXPECT_FALSE(solver.SolveAndBuild());
    EXPECT_TRUE(solver.GetSolution().empty());
    EXPECT_EQ(Ids(solver.data, Data::DECK_INDEX), deckBefore);
}

TEST(RandomSolver, TheSearchEndsWhenTheBoardKeepsOfferingTheSameHint) {
    // The board shows a pair the solver's copy cannot play, so the hint never goes away.
    cardelia_test::FakeBoard board;
    board.PutOnSlot(21, 40, 6, 3);
    board.PutOnSlot(22, 41, 7, 3);
    Solver solver(Position(4, 7), true, false);
    EXPECT_FALSE(solver.SolveAndBuild());
    EXPECT_TRUE(solver.BudgetSpent());
    EXPECT_LE(solver.GetSolution().size(), static_cast<size_t>(2 * Solver::kMoveBudget + 2));
}

TEST(RandomSolver, ADealClearedByAMoveIsSolvedEvenWhenTheBoardKeepsOfferingThatMove) {
    // The copy's last tableau card pairs with a card on a foundation: the first move clears the copy, and the
    // board (unchanged) offers that move again and again until the budget is spent. The deal was solved.
    cardelia_test::FakeBoard board;
    board.PutOnSlot(21, 40, 6, 3);
    board.PutOnSlot(22, 41, 7, 3);
    Data::HolderArray holder;
    for (int c = 0; c < Data::CONTAINER_COUNT; ++c) holder[c].id = -100 - c;
    holder[Data::COMMUNITY_MIN_INDEX].element.push_back(Card(40, 6, 3, true));
    holder[1].element.push_back(Card(41, 7, 3, true)); // container 1: the first foundation
    Solver solver{Data(holder), true, false};
    EXPECT_TRUE(solver.SolveAndBuild());
    EXPECT_TRUE(solver.IsAllGameOkSolved());
    EXPECT_FALSE(solver.GetSolution().empty());
}

TEST(RandomSolver, AutocompleteFilterKeepsOnlyMovesOntoFoundationCards) {
    Data::HolderArray holder;
    for (int c = 0; c < Data::CONTAINER_COUNT; ++c) holder[c].id = -100 - c; // the reserved pile ids
    holder[Data::THRON_MIN_INDEX].element.push_back(Card(1, 1, 0, true));
    holder[Data::COMMUNITY_MIN_INDEX].element.push_back(Card(2, 2, 0, true));
    Solver solver(Data(holder), true, true);
    auto kept = solver.AutocompleteFilter({ContractCommand(State::Nothing, 2, 1), ContractCommand(State::Nothing, 1, 2),
                                           ContractCommand(State::Nothing, 2, -1)});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].idTo, 1);
}

} // namespace
