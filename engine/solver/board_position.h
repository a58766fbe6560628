#pragma once

#include <optional>
#include <vector>

#include "engine/board_view.h"
#include "engine/contract_command.h"
#include "engine/solver/exact_solver.h"

// The position on the board, however far the game has gone, in the solver's terms, and the solver's
// answer for it as the board's own step records.
namespace SolitaireEngine::Pyramid {

// The 28 slots (the board lists them base row first, as it deals), the stock from its top down, the
// waste from its bottom up and the recycles the board has left. Nothing when a slot list or a pile cannot
// be read (no slots, more than 52 cards, a card without a rank).
std::optional<Layout> LayoutFromBoard(IBoardView& board);

struct PositionSolution {
    Verdict verdict = Verdict::Unknown;
    std::vector<Model::ContractCommand> commands; // the winning play from here when Winnable
};

// Solves the board's position under its own rules (its recycles and completion mode).
PositionSolution SolveBoardPosition(IBoardView& board, std::uint64_t nodeLimit = 5'000'000);

} // namespace SolitaireEngine::Pyramid
