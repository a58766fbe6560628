#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/solver/exact_solver.h"

// The rules of the table in the solver's terms, to follow a game on the board action by action.
namespace SolitaireEngine::Pyramid {

// The same cards in the same places (slots, stock from its top, waste from its bottom) and recycles left.
bool SameTable(const Layout& a, const Layout& b);
// A whole deal before its first action: 28 cards on the slots, 24 in the stock, the waste empty.
bool IsFreshDeal(const Layout& layout);
// Every position one action leads to: a draw, a recycle of the waste, a free King removed, or two free
// cards of 13 removed (slot cards nothing covers, the stock's top, the waste's top).
std::vector<Layout> LegalSteps(const Layout& from);
// The position one step of a solver's line leads to; nothing when the step cannot be played from `from` (a
// card that is not playable there, a pair that does not add up, a draw from an empty stock, a recycle with
// none left).
std::optional<Layout> AfterStep(const Layout& from, const Step& step);
// Where the cards of `to` lie differently from `from`, in words ("card 7: slot 3 -> removed").
std::string DescribeChange(const Layout& from, const Layout& to);

// Follows a game: every position the board settles in must come from an earlier position of the same game
// (the undo of the actions since) by at most two legal actions, or be a fresh deal. The positions of the
// game are kept, so an undo is followed back along them.
class TableCheck {
public:
    static constexpr int kStepsBetweenLooks = 2; // actions the board may make between two looks

    // The board's position now: nothing when it follows from the game so far, else what differs from the
    // last position (and the board's position is taken as where the game goes on from).
    std::optional<std::string> Observe(const Layout& layout);
    void Reset() { history_.clear(); }
    size_t Positions() const { return history_.size(); }

private:
    std::vector<Layout> history_;
};

} // namespace SolitaireEngine::Pyramid
