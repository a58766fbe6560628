#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// An exact solver for the game as the board plays it: 28 pyramid slots in seven rows, a card free when
// neither of the two slots below it holds a card, pairs that add up to 13 and Kings alone, the stock's top
// and the waste's top both playable, one card drawn at a time, and a limited number of passes through the
// stock. It knows nothing of the board or of the model's containers; callers describe a position with a
// Layout (see board_layout.h for the one the board deals).
namespace SolitaireEngine::Pyramid {

inline constexpr int kRowCount = 7;
inline constexpr int kSlotCount = 28;
// The stock of a full deal; the solver refuses a longer stock (its state key has room for no more).
inline constexpr int kMaxDeckCards = 24;
inline constexpr int kKingRank = 13;
inline constexpr int kPairSum = 13;

// Slots are numbered row by row from the apex: row r holds slots r(r+1)/2 to r(r+1)/2 + r, left to right.
// A slot of row r at position p is covered by the slots of row r+1 at positions p and p+1.
int SlotIndex(int row, int position);
int SlotRow(int slot);
// Bit mask of the (zero or two) slots that cover a slot.
std::uint32_t SlotCoverMask(int slot);

struct LaidCard {
    int id = -1;
    int rank = 0;
    int suit = 0;
};

struct Layout {
    std::array<LaidCard, kSlotCount> pyramid{};
    // Bit s set: slot s is already empty (positions made by hand; a fresh deal has none).
    std::uint32_t emptySlots = 0;
    // The stock, top first: stock[0] is the next card a draw turns onto the waste.
    std::vector<LaidCard> stock;
    // The waste, bottom first: its last entry is the playable top. A recycle puts it back into the stock so
    // that its first entry is drawn first again.
    std::vector<LaidCard> waste;
    // Recycles still allowed in a game under way; below zero: as many as the options' stock runs give a
    // fresh deal. Cards already removed are simply not in the layout, so any position of a game can be
    // solved from where it stands.
    int recyclesLeft = -1;
};

// When the game counts as won.
enum class Completion {
    Rows,     // every pyramid row cleared
    ClearAll, // every row cleared and the stock and the waste empty too
};

// How the search spends the passes through the stock.
enum class PassOrder {
    FewestFirst, // prove or refute with one pass, then two, and so on
    AllAtOnce,   // search with every pass from the start: far quicker at the median and no slower at the worst
};

// Which cut-offs may refute a position.
enum class Pruning {
    Full,             // every cut-off the solver has
    PartnerCheckOnly, // the position table and the partner check alone: a fixed yardstick of how much a deal
                      // makes a plain search step back, which later cut-offs leave unchanged
};

struct SolveOptions {
    // Passes through the stock, as the settings' stockRuns: n passes allow n - 1 recycles (0 or less: none).
    int stockRuns = 1;
    Completion completion = Completion::Rows;
    // The search gives up (Verdict::Unknown) after expanding this many positions.
    std::uint64_t nodeLimit = 5'000'000;
    PassOrder passes = PassOrder::AllAtOnce;
    // A search on another thread gives up (Verdict::Unknown) soon after this turns true.
    const std::atomic<bool>* cancel = nullptr;
    Pruning pruning = Pruning::Full;
    // Once the search has expanded this many positions, each new set of cards it meets with a recycle in hand
    // is also tried in relaxed games without the limit on passes (the stock and the waste as one heap; and
    // when the deck must be cleared, the deck in its order): a quick refutation of many deals that lose
    // whatever the passes. Most searches end sooner, and for them it would not pay. A search that starts with
    // a recycle in hand also leaves the last pass's games of a few rank classes until then.
    std::uint64_t relaxedCheckAfter = 300;
    // Once the search has expanded this many positions, each position of the pass before the last is also
    // tried in the games of a few rank classes that play out this pass, recycle and play the last one: a
    // quick refutation of deals that are lost only through the number of passes, which the relaxed games
    // cannot see. Only the longest searches have such deals, and before them it would not pay.
    std::uint64_t passGamesAfter = 25'000;
    // A look at the relaxed game with the deck in its order that takes this many of its positions without
    // a verdict also tries that game on the cards of two rank classes alone, a quick refutation of most of
    // the sets of cards it takes long to refute; most looks end sooner, and for them it would not pay.
    std::uint64_t endlessClassPairsAfter = 64;
};

enum class Verdict { Winnable, Unwinnable, Unknown };

enum class StepKind {
    Pair,    // first and second: the two cards removed together
    King,    // first and second: the King, twice
    Draw,    // the stock's top onto the waste
    Recycle, // the waste back into the stock
};

struct Step {
    StepKind kind = StepKind::Draw;
    int first = -1;
    int second = -1;

    bool operator==(const Step&) const = default;
};

struct SolveResult {
    Verdict verdict = Verdict::Unknown;
    // The winning line when the verdict is Winnable, else empty.
    std::vector<Step> line;
    std::uint64_t nodes = 0;
};

const char* VerdictName(Verdict verdict);

class ClassGames;

// One solver keeps its position table between searches, so solving many deals in a row does not allocate
// for each one. Not thread-safe: give every thread its own.
class ExactSolver {
public:
    ExactSolver();
    ~ExactSolver();
    ExactSolver(const ExactSolver&) = delete;
    ExactSolver& operator=(const ExactSolver&) = delete;

    // Raises when the layout is not one the solver can hold (a stock and waste of more than 24 cards).
    SolveResult Solve(const Layout& layout, const SolveOptions& options);

private:
    class Search;
    class PositionTable;
    class ClassMemo;
    std::unique_ptr<PositionTable> table_;   // positions searched
    std::unique_ptr<PositionTable> losses_;  // finished losses, by cards alone
    std::unique_ptr<PositionTable> heap_;    // verdicts of the relaxed game with the deck as a heap, by cards alone
    std::unique_ptr<PositionTable> endless_; // verdicts of the relaxed game with endless passes, by cards alone
    std::unique_ptr<ClassMemo> memo_;
    std::unique_ptr<ClassGames> classGames_; // the last pass cut down to a few rank classes
};

// A one-off search with a solver of its own.
SolveResult Solve(const Layout& layout, const SolveOptions& options);

// Error text for a layout whose stock and waste together exceed what the solver holds.
inline constexpr const char* kTooManyDeckCards = "Solver can't hold more than 24 stock and waste cards";

} // namespace SolitaireEngine::Pyramid
