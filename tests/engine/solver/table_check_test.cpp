// One step of a solver's line applied to a position, as the line player and its tests follow a game.

#include <gtest/gtest.h>

#include "engine/card.h"
#include "engine/solver/board_layout.h"
#include "engine/solver/deal_maker.h"
#include "engine/solver/exact_solver.h"
#include "engine/solver/table_check.h"

namespace {

using namespace SolitaireEngine::Pyramid;

LaidCard Card(int id) { return {id, SolitaireEngine::RankOfCardId(id), SolitaireEngine::SuitOfCardId(id)}; }

// Every step of the solver's winning lines is one of the moves the table allows, and the line ends with the
// pyramid empty.
TEST(AfterStep, FollowsTheSolversLinesMoveByMove) {
    int lines = 0;
    for (std::uint64_t seed = 0; seed < 30 && lines < 6; ++seed) {
        Layout at = LayoutFromStartingCards(ShuffledDeck(seed));
        const SolveResult solved = Solve(at, {.stockRuns = 3, .nodeLimit = 200'000});
        if (solved.verdict != Verdict::Winnable) continue;
        ++lines;
        at.recyclesLeft = 2;
        for (const Step& step : solved.line) {
            const std::optional<Layout> next = AfterStep(at, step);
            ASSERT_TRUE(next) << "seed " << seed;
            bool legal = false;
            for (const Layout& option : LegalSteps(at)) legal |= SameTable(option, *next);
            ASSERT_TRUE(legal) << "seed " << seed << ": " << DescribeChange(at, *next);
            at = *next;
        }
        EXPECT_EQ(at.emptySlots, (1u << kSlotCount) - 1) << "seed " << seed;
    }
    EXPECT_EQ(lines, 6);
}

// Steps the position does not allow give nothing, and the legal ones take exactly their cards.
TEST(AfterStep, RefusesWhatThePositionDoesNotAllow) {
    // The base row's first two slots hold a 6 and a 7 (both free), the slot above them a King (covered); a
    // Queen on the stock, an Ace on the waste.
    Layout layout;
    layout.emptySlots = (1u << kSlotCount) - 1;
    auto place = [&](int slot, int id) {
        layout.pyramid[slot] = Card(id);
        layout.emptySlots &= ~(1u << slot);
    };
    place(SlotIndex(6, 0), 6);  // 6 of suit 0
    place(SlotIndex(6, 1), 20); // 7 of suit 1
    place(SlotIndex(5, 0), 13); // King of suit 0, covered by both
    layout.stock = {Card(25)};  // Queen of suit 1
    layout.waste = {Card(40)};  // Ace of suit 3
    layout.recyclesLeft = 0;
    struct Case {
        const char* what;
        Step step;
        bool legal;
    } cases[] = {
        {"a free pair of 13", {StepKind::Pair, 6, 20}, true},
        {"stock top and waste top", {StepKind::Pair, 25, 40}, true},
        {"a pair that does not add up", {StepKind::Pair, 6, 40}, false},
        {"a covered King", {StepKind::King, 13, 13}, false},
        {"a King step on a 6", {StepKind::King, 6, 6}, false},
        {"a card that is not on the table", {StepKind::Pair, 7, 19}, false},
        {"a card paired with itself", {StepKind::Pair, 6, 6}, false},
        {"a draw", {StepKind::Draw}, true},
        {"a recycle with the stock full", {StepKind::Recycle}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(AfterStep(layout, c.step).has_value(), c.legal) << c.what;

    const Layout paired = *AfterStep(layout, {StepKind::Pair, 6, 20});
    EXPECT_EQ(paired.emptySlots, layout.emptySlots | (1u << SlotIndex(6, 0)) | (1u << SlotIndex(6, 1)));
    EXPECT_TRUE(AfterStep(paired, {StepKind::King, 13, 13})) << "uncovered now";
    const Layout drawn = *AfterStep(layout, {StepKind::Draw});
    ASSERT_EQ(drawn.waste.size(), 2u);
    EXPECT_EQ(drawn.waste.back().id, 25);
    EXPECT_FALSE(AfterStep(drawn, {StepKind::Draw})) << "the stock is empty";
    EXPECT_FALSE(AfterStep(drawn, {StepKind::Recycle})) << "no recycle left";
    Layout again = drawn;
    again.recyclesLeft = 1;
    const Layout recycled = *AfterStep(again, {StepKind::Recycle});
    EXPECT_TRUE(recycled.waste.empty());
    ASSERT_EQ(recycled.stock.size(), 2u);
    EXPECT_EQ(recycled.stock.front().id, 40) << "the waste's bottom card is drawn first again";
    EXPECT_EQ(recycled.recyclesLeft, 0);
}

} // namespace
