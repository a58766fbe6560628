#pragma once

#include "engine/solitaire.h"
#include "engine/solver/deal_maker.h"

// The exact solver as the facade's solver for solvable deals (Solitaire::SetSolveFunction).
namespace SolitaireEngine::Pyramid {

// Lays the position's containers out as the board deals a random game (the pyramid rows, then the deck, as
// the starting cards are listed) and proves it under the requirements: one stock run in clear-all mode by
// default, so the deal wins whatever the player has chosen. A position that wins comes back unchanged
// with the winning line as step records; one that does not, that the solver gives up on, or that is not a
// full deal of 28 pyramid and 24 deck cards gives nothing.
std::optional<SolvedDeal> SolveDealExactly(const Data& position, const DealRequirements& requirements = {});

// The winning play from the position on the registered board (mid-game included), under the board's
// recycles and completion mode; nothing without a board, or when the position cannot be won.
std::optional<std::vector<Model::ContractCommand>> SolveTableExactly();

// Registers SolveDealExactly with the facade, so that Solitaire(true, ...) deals proven deals, and
// SolveTableExactly, so that GetCurrentSolution solves the game from wherever it stands.
void UseExactSolverForSolvableDeals();

} // namespace SolitaireEngine::Pyramid
