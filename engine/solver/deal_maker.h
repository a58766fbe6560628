#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/card.h"
#include "engine/contract_command.h"
#include "engine/solver/exact_solver.h"

// Random deals and proven-winnable deals for the deal lists, and their text forms.
namespace SolitaireEngine::Pyramid {

// The 52 cards in the engine's numbering (suit 0 to 3, rank 1 to 13 within a suit, id = suit * 13 + rank),
// shuffled by a generator seeded with `seed`: the same seed always gives the same order.
std::vector<LaidCard> ShuffledDeck(std::uint64_t seed);

// The seed of candidate `index` of a generator run: candidates are numbered, so a run split over several
// threads tries exactly the deals one thread would.
std::uint64_t CandidateSeed(std::uint64_t runSeed, std::uint64_t index);

struct DealRequirements {
    // Proven under one stock run in clear-all mode, the hardest setting: such a deal wins whatever number
    // of runs and whichever completion mode the player picks.
    SolveOptions solve{.stockRuns = 1, .completion = Completion::ClearAll, .nodeLimit = 2'000'000};
    // Deals a plain search wins almost without stepping back are too easy to be worth shipping: at least
    // this many positions must be searched to prove the deal with the partner check as the only cut-off
    // (Pruning::PartnerCheckOnly). That yardstick, not the solver's own count, also decides whether the
    // proof fits the node limit: every other cut-off makes the solver visit fewer positions, and a faster
    // solver must not change which deals the lists hold.
    std::uint64_t minNodes = 60;
};

struct SolvableDeal {
    std::vector<LaidCard> startingCards; // in the order of the engine's starting cards
    std::vector<Step> line;              // a winning line as the board deals the cards in random mode
    std::uint64_t nodes = 0;
};

struct CandidateOutcome {
    std::optional<SolvableDeal> deal; // set when the candidate is kept
    Verdict verdict = Verdict::Unknown;
    // Positions the yardstick search needed (0 when the solver found no win); above the node limit when it
    // gave up.
    std::uint64_t nodes = 0;
};

// Shuffles candidate `index` of a run and keeps it when the solver proves it winnable under the
// requirements and it is not trivial. The solver refutes the losers; only the winners pay for the yardstick.
CandidateOutcome TryCandidate(ExactSolver& solver, std::uint64_t runSeed, std::uint64_t index,
                              const DealRequirements& requirements);

// The starting cards as model cards: as a freshly dealt model has them, only the top card of each of the
// seven pyramid rows is opened.
std::vector<Model::Card> ModelCards(const std::vector<LaidCard>& startingCards);
std::vector<LaidCard> LaidCards(const std::vector<Model::Card>& cards);

// A line as step records: a pair or a King is a move of the first card onto the second (the King onto
// itself), a draw a one-card deck shift and a recycle a deck turn.
std::vector<Model::ContractCommand> SolutionCommands(const std::vector<Step>& line);

// The deal text and the solution text of the deal lists.
std::string DealText(const std::vector<LaidCard>& startingCards);
std::string SolutionText(const std::vector<Step>& line);

} // namespace SolitaireEngine::Pyramid
