#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/solver/exact_solver.h"

// A plain model of the table, written apart from the solver so that tests can check the solver's lines
// against rules it does not share code with: every step is checked for being legal where it is played.
namespace cardelia_test {

struct Table {
    std::vector<std::optional<SolitaireEngine::Pyramid::LaidCard>> slots; // 28, empty when removed
    std::vector<SolitaireEngine::Pyramid::LaidCard> stock;                // top first
    std::vector<SolitaireEngine::Pyramid::LaidCard> waste;                // bottom first
    int recyclesLeft = 0;

    static Table From(const SolitaireEngine::Pyramid::Layout& layout, int stockRuns);

    bool SlotFree(int slot) const;
    bool PyramidCleared() const;
    bool Won(SolitaireEngine::Pyramid::Completion completion) const;
    // Plays one step; an illegal one leaves the table as it was and returns the reason.
    std::optional<std::string> Play(const SolitaireEngine::Pyramid::Step& step);
    // Every legal step from here (Kings, pairs, draw, recycle).
    std::vector<SolitaireEngine::Pyramid::Step> LegalSteps() const;
};

// Plays a whole line; empty when every step was legal and the game is won at the end, else what went wrong.
std::string ReplayProblem(const SolitaireEngine::Pyramid::Layout& layout,
                          const SolitaireEngine::Pyramid::SolveOptions& options,
                          const std::vector<SolitaireEngine::Pyramid::Step>& line);

// Exhaustive search over every legal step with no shortcuts (it only remembers the lost tables it has
// seen): slow, for small positions only.
bool NaiveWinnable(const Table& table, SolitaireEngine::Pyramid::Completion completion);

} // namespace cardelia_test
