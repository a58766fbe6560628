#include "engine/solver/exact_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <random>

#include "engine/solver/bit_gather.h"
#include "engine/solver/board_layout.h"
#include "engine/solver/deal_maker.h"
#include "engine/solver/position_text.h"
#include "platform/error.h"
#include "tests/engine/solver/replay.h"

namespace {

using namespace SolitaireEngine::Pyramid;
using cardelia_test::NaiveWinnable;
using cardelia_test::ReplayProblem;
using cardelia_test::Table;

constexpr std::uint32_t kAllSlots = (1u << kSlotCount) - 1;

// Cards of a hand-made position: the id only has to be unique, so it is made from rank and a copy number.
LaidCard C(int rank, int copy = 0) { return {copy * 13 + rank, rank, copy % 4}; }

// A pyramid with only the given slots holding cards.
Layout Pyramid(std::initializer_list<std::pair<int, LaidCard>> cards) {
    Layout layout;
    layout.emptySlots = kAllSlots;
    for (const auto& [slot, card] : cards) {
        layout.pyramid[slot] = card;
        layout.emptySlots &= ~(1u << slot);
    }
    return layout;
}

int CountSetBitsOf(std::uint32_t bits) {
    int count = 0;
    for (; bits != 0; bits &= bits - 1) ++count;
    return count;
}

int Count(const std::vector<Step>& line, StepKind kind) {
    return static_cast<int>(std::count_if(line.begin(), line.end(), [&](const Step& s) { return s.kind == kind; }));
}

TEST(SlotGeometry, RowsRunFromTheApexAndEachSlotIsCoveredByTheTwoBelow) {
    EXPECT_EQ(SlotIndex(0, 0), 0);
    EXPECT_EQ(SlotIndex(6, 6), 27);
    EXPECT_EQ(SlotRow(27), 6);
    EXPECT_EQ(SlotCoverMask(0), (1u << 1) | (1u << 2));
    EXPECT_EQ(SlotCoverMask(SlotIndex(5, 2)), (1u << SlotIndex(6, 2)) | (1u << SlotIndex(6, 3)));
    EXPECT_EQ(SlotCoverMask(SlotIndex(6, 0)), 0u);
}

TEST(ExactSolver, EmptyTableIsWonAtOnceWithAnEmptyLine) {
    for (const Completion completion : {Completion::Rows, Completion::ClearAll}) {
        const SolveResult result = Solve(Pyramid({}), {.completion = completion});
        EXPECT_EQ(result.verdict, Verdict::Winnable);
        EXPECT_TRUE(result.line.empty());
    }
}

TEST(ExactSolver, ClearAllNeedsTheStockTopAndTheWasteTopTogether) {
    // An Ace on the apex and a stock of 5, 8, Queen. The 8 comes up while the 5 lies on the waste, and only
    // pairing those two empties the stock and the waste under one run.
    Layout layout = Pyramid({{0, C(1)}});
    layout.stock = {C(5), C(8), C(12)};
    const SolveOptions options{.stockRuns = 1, .completion = Completion::ClearAll};
    const SolveResult result = Solve(layout, options);
    ASSERT_EQ(result.verdict, Verdict::Winnable);
    EXPECT_EQ(ReplayProblem(layout, options, result.line), "");
    const std::vector<Step> expected = {{StepKind::Draw},
                                        {StepKind::Pair, C(8).id, C(5).id},
                                        {StepKind::Pair, C(1).id, C(12).id}};
    EXPECT_EQ(result.line, expected);

    // Without the 5 and 8 pairing across stock and waste, the same cards in another order cannot be cleared.
    Layout stuck = Pyramid({{0, C(1)}});
    stuck.stock = {C(5), C(12), C(3)};
    EXPECT_EQ(Solve(stuck, options).verdict, Verdict::Unwinnable);
    EXPECT_EQ(Solve(stuck, {.stockRuns = 1, .completion = Completion::Rows}).verdict, Verdict::Winnable);
}

TEST(ExactSolver, CardCoveringEveryPartnerIsUnwinnable) {
    // The only Seven sits on the apex; both Sixes lie in the row below it, so neither can ever pair.
    Layout layout = Pyramid({{0, C(7)}, {1, C(6, 0)}, {2, C(6, 1)}});
    layout.stock = {C(2), C(11), C(13)};
    for (const int runs : {1, 3, 5}) {
        const SolveResult result = Solve(layout, {.stockRuns = runs, .completion = Completion::Rows});
        EXPECT_EQ(result.verdict, Verdict::Unwinnable) << runs;
        EXPECT_TRUE(result.line.empty());
    }
}

// A position made to show a cut-off: the solver's verdict, the plain search's agreement, and either a refutation
// at the first position (the cut-off at work) or a line that replays to a win.
void ExpectRefutedAtOnceOrWon(const std::string& name, const Layout& layout, const SolveOptions& options,
                              Verdict verdict) {
    const SolveResult result = Solve(layout, options);
    EXPECT_EQ(result.verdict, verdict) << name;
    EXPECT_EQ(NaiveWinnable(Table::From(layout, options.stockRuns), options.completion), verdict == Verdict::Winnable)
        << name;
    if (verdict == Verdict::Unwinnable) EXPECT_EQ(result.nodes, 1u) << name;
    else EXPECT_EQ(ReplayProblem(layout, options, result.line), "") << name;
}

// A position made to show the relaxed games, with two and with three stock runs: the verdict with the relaxed
// games asked from the first position and without them, and the plain search's; when lost, the search without
// them takes more than the first position (the other checks do not refute it) and the relaxed games refute it
// within the first position and the few of their own; when won, the line replays.
void ExpectRefutedByTheRelaxedGames(const std::string& name, const Layout& layout, Completion completion,
                                    Verdict verdict) {
    for (const int runs : {2, 3}) {
        const SolveOptions relaxed{.stockRuns = runs, .completion = completion, .relaxedCheckAfter = 0};
        SolveOptions without = relaxed;
        without.relaxedCheckAfter = std::numeric_limits<std::uint64_t>::max();
        const SolveResult result = Solve(layout, relaxed);
        const SolveResult searched = Solve(layout, without);
        EXPECT_EQ(result.verdict, verdict) << name << ", " << runs;
        EXPECT_EQ(searched.verdict, verdict) << name << ", " << runs;
        EXPECT_EQ(NaiveWinnable(Table::From(layout, runs), completion), verdict == Verdict::Winnable)
            << name << ", " << runs;
        if (verdict == Verdict::Winnable) {
            EXPECT_EQ(ReplayProblem(layout, relaxed, result.line), "") << name << ", " << runs;
        } else {
            EXPECT_GT(searched.nodes, 1u) << name << ": the other checks refute it, so it shows nothing";
            EXPECT_LT(result.nodes, 6u) << name << ", " << runs;
        }
    }
}

// A Three whose only Ten waits for a Five whose only Eight waits for the Three: each partner check alone
// passes, and the solver still refutes the position at the first look. With the cycle broken (a Ten in
// the stock, or a recycle that brings the Ten of the waste back up) the same pyramid wins.
TEST(ExactSolver, CardsWaitingForEachOtherAcrossRanksAreRefutedAtOnce) {
    // Cards nobody needs in the stock, so that a search without the cut-off has draws to try.
    const std::vector<LaidCard> idle = {C(2), C(4), C(6)};
    const auto pyramid = [&] {
        // The apex King; the Eight on slot 1 waits for slot 3, the Ten on slot 2 for slot 5.
        Layout layout = Pyramid({{0, C(13)}, {1, C(8)}, {2, C(10)}, {3, C(3)}, {5, C(5)}});
        layout.stock = idle;
        return layout;
    };
    Layout inPyramid = pyramid();
    Layout tenInTheStock = pyramid();
    tenInTheStock.stock.insert(tenInTheStock.stock.begin(), {C(10, 1), C(3, 1)}); // and a Three for the pyramid's Ten
    // The Ten the Three needs lies on the waste under a Five, whose Eight waits for the Three.
    Layout inWaste = Pyramid({{0, C(13)}, {1, C(8)}, {3, C(3)}});
    inWaste.waste = {C(10), C(5)};
    inWaste.stock = idle;
    Layout inWasteWithARecycle = inWaste;
    inWasteWithARecycle.recyclesLeft = 1;
    const struct {
        const char* name;
        Layout layout;
        Verdict verdict;
    } cases[] = {
        {"pyramid cycle", inPyramid, Verdict::Unwinnable},
        {"cycle broken by the stock", tenInTheStock, Verdict::Winnable},
        {"cycle through the waste", inWaste, Verdict::Unwinnable},
        {"waste cycle broken by a recycle", inWasteWithARecycle, Verdict::Winnable},
    };
    for (const auto& c : cases)
        ExpectRefutedAtOnceOrWon(c.name, c.layout, {.stockRuns = 1, .completion = Completion::Rows}, c.verdict);
}

// In the last pass a Five and an Eight of the deck meet only as the waste's top and the stock's top, so the
// Two between them must go first; its Jack comes after the Eight, and so waits for the Eight in turn. The
// solver sees that before a single draw. With the Jack before the Eight the same cards clear.
TEST(ExactSolver, DeckCardsMeetOnlyOnceEverythingBetweenThemHasGone) {
    const SolveOptions options{.stockRuns = 1, .completion = Completion::ClearAll};
    const struct {
        std::vector<LaidCard> stock;
        Verdict verdict;
    } cases[] = {
        {{C(5), C(2), C(8), C(11)}, Verdict::Unwinnable},
        {{C(5), C(2), C(11), C(8)}, Verdict::Winnable},
    };
    for (const auto& c : cases) {
        Layout layout = Pyramid({});
        layout.stock = c.stock;
        ExpectRefutedAtOnceOrWon(PositionText(layout), layout, options, c.verdict);
    }
}

// In the last pass the stock's order says when each card can leave at the soonest, and a deck card that
// cannot leave before some time lies by then under every deck card drawn after it that is still there. The
// solver refutes both deals below at their first position, where nothing is buried yet; with the stock in
// another order the same cards win.
TEST(ExactSolver, CardsThatCanOnlyLeaveTooLateAreRefutedAtTheStart) {
    // The apex Queen is free once the Five and the Nine on it have gone with the Eight and the Four, that is
    // once the Four is drawn. Its only Ace comes first, and the Two after it has no Jack to go with.
    const auto underTheTwo = [](std::vector<LaidCard> stock) {
        Layout layout = Pyramid({{0, C(12)}, {1, C(5)}, {2, C(9)}});
        layout.stock = std::move(stock);
        return layout;
    };
    // The Queen on slot 1 waits for the Five and the Nine as above, and its only Ace for the Three drawn
    // after it; that Three's only Ten is the apex, under the Queen.
    const auto cycle = [](std::vector<LaidCard> stock) {
        Layout layout = Pyramid({{0, C(10)}, {1, C(12)}, {2, C(13, 0)}, {3, C(5)}, {4, C(9)}, {5, C(13, 1)}});
        layout.stock = std::move(stock);
        return layout;
    };
    const struct {
        const char* name;
        Layout layout;
        Verdict verdict;
    } cases[] = {
        {"ace under a card with no partner", underTheTwo({C(1), C(2), C(8), C(4)}), Verdict::Unwinnable},
        {"that card drawn last", underTheTwo({C(1), C(8), C(4), C(2)}), Verdict::Winnable},
        {"ace under a card waiting for the queen", cycle({C(1), C(3), C(8), C(4)}), Verdict::Unwinnable},
        {"the three drawn last", cycle({C(1), C(8), C(4), C(3)}), Verdict::Winnable},
    };
    for (const auto& c : cases)
        ExpectRefutedAtOnceOrWon(c.name, c.layout, {.stockRuns = 1, .completion = Completion::Rows}, c.verdict);
}

// Each Ace below has a Queen it could leave with, and the three Aces and three Queens match up as far as
// lying on one another goes; but the Ace on slot 15 waits for the Six on slot 21, whose only Seven waits for
// the Queen on slot 23, so both upper Aces need the Queen on slot 18. The solver sees that at the first
// position; with a Seven and a Six in the stock (the Six then goes at once) the same pyramid wins.
TEST(ExactSolver, RankClassesAreMatchedWithTheWaitsAtTheStart) {
    Layout layout = Pyramid({{15, C(1, 0)},
                             {16, C(1, 1)},
                             {17, C(7)},
                             {18, C(12, 0)},
                             {21, C(6)},
                             {22, C(12, 1)},
                             {23, C(12, 2)},
                             {24, C(1, 2)}});
    Layout withStock = layout;
    withStock.stock = {C(7, 1), C(6, 1)};
    const SolveOptions options{.stockRuns = 1, .completion = Completion::Rows};
    ExpectRefutedAtOnceOrWon("the pyramid alone", layout, options, Verdict::Unwinnable);
    ExpectRefutedAtOnceOrWon("with a Seven and a Six in the stock", withStock, options, Verdict::Winnable);
}

// In the last pass a card can be needed by two others at different times. Below, the only Six must free the
// Four under the pyramid's Seven, and must also clear the deck's Seven off the Nine that Four needs; in the
// second case the only Four must go with the apex Nine and with the deck's Nine that lies on the Six the
// Seven on it needs (the Queen on top first takes the Ace). Each class alone can still be cleared, and
// nothing waits for itself: only the game of the two (or three) classes together is lost. With the deck's
// Seven, or the deck's Nine, drawn first, the same pyramids win.
TEST(ExactSolver, ACardNeededTwiceOverTimeIsRefutedAtOnce) {
    const auto sevenOnFour = [](std::vector<LaidCard> stock) {
        Layout layout = Pyramid({{0, C(4)}, {1, C(7)}});
        layout.stock = std::move(stock);
        return layout;
    };
    const auto queenOnSevenOnNine = [](std::vector<LaidCard> stock) {
        Layout layout = Pyramid({{0, C(9)}, {1, C(7)}, {3, C(12)}});
        layout.stock = std::move(stock);
        return layout;
    };
    const struct {
        const char* name;
        Layout layout;
        Verdict verdict;
    } cases[] = {
        {"the Six for both Sevens", sevenOnFour({C(9), C(7, 1), C(6)}), Verdict::Unwinnable},
        {"the deck's Seven under the Nine", sevenOnFour({C(7, 1), C(9), C(6)}), Verdict::Winnable},
        {"the Four for both Nines", queenOnSevenOnNine({C(6), C(9, 1), C(1), C(4)}), Verdict::Unwinnable},
        {"the deck's Nine under the Six", queenOnSevenOnNine({C(9, 1), C(6), C(1), C(4)}), Verdict::Winnable},
    };
    for (const auto& c : cases)
        ExpectRefutedAtOnceOrWon(c.name, c.layout, {.stockRuns = 1, .completion = Completion::Rows}, c.verdict);
}

// With a recycle in hand the deck is searched as a heap from which any card can come at any time. Below, the
// Queen on slot 17 is free only once the Five on it has gone with the only Eight, which lies under both Aces;
// so each Ace needs a Queen from the deck before that, and the deck holds one. Each card has a partner it
// could go with, and the Aces and Queens match up as far as lying on one another goes, so the other checks
// pass and the search without the heap draws its way through every pass; the heap refutes the cards at the
// first position. With a second Queen in the deck the same pyramid wins.
TEST(ExactSolver, CardsTheDeckAsAHeapCannotClearAreRefutedWithRecyclesInHand) {
    const auto layout = [](std::vector<LaidCard> stock) {
        Layout made = Pyramid({{10, C(8)}, {15, C(1, 0)}, {16, C(1, 1)}, {17, C(12, 0)}, {24, C(5)}});
        made.stock = std::move(stock);
        return made;
    };
    const struct {
        const char* name;
        Layout layout;
        Verdict verdict;
    } cases[] = {
        {"one queen in the deck", layout({C(2), C(1, 2), C(4), C(12, 1), C(6), C(3), C(2, 1)}), Verdict::Unwinnable},
        {"two queens in the deck", layout({C(2), C(1, 2), C(12, 2), C(4), C(12, 1), C(6), C(3), C(2, 1)}),
         Verdict::Winnable},
    };
    for (const auto& c : cases) ExpectRefutedByTheRelaxedGames(c.name, c.layout, Completion::Rows, c.verdict);
}

// When the deck must be cleared, two deck cards still meet only once every deck card between them has gone,
// however many passes there are. Below, the Queen can go with the Ace at any time, and the Three, Five, Eight
// and Ten left in the deck pair up as ranks go, so the heap clears them; but with the Ten between the Five and
// the Eight, and the Five between the Three and the Ten, each pair waits for the other, and the endless game
// refutes the cards at the first position. With the Eight and the Ten the other way round the Five and the
// Eight meet first, then the Three and the Ten.
TEST(ExactSolver, DeckCardsThatCanNeverMeetAreRefutedWithRecyclesInHand) {
    const auto layout = [](std::vector<LaidCard> stock) {
        Layout made = Pyramid({{27, C(1)}});
        made.stock = std::move(stock);
        return made;
    };
    const struct {
        const char* name;
        Layout layout;
        Verdict verdict;
    } cases[] = {
        {"each pair split by the other", layout({C(3), C(5), C(12), C(10), C(8)}), Verdict::Unwinnable},
        {"one pair inside the other", layout({C(3), C(5), C(12), C(8), C(10)}), Verdict::Winnable},
    };
    for (const auto& c : cases) ExpectRefutedByTheRelaxedGames(c.name, c.layout, Completion::ClearAll, c.verdict);
}

// Cards lost only through the number of passes. The Ace on slot 21 lies on the Two on slot 15, which lies on
// the Three on slot 10; the deck holds their partners in the wrong order, Ten, Jack, Queen, with a Four after
// the Ten and after the Jack. So each pass frees one card only after its partner has gone by: the Queen takes
// the Ace in the first pass, the Jack the Two in the second, with the Four on the Ten by then, and the Three
// waits for a third pass. Each card has a partner, nothing waits for itself, and the deck as a heap or in
// endless passes clears it all, so no other check refutes it before the last pass; the game of those four
// rank classes with the recycle in hand refutes it at the first position. (Three classes are not enough:
// without the Fours, the Jack and then the Ten come up on the waste in the first pass.) With three passes the
// same cards win, and the searches of the pass before the last on the way still find the line.
TEST(ExactSolver, CardsThatNeedOnePassMoreAreRefutedBeforeTheLastPass) {
    Layout layout = Pyramid({{21, C(1)}, {15, C(2)}, {10, C(3)}});
    layout.stock = {C(10), C(4, 0), C(11), C(4, 1), C(12)};
    for (const int runs : {2, 3}) {
        const SolveOptions asked{.stockRuns = runs, .passGamesAfter = 0};
        SolveOptions without = asked;
        without.passGamesAfter = std::numeric_limits<std::uint64_t>::max();
        const SolveResult result = Solve(layout, asked);
        const SolveResult searched = Solve(layout, without);
        const Verdict verdict = runs == 2 ? Verdict::Unwinnable : Verdict::Winnable;
        EXPECT_EQ(result.verdict, verdict) << runs;
        EXPECT_EQ(searched.verdict, verdict) << runs;
        EXPECT_EQ(NaiveWinnable(Table::From(layout, runs), Completion::Rows), verdict == Verdict::Winnable) << runs;
        if (verdict == Verdict::Winnable) {
            EXPECT_EQ(ReplayProblem(layout, asked, result.line), "");
            EXPECT_EQ(Count(result.line, StepKind::Recycle), 2);
        } else {
            EXPECT_GT(searched.nodes, 4u) << "the other checks refute it, so it shows nothing";
            EXPECT_EQ(result.nodes, 1u);
        }
    }
}

// The endless game tries at each position only the steps of one card and of the cards those wait for. Below,
// every card has a step that is not open yet: each free card of the base row has a partner in the row above
// that it does not lie on, and the deck's Three a Ten there too. So the steps of a card lying in the row
// above wait for those of the cards on it, which have to be tried with them: the win pairs the Three and the
// Ten of the base row first, which frees the Eight for the Five, then the Three above for the last Ten of the
// base row, and the Ten above for the deck's Three. A game that tried the open steps of the first card
// alone would find none and lose.
TEST(ExactSolver, TheEndlessGameTriesTheStepsACardWaitsFor) {
    Layout layout = Pyramid(
        {{15, C(8)}, {16, C(3, 1)}, {17, C(10, 2)}, {21, C(10, 0)}, {22, C(3, 0)}, {23, C(5)}, {24, C(10, 1)}});
    layout.stock = {C(3, 2)};
    ExpectRefutedByTheRelaxedGames("every card with a step not open yet", layout, Completion::ClearAll,
                                   Verdict::Winnable);
}

// The endless games of two rank classes, tried at every look here: a Ten in the pyramid and the Three for it
// in the deck, which those games must keep together; and the Ace with the Queen in the deck while the Three,
// the Five, the Ten and the Eight left there pair up as ranks go, lost when each pair is split by the other
// (the game of their two classes alone cannot clear them) and won when one pair lies inside the other.
TEST(ExactSolver, TheEndlessGamesOfTwoRankClassesKeepBothRanksOfEach) {
    const auto layout = [](int slot, LaidCard card, std::vector<LaidCard> stock) {
        Layout made = Pyramid({{slot, card}});
        made.stock = std::move(stock);
        return made;
    };
    const struct {
        const char* name;
        Layout layout;
        Verdict verdict;
    } cases[] = {
        {"a ten and its three", layout(27, C(10), {C(3)}), Verdict::Winnable},
        {"each pair split by the other", layout(27, C(1), {C(3), C(5), C(12), C(10), C(8)}), Verdict::Unwinnable},
        {"one pair inside the other", layout(27, C(1), {C(3), C(5), C(12), C(8), C(10)}), Verdict::Winnable},
    };
    for (const auto& c : cases) {
        for (const int runs : {2, 3}) {
            const SolveOptions options{.stockRuns = runs,
                                       .completion = Completion::ClearAll,
                                       .relaxedCheckAfter = 0,
                                       .endlessClassPairsAfter = 0};
            const SolveResult result = Solve(c.layout, options);
            EXPECT_EQ(result.verdict, c.verdict) << c.name << ", " << runs;
            EXPECT_EQ(NaiveWinnable(Table::From(c.layout, runs), Completion::ClearAll), c.verdict == Verdict::Winnable)
                << c.name << ", " << runs;
            if (c.verdict == Verdict::Winnable) {
                EXPECT_EQ(ReplayProblem(c.layout, options, result.line), "") << c.name << ", " << runs;
            }
        }
    }
}

TEST(ExactSolver, QueenBuriedInTheWasteNeedsARecycle) {
    // The Queen for the apex Ace is drawn before the Ace is free and ends under a Three on the waste.
    Layout layout = Pyramid({{0, C(1)}, {1, C(4)}, {2, C(2)}});
    layout.stock = {C(12), C(3), C(9), C(11)};
    EXPECT_EQ(Solve(layout, {.stockRuns = 1}).verdict, Verdict::Unwinnable);
    const SolveOptions twoRuns{.stockRuns = 2};
    const SolveResult result = Solve(layout, twoRuns);
    ASSERT_EQ(result.verdict, Verdict::Winnable);
    EXPECT_EQ(Count(result.line, StepKind::Recycle), 1);
    EXPECT_EQ(ReplayProblem(layout, twoRuns, result.line), "");
}

// A pass that removes nothing leads back to cards the path has already held with more recycles: the search
// stops there, so an unwinnable position costs the same however many recycles it has. Deck orders with no
// two partners ever meeting (the checks before the search cannot see that with a recycle in hand).
TEST(ExactSolver, PassesThatRemoveNothingAreNotSearchedAgain) {
    const std::vector<std::vector<int>> orders = {{3, 5, 10, 8}, {8, 3, 5, 10, 3, 10}, {8, 3, 3, 10, 5, 10}};
    ExactSolver solver;
    for (const auto& order : orders) {
        Layout layout = Pyramid({});
        for (std::size_t i = 0; i < order.size(); ++i) layout.stock.push_back(C(order[i], static_cast<int>(i)));
        const SolveOptions options{.completion = Completion::ClearAll};
        layout.recyclesLeft = 2;
        const SolveResult few = solver.Solve(layout, options);
        layout.recyclesLeft = 60;
        const SolveResult many = solver.Solve(layout, options);
        EXPECT_EQ(few.verdict, Verdict::Unwinnable) << order.size();
        EXPECT_EQ(many.verdict, Verdict::Unwinnable) << order.size();
        EXPECT_GT(few.nodes, 1u) << "refuted before the search: shows nothing";
        EXPECT_EQ(many.nodes, few.nodes) << order.size();
    }
}

// A game under way with the win below where its pointer stands: the first pass from there removes nothing,
// and the one after the recycle must still be searched below that pointer.
TEST(ExactSolver, APassWithoutRemovalStillReachesTheWasteBelowTheStartingPointer) {
    Layout layout = Pyramid({{27, C(1)}});
    layout.waste = {C(12), C(3)};
    layout.stock = {C(5)};
    layout.recyclesLeft = 0;
    EXPECT_EQ(Solve(layout, {}).verdict, Verdict::Unwinnable);
    layout.recyclesLeft = 3;
    const SolveResult result = Solve(layout, {});
    ASSERT_EQ(result.verdict, Verdict::Winnable);
    EXPECT_EQ(Count(result.line, StepKind::Recycle), 1);
    EXPECT_EQ(ReplayProblem(layout, {}, result.line), "");
}

TEST(ExactSolver, FreeKingsLeaveAtOnceFromPyramidStockAndWaste) {
    Layout layout = Pyramid({{0, C(13, 0)}});
    layout.waste = {C(13, 1)};
    layout.stock = {C(13, 2)};
    const SolveOptions options{.completion = Completion::ClearAll};
    const SolveResult result = Solve(layout, options);
    ASSERT_EQ(result.verdict, Verdict::Winnable);
    EXPECT_EQ(Count(result.line, StepKind::King), 3);
    EXPECT_EQ(Count(result.line, StepKind::Draw), 0);
    EXPECT_EQ(ReplayProblem(layout, options, result.line), "");
}

TEST(ExactSolver, GivesUpAtTheNodeLimit) {
    const Layout layout = LayoutFromStartingCards(ShuffledDeck(7));
    const SolveResult result = Solve(layout, {.stockRuns = 3, .nodeLimit = 1});
    EXPECT_EQ(result.verdict, Verdict::Unknown);
    EXPECT_TRUE(result.line.empty());
}

// The positions of the relaxed games count towards the node limit: a search that asks them at every position
// still gives up at the limit, and says how many positions it took.
TEST(ExactSolver, PositionsOfTheRelaxedGamesCountTowardsTheNodeLimit) {
    ExactSolver solver;
    int gaveUp = 0;
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        for (const Completion completion : {Completion::Rows, Completion::ClearAll}) {
            const SolveOptions options{
                .stockRuns = 3, .completion = completion, .nodeLimit = 3'000, .relaxedCheckAfter = 0};
            const SolveResult result = solver.Solve(LayoutFromStartingCards(ShuffledDeck(seed)), options);
            EXPECT_LE(result.nodes, options.nodeLimit + 1) << seed;
            gaveUp += result.verdict == Verdict::Unknown;
        }
    }
    EXPECT_GT(gaveUp, 0);
}

TEST(ExactSolver, RefusesMoreDeckCardsThanItHolds) {
    Layout layout = Pyramid({});
    layout.stock.assign(20, C(5));
    layout.waste.assign(5, C(8));
    try {
        Solve(layout, {});
        FAIL() << "no error";
    } catch (const platform::GameError& error) {
        EXPECT_STREQ(error.what(), "Solver can't hold more than 24 stock and waste cards");
    }
}

// `total` cards drawn in pairs that add up to 13 (and lone Kings), cut short at the end and shuffled, so that
// random positions made of them come out won and lost often.
std::vector<LaidCard> PairedCards(std::mt19937& random, int total) {
    std::vector<LaidCard> cards;
    while (static_cast<int>(cards.size()) < total) {
        const int rank = 1 + static_cast<int>(random() % 13);
        const int copy = static_cast<int>(cards.size());
        cards.push_back({100 + copy, rank, 0});
        if (rank != kKingRank) cards.push_back({101 + copy, kPairSum - rank, 0});
    }
    cards.resize(static_cast<std::size_t>(total));
    std::shuffle(cards.begin(), cards.end(), random);
    return cards;
}

// Small random positions (the two or three bottom rows, a short stock and waste), each checked against a
// plain search of every legal step. This is what catches a shortcut of the solver that loses a win. The
// cards are drawn in pairs that add up to 13 (and lone Kings), cut short at the end, so that both answers
// come up often.
TEST(ExactSolver, AgreesWithExhaustiveSearchOnSmallPositions) {
    std::mt19937 random(12345);
    int wins = 0;
    int losses = 0;
    for (int round = 0; round < 100; ++round) {
        const int firstRow = 4 + static_cast<int>(random() % 2);
        const int stockSize = static_cast<int>(random() % 7);
        const int wasteSize = static_cast<int>(random() % 3);
        const int total = kSlotCount - SlotIndex(firstRow, 0) + stockSize + wasteSize;
        const std::vector<LaidCard> cards = PairedCards(random, total);

        Layout layout;
        layout.emptySlots = kAllSlots;
        int next = 0;
        for (int slot = SlotIndex(firstRow, 0); slot < kSlotCount; ++slot) {
            layout.pyramid[slot] = cards[next++];
            layout.emptySlots &= ~(1u << slot);
        }
        for (int i = 0; i < stockSize; ++i) layout.stock.push_back(cards[next++]);
        for (int i = 0; i < wasteSize; ++i) layout.waste.push_back(cards[next++]);
        const SolveOptions options{.stockRuns = 1 + static_cast<int>(random() % 3),
                                   .completion = random() % 2 ? Completion::Rows : Completion::ClearAll,
                                   .passes = round % 2 ? PassOrder::AllAtOnce : PassOrder::FewestFirst};
        const SolveResult result = Solve(layout, options);
        ASSERT_NE(result.verdict, Verdict::Unknown);
        const bool naive = NaiveWinnable(Table::From(layout, options.stockRuns), options.completion);
        ASSERT_EQ(result.verdict == Verdict::Winnable, naive) << "round " << round;
        if (naive) {
            ++wins;
            EXPECT_EQ(ReplayProblem(layout, options, result.line), "") << "round " << round;
        } else {
            ++losses;
        }
    }
    // Both answers must be well represented, or the comparison says little.
    EXPECT_GT(wins, 15);
    EXPECT_GT(losses, 15);
}

// A game under way: the slots from a random row down present, some emptied from the base up (a slot only
// once the two below it are), a stock of fewer than `stockBound` cards and a waste of fewer than
// `wasteBound`, drawn in pairs that add up to 13 (and lone Kings) so that both answers come up often.
Layout MidGamePosition(std::mt19937& random, int stockBound, int wasteBound) {
    Layout layout;
    const int firstRow = 3 + static_cast<int>(random() % 3);
    for (int s = 0; s < SlotIndex(firstRow, 0); ++s) layout.emptySlots |= 1u << s;
    for (int s = kSlotCount - 1; s >= SlotIndex(firstRow, 0); --s) {
        const std::uint32_t cover = SlotCoverMask(s);
        if ((layout.emptySlots & cover) == cover && random() % 4 == 0) layout.emptySlots |= 1u << s;
    }
    const int pyramidCards = CountSetBitsOf(~layout.emptySlots & kAllSlots);
    const int stockSize = static_cast<int>(random() % static_cast<unsigned>(stockBound));
    const int wasteSize = static_cast<int>(random() % static_cast<unsigned>(wasteBound));
    const int total = pyramidCards + stockSize + wasteSize;
    const std::vector<LaidCard> cards = PairedCards(random, total);
    int next = 0;
    for (int s = 0; s < kSlotCount; ++s)
        if (((layout.emptySlots >> s) & 1u) == 0) layout.pyramid[s] = cards[next++];
    for (int i = 0; i < stockSize; ++i) layout.stock.push_back(cards[next++]);
    for (int i = 0; i < wasteSize; ++i) layout.waste.push_back(cards[next++]);
    return layout;
}

// Positions of games under way, thousands of them: any shape the pyramid can be emptied to (a slot only
// once the two below it are), a stock and a waste of a few cards, the recycles left given by the position.
// Every cut-off of the solver meets positions like these; each verdict is checked against the plain search
// and each winning line replayed.
TEST(ExactSolver, AgreesWithExhaustiveSearchOnThousandsOfMidGamePositions) {
    std::mt19937 random(2468);
    int wins = 0;
    int losses = 0;
    ExactSolver solver;
    for (int round = 0; round < 3000; ++round) {
        Layout layout = MidGamePosition(random, 8, 5);
        layout.recyclesLeft = static_cast<int>(random() % 3);
        const SolveOptions options{.stockRuns = 1 + static_cast<int>(random() % 3), // overridden by the layout
                                   .completion = random() % 2 ? Completion::Rows : Completion::ClearAll,
                                   .passes = round % 2 ? PassOrder::AllAtOnce : PassOrder::FewestFirst};
        const SolveResult result = solver.Solve(layout, options);
        ASSERT_NE(result.verdict, Verdict::Unknown);
        const bool naive = NaiveWinnable(Table::From(layout, options.stockRuns), options.completion);
        ASSERT_EQ(result.verdict == Verdict::Winnable, naive) << "round " << round;
        if (naive) {
            ++wins;
            ASSERT_EQ(ReplayProblem(layout, options, result.line), "") << "round " << round;
        } else {
            ++losses;
        }
    }
    EXPECT_GT(wins, 600);
    EXPECT_GT(losses, 600);
}

// A cut-off the search holds back until it is deep in a search, asked instead at every chance on games under
// way with one or two recycles left (small positions never get that deep): each verdict is checked against the
// plain search and each winning line replayed. Each lost position (and each won one too, with `wonToo`) is
// searched again with the cut-off held back for good, to count the searches it took part in.
struct HeldBackCutCounts {
    int wins = 0;
    int losses = 0;
    int lossesCut = 0; // lost positions searched in fewer positions with the cut-off
    int changed = 0;   // positions searched in another number of positions with it
};

HeldBackCutCounts CrossCheckACutOffAskedAtEveryChance(std::mt19937& random, int rounds, int stockBound,
                                                      const std::function<SolveOptions(int round)>& asked,
                                                      std::uint64_t SolveOptions::*heldBackBy, bool wonToo) {
    HeldBackCutCounts counts;
    ExactSolver solver;
    for (int round = 0; round < rounds; ++round) {
        Layout layout = MidGamePosition(random, stockBound, 5);
        layout.recyclesLeft = 1 + static_cast<int>(random() % 2);
        const SolveOptions options = asked(round);
        const SolveResult result = solver.Solve(layout, options);
        EXPECT_NE(result.verdict, Verdict::Unknown) << "round " << round << ": " << PositionText(layout);
        const bool naive = NaiveWinnable(Table::From(layout, 1), options.completion);
        EXPECT_EQ(result.verdict == Verdict::Winnable, naive) << "round " << round << ": " << PositionText(layout);
        if (result.verdict == Verdict::Unknown || (result.verdict == Verdict::Winnable) != naive) return counts;
        if (naive) {
            ++counts.wins;
            EXPECT_EQ(ReplayProblem(layout, options, result.line), "") << "round " << round;
            if (!wonToo) continue;
        } else {
            ++counts.losses;
        }
        SolveOptions without = options;
        without.*heldBackBy = std::numeric_limits<std::uint64_t>::max();
        const std::uint64_t nodesWithout = solver.Solve(layout, without).nodes;
        counts.lossesCut += !naive && nodesWithout > result.nodes;
        counts.changed += nodesWithout != result.nodes;
    }
    return counts;
}

Completion EitherCompletion(std::mt19937& random) { return random() % 2 ? Completion::Rows : Completion::ClearAll; }

PassOrder EitherPassOrder(int round) { return round % 2 ? PassOrder::AllAtOnce : PassOrder::FewestFirst; }

// The verdicts of the heap and of the endless game, asked at every new set of cards: they must have refuted a
// good share of the lost positions.
TEST(ExactSolver, AgreesWithExhaustiveSearchWhenTheRelaxedGamesAreAskedAtEveryPosition) {
    std::mt19937 random(8642);
    const HeldBackCutCounts counts = CrossCheckACutOffAskedAtEveryChance(
        random, 1000, 9,
        [&](int round) {
            return SolveOptions{.completion = EitherCompletion(random),
                                .passes = EitherPassOrder(round),
                                .relaxedCheckAfter = 0};
        },
        &SolveOptions::relaxedCheckAfter, false);
    EXPECT_GT(counts.wins, 200);
    EXPECT_GT(counts.losses, 400);
    EXPECT_GT(counts.lossesCut, 8);
}

// The class games of the pass before the last, asked at every position of that pass: they must have refuted
// some of the lost positions that the search without them takes longer over.
TEST(ExactSolver, AgreesWithExhaustiveSearchWhenThePassGamesAreAskedAtEveryPosition) {
    std::mt19937 random(97);
    const HeldBackCutCounts counts = CrossCheckACutOffAskedAtEveryChance(
        random, 1500, 10,
        [&](int round) {
            return SolveOptions{.completion = EitherCompletion(random),
                                .passes = EitherPassOrder(round),
                                .passGamesAfter = 0};
        },
        &SolveOptions::passGamesAfter, false);
    EXPECT_GT(counts.wins, 300);
    EXPECT_GT(counts.losses, 500);
    EXPECT_GT(counts.lossesCut, 15);
}

// Games that must clear the deck, with the endless games of two rank classes tried at every look at the endless
// game (itself asked at every new set of cards): those games must have changed the search of a good share of
// the positions.
TEST(ExactSolver, AgreesWithExhaustiveSearchWhenTheEndlessGamesOfTwoClassesAreAskedAtEveryLook) {
    std::mt19937 random(97531);
    const HeldBackCutCounts counts = CrossCheckACutOffAskedAtEveryChance(
        random, 1000, 9,
        [&](int round) {
            return SolveOptions{.completion = Completion::ClearAll,
                                .passes = EitherPassOrder(round),
                                .relaxedCheckAfter = 0,
                                .endlessClassPairsAfter = 0};
        },
        &SolveOptions::endlessClassPairsAfter, true);
    EXPECT_GT(counts.wins, 150);
    EXPECT_GT(counts.losses, 300);
    EXPECT_GT(counts.changed, 30) << counts.wins << " " << counts.losses;
}

// The last pass with longer stocks, where the order of the stock decides most: the first position of each
// search gets the closest look (see CardsThatCanOnlyLeaveTooLateAreRefutedAtTheStart), and each of these
// positions is the first of its search.
TEST(ExactSolver, AgreesWithExhaustiveSearchInTheLastPassWithLongStocks) {
    std::mt19937 random(97531);
    int wins = 0;
    int refutedAtOnce = 0;
    int searchedLosses = 0;
    ExactSolver solver;
    for (int round = 0; round < 250; ++round) {
        Layout layout = MidGamePosition(random, 13, 3);
        layout.recyclesLeft = 0;
        const SolveOptions options{.completion = random() % 2 ? Completion::Rows : Completion::ClearAll};
        const SolveResult result = solver.Solve(layout, options);
        ASSERT_NE(result.verdict, Verdict::Unknown);
        const bool naive = NaiveWinnable(Table::From(layout, 1), options.completion);
        ASSERT_EQ(result.verdict == Verdict::Winnable, naive) << "round " << round << ": " << PositionText(layout);
        if (naive) {
            ++wins;
            ASSERT_EQ(ReplayProblem(layout, options, result.line), "") << "round " << round;
        } else if (result.nodes == 1) {
            ++refutedAtOnce;
        } else {
            ++searchedLosses;
        }
    }
    EXPECT_GT(wins, 40);
    EXPECT_GT(refutedAtOnce, 80);
    // Most losses are refuted at the first position now, so the losses that need a search (where the
    // cut-offs meet positions deep in a pass) are drawn on from the same positions until there are enough
    // of them; only those are checked against the plain search.
    for (int round = 0; round < 20'000 && searchedLosses < 20; ++round) {
        Layout layout = MidGamePosition(random, 13, 3);
        layout.recyclesLeft = 0;
        const SolveOptions options{.completion = random() % 2 ? Completion::Rows : Completion::ClearAll};
        const SolveResult result = solver.Solve(layout, options);
        ASSERT_NE(result.verdict, Verdict::Unknown);
        if (result.verdict != Verdict::Unwinnable || result.nodes == 1) continue;
        ASSERT_FALSE(NaiveWinnable(Table::From(layout, 1), options.completion))
            << "round " << round << ": " << PositionText(layout);
        ++searchedLosses;
    }
    EXPECT_GE(searchedLosses, 20);
}

// Full deals as the board lays them out: every winning line replays as legal play and wins. A node limit
// keeps the long refutations out; they say nothing about lines.
TEST(ExactSolver, WinningLinesOfFullDealsReplay) {
    ExactSolver solver;
    for (const Completion completion : {Completion::Rows, Completion::ClearAll}) {
        for (const int runs : {1, 3}) {
            int wins = 0;
            for (std::uint64_t seed = 0; seed < 30; ++seed) {
                const Layout layout = LayoutFromStartingCards(ShuffledDeck(seed));
                const SolveOptions options{
                    .stockRuns = runs, .completion = completion, .nodeLimit = 20'000, .passes = PassOrder::AllAtOnce};
                const SolveResult result = solver.Solve(layout, options);
                if (result.verdict != Verdict::Winnable) continue;
                ++wins;
                ASSERT_EQ(ReplayProblem(layout, options, result.line), "") << seed;
            }
            EXPECT_GT(wins, 0);
        }
    }
}

// The partner check gathers each rank class's cards with the processor's pext where it has a fast one, and
// with plain code elsewhere: both must search exactly the same positions to the same verdicts and lines, on
// full deals and on games under way (with a waste, so that the cards in it are gathered too).
TEST(ExactSolver, SearchesTheSamePositionsWithAndWithoutTheGatherInstruction) {
    if (!GatherInstructionFast()) GTEST_SKIP() << "this processor has no fast pext";
    struct Restore {
        ~Restore() { UseGatherInstruction(true); }
    } restore;
    ExactSolver solver;
    std::mt19937 random(4242);
    int positions = 0;
    for (int round = 0; round < 400; ++round) {
        Layout layout;
        if (round % 2 == 0) {
            layout = LayoutFromStartingCards(ShuffledDeck(static_cast<std::uint64_t>(round)));
        } else {
            layout = MidGamePosition(random, 13, 6);
            layout.recyclesLeft = static_cast<int>(random() % 3);
        }
        const SolveOptions options{.stockRuns = 3,
                                   .completion = round % 4 < 2 ? Completion::Rows : Completion::ClearAll,
                                   .nodeLimit = 50'000,
                                   .relaxedCheckAfter = 20};
        ASSERT_FALSE(UseGatherInstruction(false));
        const SolveResult plain = solver.Solve(layout, options);
        ASSERT_TRUE(UseGatherInstruction(true));
        const SolveResult gathered = solver.Solve(layout, options);
        ASSERT_EQ(plain.verdict, gathered.verdict) << "round " << round;
        ASSERT_EQ(plain.nodes, gathered.nodes) << "round " << round;
        ASSERT_EQ(plain.line, gathered.line) << "round " << round;
        positions += static_cast<int>(plain.nodes);
    }
    // Tens of thousands of positions compared, through every one of the solver's checks.
    EXPECT_GT(positions, 40'000);
}

TEST(BoardLayout, BoardDealsTheBaseRowFirstAndTheApexLast) {
    EXPECT_EQ(DealtSlot(0), SlotIndex(6, 0));
    EXPECT_EQ(DealtSlot(6), SlotIndex(6, 6));
    EXPECT_EQ(DealtSlot(7), SlotIndex(5, 0));
    EXPECT_EQ(DealtSlot(25), SlotIndex(1, 0));
    EXPECT_EQ(DealtSlot(27), SlotIndex(0, 0));
}

TEST(BoardLayout, RandomModeStacksTheStartingCardsInReverse) {
    std::vector<LaidCard> starting = ShuffledDeck(3);
    const Layout layout = LayoutFromStartingCards(starting);
    EXPECT_EQ(layout.pyramid[SlotIndex(6, 0)].id, starting[51].id); // the last starting card is dealt first
    EXPECT_EQ(layout.pyramid[SlotIndex(6, 6)].id, starting[45].id);
    EXPECT_EQ(layout.pyramid[SlotIndex(0, 0)].id, starting[24].id); // the apex is dealt last
    ASSERT_EQ(layout.stock.size(), 24u);
    EXPECT_EQ(layout.stock.front().id, starting[23].id); // the stock's top, the first card drawn
    EXPECT_EQ(layout.stock.back().id, starting[0].id);
    EXPECT_TRUE(layout.waste.empty());
    EXPECT_EQ(layout.emptySlots, 0u);
}

TEST(BoardLayout, RefusesAnythingButFiftyTwoCards) {
    const std::vector<LaidCard> short_(51);
    EXPECT_THROW(LayoutFromStartingCards(short_), platform::GameError);
    try {
        LayoutFromBoardOrder(short_);
    } catch (const platform::GameError& error) {
        EXPECT_STREQ(error.what(), "Layout needs 52 cards");
    }
}

} // namespace
