/*
 * Holds one game's deal with its recorded solution and reaches the solvers through two function
 * slots shared by the whole process. The solved-deal constructor and GetCurrentSolution call
 * whatever is registered there, so registration has to come before either is used. The remaining
 * methods answer questions about where cards lie, down to a flat list of every card with its zone
 * and index.
 */
#include "engine/solitaire.h"

#include "engine/board_view.h"

#include "platform/error.h"
#include "platform/log.h"

namespace SolitaireEngine {

Solitaire::Solitaire(std::vector<Model::Card> deck, std::vector<Model::ContractCommand> solution)
    : data(std::move(deck)), solutionCommands(std::move(solution)) {}

Solitaire::Solitaire() = default;

namespace {
// A function-local static is built on first use, so a solver can register during static
// initialisation of another source file. Until then the slot is empty and tests false.
SolveFunction& Solver() {
    static SolveFunction solve;
    return solve;
}
PositionSolveFunction& PositionSolver() {
    static PositionSolveFunction solve;
    return solve;
}
} // namespace

void Solitaire::SetSolveFunction(SolveFunction solve) { Solver() = std::move(solve); }

void Solitaire::SetPositionSolveFunction(PositionSolveFunction solve) { PositionSolver() = std::move(solve); }

Solitaire::Solitaire(bool isSolvedDeck, bool isOneCardSet) {
    if (!isSolvedDeck) return;
    if (!Solver()) platform::Raise(kNoSolver);
    // There is no limit on tries: the loop ends only when the solver succeeds, and each failure
    // puts a new random deal in `data`.
    while (true) {
        if (auto solved = Solver()(data, isOneCardSet)) {
            // The solver may have exchanged cards, so its deal must replace the one passed in or
            // the solution would not fit. Assigning in place keeps `logic` pointing at the right
            // object.
            data = Data(solved->deal);
            solutionCommands = std::move(solved->solution);
            return;
        }
        data = Data();
    }
}

std::vector<Model::ContractCommand> Solitaire::GetCurrentSolution(bool isOneCardSet) const {
    if (PositionSolver() && BoardView()) {
        // An empty answer here is final; the deal solver below is not tried, as it would start
        // from the deal and not from the table.
        if (auto solution = PositionSolver()()) return std::move(*solution);
        return {};
    }
    if (!Solver()) {
        platform::Log::Warning(kNoSolver);
        return {};
    }
    auto solved = Solver()(data.Copy(), isOneCardSet);
    return solved ? std::move(solved->solution) : std::vector<Model::ContractCommand>{};
}

bool Solitaire::IsIdInThronOrThronBase(int id) const {
    const IdResult found = data.IdAnalizator(id);
    return found.isInThron || found.isInThronBase;
}

bool Solitaire::IsIdInCommunityOrCommunityBase(int id) const {
    const IdResult found = data.IdAnalizator(id);
    return found.isInCommunity || found.isInCommunityBase;
}

std::vector<IDebugCardInfo> Solitaire::GetAllCards() {
    std::vector<IDebugCardInfo> cards;
    for (int c = 0; c < Data::CONTAINER_COUNT; ++c) {
        const auto& element = data.holder[c].element;
        for (std::size_t e = 0; e < element.size(); ++e) {
            const Model::Card& card = element[e];
            IDebugCardInfo info;
            info.id = card.id;
            info.isOpen = card.isOpened;
            info.rank = static_cast<IDebugCardInfo::Rank>(card.rank);
            info.suit = static_cast<IDebugCardInfo::Suit>(card.suit);
            info.zone = ZoneOfContainer(c);
            info.zoneIndex = ZoneIndexOfContainer(c, card.isOpened);
            if (c == Data::DECK_INDEX) {
                // Deck cards count within the face-down or face-up part they belong to, as the board's two
                // deck piles do.
                int index = 0;
                // For a deck whose cards are closed, closed, open, open, the last card (e = 3) has
                // one open card before it and gets index 1.
                for (std::size_t below = 0; below < e; ++below)
                    if (element[below].isOpened == card.isOpened) ++index;
                info.cardIndexInStack = index;
            } else {
                info.cardIndexInStack = static_cast<int>(e);
            }
            cards.push_back(info);
        }
    }
    return cards;
}

} // namespace SolitaireEngine
