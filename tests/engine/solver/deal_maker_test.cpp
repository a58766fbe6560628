/*
 * Tests how winnable deals are made, from a seeded shuffle to a deal with a winning line. One
 * route tries shuffled candidates and keeps those the exact solver proves within a range of search
 * effort; the other rearranges the cards into a promising order and has the solver confirm it.
 * Winning lines from both routes, and from the facade's solvable deal, are replayed step by step
 * with ReplayProblem, so the solver's verdict isn't taken on its word. Fixed seeds make the runs
 * repeatable.
 */
#include "engine/solver/deal_maker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "engine/deal_text.h"
#include "engine/solitaire.h"
#include "engine/solver/board_layout.h"
#include "engine/solver/solve_function.h"
#include "engine/solver/winning_arrangement.h"
#include "platform/log.h"
#include "tests/engine/solver/replay.h"

namespace {

using namespace SolitaireEngine::Pyramid;
using cardelia_test::ReplayProblem;

TEST(DealMaker, ShuffledDeckIsAFullDeckAndDependsOnlyOnTheSeed) {
    const std::vector<LaidCard> deck = ShuffledDeck(99);
    std::set<int> ids;
    for (const LaidCard& card : deck) {
        ids.insert(card.id);
        EXPECT_EQ(card.id, card.suit * 13 + card.rank);
    }
    EXPECT_EQ(ids.size(), 52u);
    EXPECT_EQ(DealText(ShuffledDeck(99)), DealText(deck));
    EXPECT_NE(DealText(ShuffledDeck(100)), DealText(deck));
    EXPECT_NE(CandidateSeed(1, 0), CandidateSeed(1, 1));
    EXPECT_NE(CandidateSeed(1, 5), CandidateSeed(2, 5));
}

TEST(DealMaker, DealTextOpensTheRowTopsAndReadsBack) {
    const std::vector<LaidCard> deck = ShuffledDeck(5);
    const std::string text = DealText(deck);
    const auto cards = SolitaireEngine::CalendarParser::DeckParse(text);
    ASSERT_EQ(cards.size(), 52u);
    // Row r ends at index r(r + 3) / 2, so row 3 ends at 9 and row 6 at 27. Indexes 28 to 51 are
    // the stock and stay closed.
    const std::set<int> rowTops = {0, 2, 5, 9, 14, 20, 27};
    for (std::size_t i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i].id, deck[i].id);
        EXPECT_EQ(cards[i].rank, deck[i].rank);
        EXPECT_EQ(cards[i].suit, deck[i].suit);
        EXPECT_EQ(cards[i].isOpened, rowTops.count(static_cast<int>(i)) == 1) << i;
    }
}

// Each record is action:from:to, joined by asterisks. A King leaves alone, so its record names the
// same id twice, while draws and recycles involve no particular card and carry -1 in both places.
TEST(DealMaker, SolutionTextUsesMoveRecordsForPairsAndKingsAndDeckRecordsForTheStock) {
    const std::vector<Step> line = {
        {StepKind::Pair, 5, 21}, {StepKind::King, 13, 13}, {StepKind::Draw}, {StepKind::Recycle}};
    EXPECT_EQ(SolutionText(line), "1:5:21*1:13:13*3:-1:-1*6:-1:-1");
    EXPECT_EQ(SolutionText({}), "");
}

TEST(DealMaker, KeptCandidatesAreProvenUnderOneRunInClearAllMode) {
    ExactSolver solver;
    const DealRequirements requirements;
    int kept = 0;
    for (std::uint64_t index = 0; index < 300 && kept < 2; ++index) {
        const CandidateOutcome outcome = TryCandidate(solver, 42, index, requirements);
        if (!outcome.deal) {
            // A candidate is dropped for one of three reasons: it isn't proven winnable, it was
            // solved in too few nodes, or the search went past its node limit.
            EXPECT_TRUE(outcome.verdict != Verdict::Winnable || outcome.nodes < requirements.minNodes ||
                        outcome.nodes > requirements.solve.nodeLimit);
            continue;
        }
        ++kept;
        EXPECT_GE(outcome.deal->nodes, requirements.minNodes);
        EXPECT_EQ(ReplayProblem(LayoutFromStartingCards(outcome.deal->startingCards), requirements.solve,
                                outcome.deal->line),
                  "");
        // Clear-all mode removes all 52 cards: 24 pairs and 4 Kings.
        const auto moves = std::count_if(outcome.deal->line.begin(), outcome.deal->line.end(), [](const Step& s) {
            return s.kind == StepKind::Pair || s.kind == StepKind::King;
        });
        EXPECT_EQ(moves, 28);
    }
    // If 300 candidates run out before two are kept, the test fails here instead of passing with
    // nothing replayed.
    EXPECT_EQ(kept, 2);
}

// The facade's solvable deal, with the exact solver registered: the deal it keeps wins by its recorded
// solution on the table the board deals in random mode, under one stock run and clearing all.
TEST(DealMaker, SolvableDealOfTheFacadeIsProvenAndCarriesItsWinningLine) {
    UseExactSolverForSolvableDeals();
    SolitaireEngine::Solitaire solitaire(true, true);
    // The solve function is shared by all Solitaire objects, so it is cleared as soon as the deal
    // exists; otherwise later tests in the same process would use it too.
    SolitaireEngine::Solitaire::SetSolveFunction({});
    const std::vector<LaidCard> starting = LaidCards(solitaire.GetStartingCards());
    std::vector<Step> line;
    for (const auto& command : solitaire.solutionCommands) {
        using State = SolitaireEngine::Model::ContractCommand::State;
        // A move with the same id on both sides is a King removed alone. Commands other than moves
        // and deck reversals are read as draws.
        if (command.action == State::Move)
            line.push_back(
                {command.idFrom == command.idTo ? StepKind::King : StepKind::Pair, command.idFrom, command.idTo});
        else line.push_back({command.action == State::ReverseDeck ? StepKind::Recycle : StepKind::Draw});
    }
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(ReplayProblem(LayoutFromStartingCards(starting), DealRequirements{}.solve, line), "");
}

TEST(DealMaker, ExactSolveFunctionRefusesAPositionThatIsNotAFullDeal) {
    SolitaireEngine::Data data;
    // Leaves the deal one card short, which must give no result at all rather than a solution for
    // 51 cards.
    data.holder[0].element.pop_back();
    EXPECT_FALSE(SolveDealExactly(data).has_value());
}

// Adapts a generator to a range whose upper end is excluded: (0, 10) gives 0 to 9, hence high - 1,
// as the distribution includes both ends. It needs low < high. The generator is held by reference,
// so it must outlive the returned function, and successive calls continue one sequence.
RandomRange Seeded(std::mt19937& random) {
    return [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high - 1)(random); };
}

TEST(WinningArrangement, ShuffleNeverLeavesACardInPlace) {
    std::mt19937 random(1);
    std::vector<LaidCard> cards = ShuffledDeck(1);
    cards.resize(10);
    const std::vector<LaidCard> before = cards;
    ShuffleCards(cards, Seeded(random));
    for (std::size_t i = 0; i < cards.size(); ++i) EXPECT_NE(cards[i].id, before[i].id);
    // A single card has no other place to go, so it stays where it is and the shuffle must still
    // return.
    std::vector<LaidCard> one(before.begin(), before.begin() + 1);
    ShuffleCards(one, Seeded(random));
    EXPECT_EQ(one[0].id, before[0].id);
}

TEST(WinningArrangement, PyramidAndStockEachPairUpAmongThemselves) {
    std::mt19937 random(7);
    for (const Completion completion : {Completion::Rows, Completion::ClearAll}) {
        for (int round = 0; round < 20; ++round) {
            const auto order = ArrangeWinningOrder(BoardOrderFromStartingCards(ShuffledDeck(round)), completion,
                                                   Seeded(random));
            ASSERT_EQ(order.size(), 52u);
            std::set<int> ids;
            for (const LaidCard& card : order) ids.insert(card.id);
            EXPECT_EQ(ids.size(), 52u);
            // Slots 0 to 26: three Kings and, per suit, one whole half; Diamonds and Clubs give the same half,
            // Hearts and Spades the other.
            int kings = 0;
            std::array<int, 4> lowCount{};
            std::array<int, 4> highCount{};
            for (int i = 0; i < 27; ++i) {
                if (order[i].rank == 13) {
                    ++kings;
                    continue;
                }
                (order[i].rank <= 6 ? lowCount : highCount)[order[i].suit]++;
            }
            EXPECT_EQ(kings, 3);
            // Which half comes first can differ between rounds, so it is read from suit 0 and the
            // other suits are checked against it. If suit 0 has its low cards here, suit 2 has
            // too, and suits 1 and 3 have ranks 7 to 12. Each low card then finds its partner to
            // 13 among these slots.
            const bool lowFirst = lowCount[0] == 6;
            for (int suit = 0; suit < 4; ++suit) {
                const bool low = (suit % 2 == 0) == lowFirst;
                EXPECT_EQ(low ? lowCount[suit] : highCount[suit], 6);
                EXPECT_EQ(low ? highCount[suit] : lowCount[suit], 0);
            }
            // The stock part (slot 27 on) holds one King, at its bottom in clear-all mode, where it also
            // runs in ready pairs.
            EXPECT_EQ(std::count_if(order.begin() + 27, order.end(), [](const LaidCard& c) { return c.rank == 13; }),
                      1);
            if (completion == Completion::ClearAll) {
                EXPECT_EQ(order.back().rank, 13);
                // The pairs start at 27, 29 and so on up to 49, which makes 12 pairs; index 51 is
                // the King and is left out.
                for (int i = 27; i + 1 < 51; i += 2) EXPECT_EQ(order[i].rank + order[i + 1].rank, 13) << i;
            }
        }
    }
}

TEST(WinningArrangement, RetriesUntilTheSolverProvesTheDealWinnable) {
    std::mt19937 random(3);
    const auto cards = BoardOrderFromStartingCards(ShuffledDeck(11));
    int proven = 0;
    for (int round = 0; round < 3; ++round) {
        const WinningOrder order = ArrangeWinnableOrder(cards, {.stockRuns = 1}, Seeded(random));
        if (!order.proven) continue;
        ++proven;
        EXPECT_GE(order.attempts, 1);
        EXPECT_EQ(ReplayProblem(LayoutFromBoardOrder(order.boardOrder), {.stockRuns = 1}, order.line), "");
    }
    // Unproven rounds are skipped above, so this count is what makes them fail the test.
    EXPECT_EQ(proven, 3);
}

TEST(WinningArrangement, LogsAndDealsTheLastArrangementAtTheBound) {
    std::mt19937 random(3);
    platform::LogCapture log;
    const auto cards = BoardOrderFromStartingCards(ShuffledDeck(11));
    // One node per attempt is too little to prove this deal, so all three attempts are used up.
    // The result must still be a full order of 52 cards, marked as unproven. The log capture has
    // to exist before this call to see the message.
    const WinningOrder order = ArrangeWinnableOrder(cards, {.stockRuns = 1, .maxAttempts = 3, .nodeLimitPerAttempt = 1},
                                                    Seeded(random));
    EXPECT_FALSE(order.proven);
    EXPECT_EQ(order.attempts, 3);
    EXPECT_EQ(order.boardOrder.size(), 52u);
    EXPECT_TRUE(log.Contains("Winning deal not proven winnable, dealing the last arrangement (3 attempts)"));
}

} // namespace
