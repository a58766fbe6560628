/*
 * Connects the exact solver to the game's facade, for a full deal and for the game on the board.
 * In both cases a win comes back as commands, while a proven loss and a search that gave up both
 * come back as nothing, so a caller can't tell them apart.
 */
#include "engine/solver/solve_function.h"

#include "engine/solver/board_layout.h"
#include "engine/solver/board_position.h"

namespace SolitaireEngine::Pyramid {

std::optional<SolvedDeal> SolveDealExactly(const Data& position, const DealRequirements& requirements) {
    // The position as dealt now: a copy's starting cards are its current containers.
    const Data dealt = position.Copy();
    const std::vector<Model::Card> starting = dealt.GetStartingCards();
    // Both counts are checked because a full number of cards could still be divided differently
    // between the pyramid and the deck.
    if (starting.size() != static_cast<std::size_t>(kDealCardCount) ||
        dealt.GetCountElementsInHolder(Data::DECK_INDEX) != kDealCardCount - kSlotCount)
        return std::nullopt;
    ExactSolver solver;
    const SolveResult result = solver.Solve(LayoutFromStartingCards(LaidCards(starting)), requirements.solve);
    if (result.verdict != Verdict::Winnable) return std::nullopt;
    return SolvedDeal{dealt.holder, SolutionCommands(result.line)};
}

std::optional<std::vector<Model::ContractCommand>> SolveTableExactly() {
    IBoardView* board = BoardView();
    if (!board) return std::nullopt;
    PositionSolution solution = SolveBoardPosition(*board);
    if (solution.verdict != Verdict::Winnable) return std::nullopt;
    // The commands are a member of a local, which a plain return would copy, hence the explicit
    // move.
    return std::move(solution.commands);
}

void UseExactSolverForSolvableDeals() {
    // The flag is ignored and the default requirements apply.
    Solitaire::SetSolveFunction([](const Data& position, bool /*isOneCardSet*/) { return SolveDealExactly(position); });
    Solitaire::SetPositionSolveFunction(SolveTableExactly);
}

} // namespace SolitaireEngine::Pyramid
