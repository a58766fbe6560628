/*
 * Reads the piles on the table into a solver layout, runs the exact solver on it and turns a
 * winning line into step records. A board that cannot be read gives no layout, and the solver is
 * then not run.
 */
#include "engine/solver/board_position.h"

#include <algorithm>

#include "engine/solver/board_layout.h"
#include "engine/solver/deal_maker.h"

namespace SolitaireEngine::Pyramid {

namespace {

// A pile from its top card down to its root (the root itself is not a card).
std::vector<LaidCard> TopDown(IBoardCardItem* top, bool& readable) {
    std::vector<LaidCard> cards;
    for (IBoardCardItem* card = top; card && !card->isRoot(); card = card->ParentCard()) {
        // The size test also ends a parent chain that loops. Failure goes through `readable`,
        // because an empty list is a valid result for an empty pile.
        if (card->Rank() < 1 || card->Rank() > kKingRank || cards.size() > static_cast<std::size_t>(kDealCardCount)) {
            readable = false;
            return {};
        }
        cards.push_back({card->Id(), card->Rank(), card->Suit()});
    }
    return cards;
}

} // namespace

std::optional<Layout> LayoutFromBoard(IBoardView& board) {
    const std::vector<IBoardCardItem*> slots = board.SlotRoots();
    if (slots.size() != static_cast<std::size_t>(kSlotCount)) return std::nullopt;
    Layout layout;
    for (int k = 0; k < kSlotCount; ++k) {
        const int slot = DealtSlot(k);
        IBoardCardItem* card = slots[k] ? slots[k]->ChildCard() : nullptr;
        if (!card) {
            // The bit is the solver's slot, not the board's index k; the two number the rows from
            // opposite ends.
            layout.emptySlots |= 1u << slot;
            continue;
        }
        if (card->Rank() < 1 || card->Rank() > kKingRank) return std::nullopt;
        layout.pyramid[slot] = {card->Id(), card->Rank(), card->Suit()};
    }
    bool readable = true;
    layout.stock = TopDown(board.GetLastStockCardFrom(), readable);
    layout.waste = TopDown(board.GetLastStockCardTo(), readable);
    // TopDown lists the top card first. The waste is turned round so that its top card is last,
    // while the stock keeps its top card first.
    std::reverse(layout.waste.begin(), layout.waste.end());
    if (!readable || layout.stock.size() + layout.waste.size() > static_cast<std::size_t>(kMaxDeckCards))
        return std::nullopt;
    // A negative count is passed on as 0, no recycles left.
    layout.recyclesLeft = std::max(board.RecyclesLeft(), 0);
    return layout;
}

PositionSolution SolveBoardPosition(IBoardView& board, std::uint64_t nodeLimit) {
    const std::optional<Layout> layout = LayoutFromBoard(board);
    if (!layout) return {};
    ExactSolver solver;
    const SolveOptions options{.completion = board.ClearsStockToo() ? Completion::ClearAll : Completion::Rows,
                               .nodeLimit = nodeLimit};
    SolveResult result = solver.Solve(*layout, options);
    PositionSolution solution;
    solution.verdict = result.verdict;
    // Commands stay empty for any other verdict, so a caller has to read the verdict to know why.
    if (result.verdict == Verdict::Winnable) solution.commands = SolutionCommands(result.line);
    return solution;
}

} // namespace SolitaireEngine::Pyramid
