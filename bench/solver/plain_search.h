#pragma once

#include <cstdint>

#include "engine/solver/exact_solver.h"

// The yardstick for the exact solver: a plain depth-first search over every legal step (free Kings, pairs
// of free pyramid cards, the stock's top and the waste's top, a draw, a recycle) that remembers every
// position it has finished with and nothing more. No ordering tricks, no cut-offs, no merging of positions:
// it is slow, and plainly right.
namespace cardelia_bench {

struct PlainResult {
    SolitaireEngine::Pyramid::Verdict verdict = SolitaireEngine::Pyramid::Verdict::Unknown;
    std::uint64_t nodes = 0;
};

PlainResult PlainSolve(const SolitaireEngine::Pyramid::Layout& layout, int stockRuns,
                       SolitaireEngine::Pyramid::Completion completion, std::uint64_t nodeLimit);

} // namespace cardelia_bench
