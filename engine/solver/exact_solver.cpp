#include "engine/solver/exact_solver.h"

#include <algorithm>
#include <bit>

#include "engine/solver/bit_gather.h"
#include "engine/solver/class_games.h"
#include "engine/solver/entry_table.h"
#include "platform/error.h"

namespace SolitaireEngine::Pyramid {

namespace {

constexpr std::uint32_t kAllSlots = (1u << kSlotCount) - 1;
// Recycles left are kept in 7 bits of the position key; more than that many passes never matter.
constexpr int kMaxRecycles = 127;

struct SlotGeometry {
    std::array<std::uint32_t, kSlotCount> cover{};
    // The slots a slot covers, directly or through others, and the slots that cover it: a card can never
    // pair with a card in one of these, as one of the two is always under the other.
    std::array<std::uint32_t, kSlotCount> related{};
    // The slots that must all be empty before a slot's card can go: the two covering it, theirs, and so on.
    std::array<std::uint32_t, kSlotCount> blockers{};
    std::array<int, kSlotCount> row{};
    // The blockers of any set of slots, seven slots at a time: entry k, bits b is everything that must be
    // gone before the slots 7k + (the bits of b) can go.
    static constexpr int kConeChunk = 7;
    std::array<std::array<std::uint32_t, 1u << kConeChunk>, kSlotCount / kConeChunk> coneOf{};
    // Likewise the slots lying directly on any of a set of slots: the ones those cards keep from being free.
    std::array<std::array<std::uint32_t, 1u << kConeChunk>, kSlotCount / kConeChunk> coveredBy{};

    SlotGeometry() {
        for (int r = 0; r < kRowCount; ++r) {
            for (int p = 0; p <= r; ++p) {
                const int slot = r * (r + 1) / 2 + p;
                row[slot] = r;
                if (r + 1 < kRowCount) {
                    const int below = (r + 1) * (r + 2) / 2 + p;
                    cover[slot] = (1u << below) | (1u << (below + 1));
                }
            }
        }
        // Everything below a slot, through the cover relation; rows are filled from the bottom up.
        std::array<std::uint32_t, kSlotCount> under{};
        for (int slot = kSlotCount - 1; slot >= 0; --slot) {
            under[slot] = cover[slot];
            for (int b = 0; b < kSlotCount; ++b) {
                if (cover[slot] & (1u << b)) under[slot] |= under[b];
            }
        }
        blockers = under;
        for (int slot = 0; slot < kSlotCount; ++slot) {
            related[slot] |= under[slot];
            for (int b = 0; b < kSlotCount; ++b) {
                if (under[slot] & (1u << b)) related[b] |= 1u << slot;
            }
        }
        for (std::size_t chunk = 0; chunk < coneOf.size(); ++chunk) {
            for (std::uint32_t bits = 0; bits < coneOf[chunk].size(); ++bits) {
                for (int b = 0; b < kConeChunk; ++b) {
                    if (((bits >> b) & 1u) == 0) continue;
                    const int slot = static_cast<int>(chunk) * kConeChunk + b;
                    coneOf[chunk][bits] |= under[slot];
                    for (int above = 0; above < kSlotCount; ++above) {
                        if (cover[above] & (1u << slot)) coveredBy[chunk][bits] |= 1u << above;
                    }
                }
            }
        }
    }
};

const SlotGeometry& Geometry() {
    static const SlotGeometry geometry;
    return geometry;
}

// Bit count without a library call (the build targets plain x86-64, which has no popcount instruction).
int CountBits(std::uint32_t x) {
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    return static_cast<int>((((x + (x >> 4)) & 0x0f0f0f0fu) * 0x01010101u) >> 24);
}

// Rank classes (r, 13 - r) for r = 1 to 6, each with a table of partner-check answers.
constexpr int kClassCount = 6;
constexpr int kClassMemoBits = 16; // a class of up to 8 cards: 8 bits present, 8 bits in the waste

} // namespace

int SlotIndex(int row, int position) { return row * (row + 1) / 2 + position; }

int SlotRow(int slot) { return Geometry().row.at(static_cast<std::size_t>(slot)); }

std::uint32_t SlotCoverMask(int slot) { return Geometry().cover.at(static_cast<std::size_t>(slot)); }

const char* VerdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::Winnable: return "winnable";
    case Verdict::Unwinnable: return "unwinnable";
    case Verdict::Unknown: return "unknown";
    }
    return "unknown";
}

// The solver's tables (see EntryTable): no entry of theirs is all ones, as its stock pointer field would read
// 31, past any stock.
class ExactSolver::PositionTable : public EntryTable {
public:
    explicit PositionTable(int keyBits) : EntryTable(keyBits, std::size_t{1} << 16) {}
};

namespace {

// Positions searched so far: the position's cards and stock pointer (57 bits of an entry) with the most
// recycles it is known to be lost with (the top 7 bits). A position lost with r + 1 recycles left is lost
// with r too, as the recycle it has in hand can simply go unused, so one entry answers for every number of
// recycles up to the stored one.
constexpr int kVisitedKeyBits = 57;
// Finished losses by cards alone (the pyramid's and the deck's, 52 bits of an entry), with the pointer and
// the recycles of the loss in the top bits. From a position the game can draw on to any later pointer with
// the same cards, and with a recycle in hand reach every pointer with one recycle fewer; so a loss at
// pointer p with r recycles is a loss at every pointer from p on with r, and at every pointer with fewer.
// One entry keeps the widest such loss. Only searches that have finished are recorded: a position still
// being searched says nothing yet about the draws it is exploring.
constexpr int kLossKeyBits = 52;
// A verdict of the heap game or of the endless game (see Search::HeapVerdict and Search::EndlessVerdict) has
// the same key as a loss; the bit above it is set for a win. One look at a set of cards searches at most this
// many positions of either game, and each of the endless games of two rank classes before it (see
// Search::EndlessClassPairLost) at most the last.
constexpr std::uint64_t kHeapSearchLimit = 10'000;
constexpr std::uint64_t kEndlessSearchLimit = 2'000;
constexpr std::uint64_t kEndlessClassPairLimit = 500;
constexpr int kRecycleShift = 57;

int EntryRecycles(std::uint64_t entry) { return static_cast<int>(entry >> kRecycleShift); }
int EntryPointer(std::uint64_t entry) { return static_cast<int>((entry >> kLossKeyBits) & 31u); }

} // namespace

// Answers of the partner check per rank class, by which of the class's cards are left and which of them
// lie in the waste: the same few combinations come up again and again across a search.
class ExactSolver::ClassMemo {
public:
    ClassMemo() : answers_(static_cast<std::size_t>(kClassCount) << kClassMemoBits, 0) {}

    // 0 unknown, 1 matchable, 2 not.
    std::uint8_t& At(int rankClass, std::uint32_t index) {
        const std::size_t at = (static_cast<std::size_t>(rankClass) << kClassMemoBits) | index;
        return answers_[at];
    }
    void Remember(int rankClass, std::uint32_t index, bool matchable) {
        At(rankClass, index) = matchable ? 1 : 2;
        touched_.push_back((static_cast<std::uint32_t>(rankClass) << kClassMemoBits) | index);
    }
    void Clear() {
        for (const std::uint32_t at : touched_) answers_[at] = 0;
        touched_.clear();
    }

private:
    std::vector<std::uint8_t> answers_;
    std::vector<std::uint32_t> touched_;
};

// One search. The stock and the waste are one sequence of deck cards in drawing order with a pointer: the
// cards before it that are still there form the waste (its top is the last of them), the cards from it on
// form the stock (its top is the first of them). A recycle only moves the pointer back to the start, which
// is exactly what the board does: the first card drawn in one pass is the first drawn in the next.
// The pointer is kept just past the waste's top card, so positions that differ only in where it sits among
// removed cards are one position.
class ExactSolver::Search {
public:
    // A time for every card, in the one numbering of Deadlocked (see TooLate).
    using Times = std::array<int, kSlotCount + kMaxDeckCards>;

    Search(const Layout& layout, const SolveOptions& options, PositionTable& table, PositionTable& losses,
           PositionTable& heap, PositionTable& endless, ClassMemo& memo, ClassGames& classGames)
        : table_(table), losses_(losses), heap_(heap), endless_(endless), memo_(memo), classGames_(classGames),
          completion_(options.completion), nodeLimit_(options.nodeLimit), cancel_(options.cancel) {
        startEmpty_ = layout.emptySlots & kAllSlots;
        for (int s = 0; s < kSlotCount; ++s) {
            pyramidRank_[s] = layout.pyramid[s].rank;
            pyramidId_[s] = layout.pyramid[s].id;
            if ((startEmpty_ & (1u << s)) == 0 && pyramidRank_[s] >= 1 && pyramidRank_[s] <= kKingRank)
                pyramidByRank_[pyramidRank_[s]] |= 1u << s;
        }
        for (const LaidCard& card : layout.waste) AddDeckCard(card);
        for (const LaidCard& card : layout.stock) AddDeckCard(card);
        allDeck_ = (1u << deckCount_) - 1;
        for (int d = 0; d < deckCount_; ++d)
            if (deckRank_[d] >= 1 && deckRank_[d] <= kKingRank) deckOfRank_[d] = deckByRank_[deckRank_[d]];
        for (int rank = 1; rank <= kKingRank; ++rank)
            rankBits_[rank] = std::uint64_t{pyramidByRank_[rank]} | (std::uint64_t{deckByRank_[rank]} << kSlotCount);
        kingBits_ = rankBits_[kKingRank];
        for (int c = 0; c < kSlotCount + deckCount_; ++c) {
            const int partner = kPairSum - CardRank(c);
            if (partner >= 0 && partner <= kKingRank) partnersOf_[c] = rankBits_[partner];
            if (CardRank(c) >= 0 && CardRank(c) <= kKingRank) classBits_[c] = rankBits_[CardRank(c)] | partnersOf_[c];
            if (CardRank(c) < 1 || CardRank(c) > kKingRank) strayRanks_ |= std::uint64_t{1} << c;
        }
        for (int low = 1; low <= kClassCount; ++low) {
            ClassCards& cards = classes_[low - 1];
            for (const int rank : {low, kPairSum - low}) {
                for (std::uint32_t m = pyramidByRank_[rank]; m != 0; m &= m - 1)
                    if (cards.count < 16) cards.cards[cards.count++] = {true, std::countr_zero(m)};
                for (std::uint32_t m = deckByRank_[rank]; m != 0; m &= m - 1)
                    if (cards.count < 16) cards.cards[cards.count++] = {false, std::countr_zero(m)};
                if (rank == low) cards.leftCount = cards.count;
            }
            // In the one numbering of Deadlocked, from the lowest card up: the order GatherBits packs them in.
            std::uint64_t lowCards = 0;
            for (int j = 0; j < cards.count; ++j) {
                const Item& item = cards.cards[j];
                const std::uint64_t card = std::uint64_t{1} << (item.pyramid ? item.index : kSlotCount + item.index);
                cards.mask |= card;
                if (j < cards.leftCount) lowCards |= card;
            }
            int j = 0;
            for (std::uint64_t m = cards.mask; m != 0; m &= m - 1, ++j) {
                const int card = std::countr_zero(m);
                const Item item{card < kSlotCount, card < kSlotCount ? card : card - kSlotCount};
                cards.cards[j] = item;
                cards.card[j] = static_cast<std::uint8_t>(card);
                if ((lowCards >> card) & 1u) cards.low |= 1u << j;
                (item.pyramid ? classPyramid_ : classDeck_)[low - 1] |= 1u << item.index;
            }
        }
        startPointer_ = static_cast<int>(layout.waste.size());
        startRecycles_ = std::clamp(layout.recyclesLeft >= 0 ? layout.recyclesLeft : options.stockRuns - 1, 0,
                                    kMaxRecycles);
        widen_ = options.passes == PassOrder::FewestFirst;
        fullPruning_ = options.pruning == Pruning::Full;
        if (fullPruning_) StartClassGames();
        relaxedCheckAfter_ = options.relaxedCheckAfter;
        passGamesAfter_ = options.passGamesAfter;
        endlessClassPairsAfter_ = options.endlessClassPairsAfter;
    }

    SolveResult Run() {
        SolveResult result;
        // Widen the number of recycles one at a time. A deal that wins with fewer passes wins with more, and
        // is found far sooner where the last pass prunes hardest; a position's worth does not depend on how
        // many passes the game started with, so every loss learnt in a narrower round stays in the table.
        bool won = false;
        for (int recycles = widen_ ? 0 : startRecycles_; recycles <= startRecycles_ && !won && !aborted_; ++recycles) {
            lastRemoval_ = {Canonical(0, startPointer_), recycles};
            sameCardsChecked_ = false;
            won = Visit(startEmpty_, 0, Canonical(0, startPointer_), recycles, nullptr);
        }
        result.nodes = nodes_ + heapNodes_ + endlessNodes_;
        if (won) {
            result.verdict = Verdict::Winnable;
            std::reverse(line_.begin(), line_.end());
            result.line = std::move(line_);
        } else {
            result.verdict = aborted_ ? Verdict::Unknown : Verdict::Unwinnable;
        }
        return result;
    }

private:
    void StartClassGames() {
        ClassGames::Cards cards;
        cards.pyramidRank = pyramidRank_;
        cards.pyramidPresent = ~startEmpty_ & kAllSlots;
        cards.deckRank = deckRank_;
        cards.deckCount = deckCount_;
        cards.deckMustGo = completion_ == Completion::ClearAll;
        classGames_.Start(cards);
    }

    // The cards of a position whose games of a few rank classes were found won, for the positions after it.
    struct ClassGameParent {
        std::uint32_t pyramidLeft = 0;
        std::uint32_t deckLeft = 0;
        int stockTop = 0;
    };

    // In the last pass, whether the game cut down to two, three or four rank classes is lost for some of
    // them (see ClassGames). A game none of whose cards moved since the position before (which passed) is
    // still won, so after the first position only the games of the classes that moved are looked at, and
    // only the widest of them: each looks at the games inside it first, and every narrower game with a class
    // that moved lies inside one of those. Four classes only when the whole search is in the last pass: with
    // recycles in hand the last passes are many and short, and there they cost more than they cut.
    bool ClassGameLost(std::uint32_t removed, std::uint32_t removedDeck, int pointer, ClassGameParent& mine) {
        mine.deckLeft = ~removedDeck & allDeck_;
        const std::uint32_t stock = mine.deckLeft & ~((1u << pointer) - 1);
        mine.stockTop = stock == 0 ? deckCount_ : std::countr_zero(stock);
        mine.pyramidLeft = ~removed & kAllSlots;
        const int widest = startRecycles_ == 0 ? 4 : 3;
        if (classGameParent_ == nullptr) {
            // The narrow games first: they are the cheapest to lose.
            for (int width = 2; width <= widest; ++width)
                if (classGames_.Lost(mine.pyramidLeft, mine.deckLeft, mine.stockTop, width)) return true;
            return false;
        }
        const ClassGameParent& parent = *classGameParent_;
        const std::uint32_t classes = MovedClasses(parent, mine);
        return classes != 0 && classGames_.Lost(mine.pyramidLeft, mine.deckLeft, mine.stockTop, widest, classes);
    }

    // The rank classes with a card that left, or that the stock top went past, between two positions.
    std::uint32_t MovedClasses(const ClassGameParent& parent, const ClassGameParent& mine) const {
        const int low = std::min(parent.stockTop, mine.stockTop);
        const int high = std::max(parent.stockTop, mine.stockTop);
        const std::uint32_t drawn = ((1u << high) - 1) & ~((1u << low) - 1);
        return classGames_.ClassesOf(parent.pyramidLeft ^ mine.pyramidLeft, (parent.deckLeft ^ mine.deckLeft) | drawn);
    }

    // In the pass before the last, whether the game cut down to four rank classes, with the recycle still in
    // hand, is lost for some of them (see ClassGames::LostWithARecycle). Any game of them that is lost
    // proves the position lost, so leaving games out only refutes less, and only a few are looked at each
    // time, the ones lost most lately first: they keep most refutations at a fraction of the table's probes.
    // As in the last pass, after the first position only the games of the classes that moved since the
    // position before are looked at: the others are as they were there.
    // Four classes: the deals lost only through the passes are lost by a narrow margin (those of the bench
    // win with one pass more), and three classes of them mostly win the two passes.
    bool PassGameLost(std::uint32_t removed, std::uint32_t removedDeck, int pointer, ClassGameParent& mine) {
        constexpr int kWidth = 4;
        constexpr int kGamesAtFirst = 4;
        constexpr int kGamesAfterAMove = 2;
        mine.deckLeft = ~removedDeck & allDeck_;
        const std::uint32_t stock = mine.deckLeft & ~((1u << pointer) - 1);
        mine.stockTop = stock == 0 ? deckCount_ : std::countr_zero(stock);
        mine.pyramidLeft = ~removed & kAllSlots;
        if (passGameParent_ == nullptr) {
            return classGames_.LostWithARecycle(mine.pyramidLeft, mine.deckLeft, mine.stockTop, kWidth,
                                                ClassGames::kAllClasses, kGamesAtFirst);
        }
        const ClassGameParent& parent = *passGameParent_;
        const std::uint32_t classes = MovedClasses(parent, mine);
        return classes != 0 && classGames_.LostWithARecycle(mine.pyramidLeft, mine.deckLeft, mine.stockTop, kWidth,
                                                            classes, kGamesAfterAMove);
    }

    // Whether to look at the class games of the pass before the last once more, counting the look. In some
    // deals they refute few positions (a few in a hundred) and the looks cost more than the positions they
    // save, so once a search has looked many times they go on only while at least one look in seven
    // refutes its position. Leaving them out only refutes less, so this changes no verdict.
    bool PassGamesPay() {
        constexpr std::uint64_t kLooksBeforeJudging = 5'000;
        constexpr std::uint64_t kLooksPerCut = 7;
        if (passGameLooks_ > kLooksBeforeJudging && passGameCuts_ * kLooksPerCut < passGameLooks_) return false;
        ++passGameLooks_;
        return true;
    }

    // Points the positions after this one at its cards while it explores them, and back when it is done.
    template <typename Cards> struct ParentScope {
        const Cards*& parent;
        const Cards* saved;
        ParentScope(const Cards*& at, const Cards* mine) : parent(at), saved(at) { at = mine; }
        ~ParentScope() { parent = saved; }
        ParentScope(const ParentScope&) = delete;
        ParentScope& operator=(const ParentScope&) = delete;
    };

    // The cards of a position that passed the partner check (or had the cards of one that did), for the
    // positions after it: a rank class whose cards, and which of them lie in the waste, are the same as
    // there is matchable still, so only the classes that moved are looked at again.
    struct MatchableParent {
        std::uint32_t pyramidLeft = 0;
        std::uint32_t deckLeft = 0;
        std::uint32_t waste = 0;
    };

    // The rank classes of Matchable whose cards differ between the position before and this one.
    std::uint32_t MovedClasses(const MatchableParent& mine) const {
        if (matchableParent_ == nullptr) return (1u << kClassCount) - 1;
        const MatchableParent& parent = *matchableParent_;
        const std::uint32_t pyramid = parent.pyramidLeft ^ mine.pyramidLeft;
        const std::uint32_t deck = (parent.deckLeft ^ mine.deckLeft) | (parent.waste ^ mine.waste);
        std::uint32_t classes = 0;
        for (int c = 0; c < kClassCount; ++c)
            if ((classPyramid_[c] & pyramid) != 0 || (classDeck_[c] & deck) != 0) classes |= 1u << c;
        return classes;
    }

    void AddDeckCard(const LaidCard& card) {
        deckRank_[deckCount_] = card.rank;
        deckId_[deckCount_] = card.id;
        if (card.rank >= 1 && card.rank <= kKingRank) deckByRank_[card.rank] |= 1u << deckCount_;
        ++deckCount_;
    }

    // The pointer placed just past the last deck card before it that is still there.
    static int Canonical(std::uint32_t removedDeck, int pointer) {
        const std::uint32_t below = ~removedDeck & ((1u << pointer) - 1);
        return below == 0 ? 0 : std::bit_width(below);
    }

    bool Won(std::uint32_t removed, std::uint32_t removedDeck) const {
        if (removed != kAllSlots) return false;
        return completion_ == Completion::Rows || removedDeck == allDeck_;
    }

    // The recorded loss of a set of cards, as one position found it, for a draw or a recycle after it.
    static constexpr std::uint64_t kNoLoss = ~std::uint64_t{0}; // no entry (no entry is all ones)
    struct KnownLoss {
        std::uint64_t cards = 0;
        std::uint64_t entry = kNoLoss;
    };

    // Plays one step and searches on from there; on a win the step joins the line (which is built backwards).
    // Play and Visit are inlined into Explore, so that the search's recursion takes one call a position: a
    // deep line of calls runs past what the processor can predict of the returns.
    [[gnu::always_inline]] bool Play(const Step& step, std::uint32_t removed, std::uint32_t removedDeck, int pointer,
                                     int recycles, const KnownLoss* before = nullptr) {
        pointer = Canonical(removedDeck, pointer);
        const bool removes = step.kind == StepKind::Pair || step.kind == StepKind::King;
        if (!removes && fullPruning_ && Repeats(pointer, recycles)) return false;
        const Reached saved = lastRemoval_;
        if (removes) lastRemoval_ = {pointer, recycles};
        sameCardsChecked_ = !removes && recycles > 0;
        const bool won = Visit(removed, removedDeck, pointer, recycles, before);
        lastRemoval_ = saved;
        if (!won) return false;
        line_.push_back(step);
        return true;
    }

    // Whether a position reached by draws and recycles alone since the last removal has the cards of one
    // still being searched on the way here, at the same pointer, with more recycles: that one can reach
    // everything this one can, so this one adds nothing. Since the last removal the path has drawn on from
    // its pointer with its recycles, then gone through whole passes with one recycle fewer each.
    bool Repeats(int pointer, int recycles) const {
        return recycles < lastRemoval_.recycles - 1 ||
               (recycles == lastRemoval_.recycles - 1 && pointer >= lastRemoval_.pointer);
    }

    // In the last pass of a game that need not clear the stock, the waste from its highest stuck card down
    // can never be played again (see Matchable): whether those cards are there or gone makes no difference,
    // so they count as gone, and positions that differ only in them are one position.
    void ForgetBuriedWaste(std::uint32_t removed, std::uint32_t& removedDeck, int& pointer, int recycles) const {
        if (recycles != 0 || completion_ != Completion::Rows || pointer == 0) return;
        const std::uint32_t pyramidLeft = ~removed & kAllSlots;
        const std::uint32_t deckLeft = ~removedDeck & allDeck_;
        const std::uint32_t stuck = StuckWaste(pyramidLeft, deckLeft, pointer);
        if (stuck == 0) return;
        removedDeck |= (2u << (std::bit_width(stuck) - 1)) - 1;
        pointer = Canonical(removedDeck, pointer);
    }

    // The waste cards with no partner left in the pyramid or the stock: in the last pass such a card can
    // never leave (two waste cards never meet), nor can anything under it.
    std::uint32_t StuckWaste(std::uint32_t pyramidLeft, std::uint32_t deckLeft, int pointer) const {
        const std::uint32_t waste = deckLeft & ((1u << pointer) - 1);
        const std::uint32_t stock = deckLeft & ~waste;
        std::uint32_t stuck = 0;
        for (int rank = 1; rank < kKingRank; ++rank) {
            const int partner = kPairSum - rank;
            if ((pyramidByRank_[partner] & pyramidLeft) == 0 && (deckByRank_[partner] & stock) == 0)
                stuck |= deckByRank_[rank];
        }
        return stuck & waste;
    }

    [[gnu::always_inline]] bool Visit(std::uint32_t removed, std::uint32_t removedDeck, int pointer, int recycles,
                                      const KnownLoss* before) {
        if (Won(removed, removedDeck)) return true;
        ForgetBuriedWaste(removed, removedDeck, pointer, recycles);
        const std::uint64_t deckAndPyramid = std::uint64_t{removed} | (std::uint64_t{removedDeck} << 28);
        if (!fullPruning_) {
            if (!EnterVisited(deckAndPyramid | (std::uint64_t(pointer) << kLossKeyBits), recycles)) return false;
            return Explore(removed, removedDeck, pointer, recycles, kNoLoss);
        }
        // The losses of one set of cards are ordered (more recycles, then an earlier pointer, covers the
        // rest), so the widest one recorded answers for all of them; and no step ever leads back to a
        // position still being searched (each removes cards, draws or spends a recycle). So the losses alone
        // say everything the table of positions searched would.
        // A draw or a recycle that keeps the cards (after the buried waste has gone) meets the entry the
        // position before it found: no loss of these cards has been recorded since, as every position searched
        // in between has fewer cards. Nor need its own loss be recorded: the draw or the recycle is the last
        // step of the position before, which records a wider loss of the same cards the moment it is back,
        // before anything reads the table again.
        const bool same = before != nullptr && before->cards == deckAndPyramid;
        const std::uint64_t entry = same ? before->entry : LossEntry(deckAndPyramid);
        if (LossCovers(entry, pointer, recycles)) return false;
        const bool won = Explore(removed, removedDeck, pointer, recycles, entry);
        if (!won && !aborted_ && !same) RecordLoss(deckAndPyramid, pointer, recycles);
        return won;
    }

    // The recorded loss of a set of cards, or kNoLoss.
    std::uint64_t LossEntry(std::uint64_t cards) const {
        const std::uint64_t* entry = losses_.Find(cards);
        return entry == nullptr ? kNoLoss : *entry;
    }

    // False when the position is already known lost with at least this many recycles; else records it as
    // lost with them (a search that wins instead stops at once, so the record is never read again) and
    // returns true.
    bool EnterVisited(std::uint64_t cards, int recycles) {
        const std::uint64_t entry = cards | (std::uint64_t(recycles) << kRecycleShift);
        bool made = false;
        std::uint64_t& slot = table_.Slot(cards, entry, made);
        if (made) return true;
        if (EntryRecycles(slot) >= recycles) return false;
        slot = entry;
        return true;
    }

    // True when a recorded loss (kNoLoss: none) covers this position.
    static bool LossCovers(std::uint64_t entry, int pointer, int recycles) {
        if (entry == kNoLoss) return false;
        const int lostRecycles = EntryRecycles(entry);
        return lostRecycles > recycles || (lostRecycles == recycles && EntryPointer(entry) <= pointer);
    }

    void RecordLoss(std::uint64_t cards, int pointer, int recycles) {
        const std::uint64_t entry = cards | (std::uint64_t(pointer) << kLossKeyBits) |
                                    (std::uint64_t(recycles) << kRecycleShift);
        bool made = false;
        std::uint64_t& slot = losses_.Slot(cards, entry, made);
        if (made) return;
        const int lostRecycles = EntryRecycles(slot);
        if (recycles > lostRecycles || (recycles == lostRecycles && pointer < EntryPointer(slot))) slot = entry;
    }

    // Everything after the position tables: the count, the cut-offs and the steps.
    // `lossEntry`: the recorded loss of its cards that Visit found (kNoLoss: none).
    bool Explore(std::uint32_t removed, std::uint32_t removedDeck, int pointer, int recycles, std::uint64_t lossEntry) {
        if (++nodes_ + heapNodes_ + endlessNodes_ > nodeLimit_ ||
            (cancel_ && (nodes_ & 1023) == 0 && cancel_->load(std::memory_order_relaxed))) {
            aborted_ = true;
            return false;
        }
        // Before the last pass the two checks look at which cards are left and nothing else, so after a
        // draw or a recycle that leaves one in hand they answer as they did one step back.
        const bool checked = sameCardsChecked_;
        sameCardsChecked_ = false;
        // Deep in a search with a recycle in hand the heap game is asked below. When it is already known to
        // win these cards, its first position passed the two checks, and with a recycle in hand they read
        // the deck's cards only by rank (see HeapExplore): they pass here too, and the dependency check, the
        // dear one, is not made again. Its entry is fetched while the partner check runs. Only when the deck
        // need not be cleared: there the heap is always asked, while with the endless game and its lines
        // the look costs more than it saves (clear-all deal 4886: 51.5 -> 54.5 ms).
        const bool relaxed = !checked && fullPruning_ && recycles > 0 && nodes_ > relaxedCheckAfter_;
        const std::uint32_t heapKey = relaxed ? HeapKey(removedDeck) : 0;
        const bool heapAsked = relaxed && completion_ == Completion::Rows;
        if (heapAsked) heap_.Prefetch(std::uint64_t{removed} | (std::uint64_t{heapKey} << kSlotCount));
        MatchableParent matched{~removed & kAllSlots, ~removedDeck & allDeck_, 0};
        if (recycles == 0) matched.waste = matched.deckLeft & ((1u << pointer) - 1);
        if (!checked && !Matchable(removed, removedDeck, pointer, recycles, MovedClasses(matched))) return false;
        const bool passes = checked || (heapAsked && HeapKnownWon(removed, heapKey));
        const ParentScope<MatchableParent> matchedScope(matchableParent_, &matched);
        ClassGameParent mine;
        // A search that starts with recycles in hand mostly ends within a few hundred positions, and there the
        // class games of its last passes cost more than they save: they wait, as the relaxed games do.
        const bool classGamesWon = recycles == 0 && fullPruning_ &&
                                   (startRecycles_ == 0 || nodes_ > relaxedCheckAfter_);
        if (classGamesWon && ClassGameLost(removed, removedDeck, pointer, mine)) return false;
        const ParentScope<ClassGameParent> scope(classGameParent_, classGamesWon ? &mine : nullptr);
        if (!passes && fullPruning_) {
            // In the last pass the search's first position gets a closer look, with the times: a deal
            // refuted there costs one position, while further in the closer look costs more than it saves.
            if (recycles == 0 && nodes_ == 1) {
                Times soonest;
                if (TooLate(removed, removedDeck, pointer, soonest) ||
                    Deadlocked<true>(removed, removedDeck, pointer, recycles, soonest))
                    return false;
            } else if (Deadlocked<false>(removed, removedDeck, pointer, recycles, noTimes_)) {
                return false;
            }
        }

        // Deep in a search with a recycle in hand, each new set of cards also gets the verdicts of the heap
        // and, when the deck must be cleared, of the endless game.
        EndlessWitness witness;
        if (relaxed) {
            const bool endless = completion_ == Completion::ClearAll;
            // A line that clears the endless game clears the heap too: each of its steps is a step there.
            if (!endless || endlessWitness_ == nullptr ||
                !WitnessStillWins(*endlessWitness_, removed, removedDeck, witness)) {
                heapLimit_ = heapNodes_ + kHeapSearchLimit;
                if (HeapVerdict(removed, heapKey, true) == Heap::Lost) return false;
                if (endless) {
                    // A short look first; only a game that takes longer gets the games of two rank classes.
                    endlessLimit_ = endlessNodes_ + endlessClassPairsAfter_;
                    Endless verdict = EndlessVerdict(removed, removedDeck);
                    if (verdict == Endless::Unknown) {
                        if (EndlessClassPairLost(removed, removedDeck)) return false;
                        endlessLimit_ = endlessNodes_ + kEndlessSearchLimit;
                        verdict = EndlessVerdict(removed, removedDeck);
                    }
                    if (verdict == Endless::Lost) return false;
                    if (verdict == Endless::Won) EndlessLine(removed, removedDeck, witness);
                }
            }
        }
        const ParentScope<EndlessWitness> witnessScope(endlessWitness_,
                                                       witness.count >= 0 ? &witness : endlessWitness_);
        // Deeper still, each position of the pass before the last gets the class games with its recycle, for
        // as long as they pay (see PassGamesPay).
        ClassGameParent beforeLast;
        const bool passGamesWon = fullPruning_ && recycles == 1 && nodes_ > passGamesAfter_ && PassGamesPay();
        if (passGamesWon && PassGameLost(removed, removedDeck, pointer, beforeLast)) {
            ++passGameCuts_;
            return false;
        }
        const ParentScope<ClassGameParent> passScope(passGameParent_, passGamesWon ? &beforeLast : nullptr);
        // Free pyramid slots, tried bottom row first (the highest slot first): removing low cards opens the
        // most. No two free cards lie one on the other, and the pyramid's seven diagonals each hold at most
        // one of them. The steps are found through masks of slots rather than by trying every pair of cards.
        const std::uint32_t pyramidLeft = ~removed & kAllSlots;
        const std::uint32_t free = pyramidLeft & ~CoveredBy(pyramidLeft);
        const std::uint32_t stockCards = ~removedDeck & allDeck_ & ~((1u << pointer) - 1);
        const int stockTop = stockCards == 0 ? -1 : std::countr_zero(stockCards);
        const int wasteTop = pointer - 1; // -1: empty waste
        const auto highest = [](std::uint32_t m) { return std::bit_width(m) - 1; };

        // A free King is always worth removing at once: it pairs with nothing and only blocks what lies
        // under it, so no other choice needs to be tried beside it.
        if (const std::uint32_t kings = free & pyramidByRank_[kKingRank]; kings != 0) {
            const int s = highest(kings);
            return Play({StepKind::King, pyramidId_[s], pyramidId_[s]}, removed | (1u << s), removedDeck, pointer,
                        recycles);
        }
        for (const int d : {stockTop, wasteTop}) {
            if (d < 0 || deckRank_[d] != kKingRank) continue;
            return Play({StepKind::King, deckId_[d], deckId_[d]}, removed, removedDeck | (1u << d), pointer, recycles);
        }

        // The free slots whose cards pair with the stock's top, and with the waste's top.
        const std::uint32_t withStock = stockTop < 0 ? 0 : free & PyramidPartners(kSlotCount + stockTop);
        const std::uint32_t withWaste = wasteTop < 0 ? 0 : free & PyramidPartners(kSlotCount + wasteTop);

        // Likewise a free pair that is all that is left of its two ranks: the two can only ever go together,
        // and going now takes nothing from any other card.
        const std::uint64_t present = std::uint64_t{pyramidLeft} |
                                      (std::uint64_t{~removedDeck & allDeck_} << kSlotCount);
        const auto lastOfTheirRanks = [&](int card) {
            // Exactly two cards of the two ranks left: one bit, once the lowest is cleared.
            const std::uint64_t left = classBits_[card] & present;
            const std::uint64_t rest = left & (left - 1);
            return rest != 0 && (rest & (rest - 1)) == 0;
        };
        for (std::uint32_t m = free; m != 0;) {
            const int a = highest(m);
            m &= ~(1u << a); // the free slots below a
            if (!lastOfTheirRanks(a)) continue;
            if (const std::uint32_t partners = m & PyramidPartners(a); partners != 0) {
                const int b = highest(partners);
                return Play({StepKind::Pair, pyramidId_[a], pyramidId_[b]}, removed | (1u << a) | (1u << b),
                            removedDeck, pointer, recycles);
            }
            const int d = ((withStock >> a) & 1u) ? stockTop : ((withWaste >> a) & 1u) ? wasteTop : -1;
            if (d >= 0)
                return Play({StepKind::Pair, pyramidId_[a], deckId_[d]}, removed | (1u << a), removedDeck | (1u << d),
                            pointer, recycles);
        }
        if (stockTop >= 0 && wasteTop >= 0 && deckRank_[stockTop] + deckRank_[wasteTop] == kPairSum &&
            lastOfTheirRanks(kSlotCount + stockTop)) {
            return Play({StepKind::Pair, deckId_[stockTop], deckId_[wasteTop]}, removed,
                        removedDeck | (1u << stockTop) | (1u << wasteTop), pointer, recycles);
        }

        for (std::uint32_t m = free; m != 0;) {
            const int a = highest(m);
            m &= ~(1u << a);
            for (std::uint32_t partners = m & PyramidPartners(a); partners != 0;) {
                const int b = highest(partners);
                partners &= ~(1u << b);
                if (Play({StepKind::Pair, pyramidId_[a], pyramidId_[b]}, removed | (1u << a) | (1u << b), removedDeck,
                         pointer, recycles))
                    return true;
                if (aborted_) return false;
            }
        }
        for (std::uint32_t m = withStock | withWaste; m != 0;) {
            const int a = highest(m);
            m &= ~(1u << a);
            for (const int d : {stockTop, wasteTop}) {
                if (((d == stockTop ? withStock : withWaste) >> a & 1u) == 0) continue;
                if (Play({StepKind::Pair, pyramidId_[a], deckId_[d]}, removed | (1u << a), removedDeck | (1u << d),
                         pointer, recycles))
                    return true;
                if (aborted_) return false;
            }
        }
        if (stockTop >= 0 && wasteTop >= 0 && deckRank_[stockTop] + deckRank_[wasteTop] == kPairSum) {
            if (Play({StepKind::Pair, deckId_[stockTop], deckId_[wasteTop]}, removed,
                     removedDeck | (1u << stockTop) | (1u << wasteTop), pointer, recycles))
                return true;
            if (aborted_) return false;
        }
        const KnownLoss these{std::uint64_t{removed} | (std::uint64_t{removedDeck} << kSlotCount), lossEntry};
        if (stockTop >= 0) {
            if (Play({StepKind::Draw}, removed, removedDeck, stockTop + 1, recycles, &these)) return true;
            if (aborted_) return false;
        } else if (wasteTop >= 0 && recycles > 0) {
            if (Play({StepKind::Recycle}, removed, removedDeck, 0, recycles - 1, &these)) return true;
        }
        return false;
    }

    // A relaxed game that any line of the real one can follow, whatever the pointer and the recycles: the
    // stock and the waste are one heap of deck cards, any of which may pair with a free pyramid card or with
    // another deck card at any time. (In the real game a deck card reaches the stock's top only when drawn
    // to, and two deck cards meet only as the waste's top and the stock's top; the heap forgets both.) So
    // cards the relaxed game cannot win, the real game cannot win from any pointer with any number of
    // recycles. Deck cards of one rank are alike in the heap, and deck cards pairing with each other can wait
    // until the pyramid is gone: what is left of the heap then has to pair up within its rank classes (when
    // the deck must be cleared) or may simply stay. The search below therefore only removes pyramid cards,
    // each deck card it takes being the first left of its rank, and the verdicts are kept by cards alone.
    enum class Heap : std::uint8_t { Lost, Won, Unknown };

    // `checked`: the two checks have just passed for these cards with a recycle in hand (see HeapExplore).
    Heap HeapVerdict(std::uint32_t removed, std::uint32_t removedDeck, bool checked = false) {
        if (removed == kAllSlots) return HeapPairsUp(removedDeck) ? Heap::Won : Heap::Lost;
        const std::uint64_t cards = std::uint64_t{removed} | (std::uint64_t{removedDeck} << kSlotCount);
        if (const std::uint64_t* entry = heap_.Find(cards))
            return ((*entry >> kLossKeyBits) & 1u) != 0 ? Heap::Won : Heap::Lost;
        if (++heapNodes_ > heapLimit_ || nodes_ + heapNodes_ + endlessNodes_ > nodeLimit_) return Heap::Unknown;
        const Heap verdict = HeapExplore(removed, removedDeck, checked);
        if (verdict != Heap::Unknown) {
            bool made = false;
            heap_.Slot(cards, cards | (std::uint64_t{verdict == Heap::Won} << kLossKeyBits), made);
        }
        return verdict;
    }

    // Whether the heap game is known to win these cards (its key: see HeapKey).
    bool HeapKnownWon(std::uint32_t removed, std::uint32_t removedDeck) const {
        const std::uint64_t* entry = heap_.Find(std::uint64_t{removed} | (std::uint64_t{removedDeck} << kSlotCount));
        return entry != nullptr && ((*entry >> kLossKeyBits) & 1u) != 0;
    }

    // Whether the heap left once the pyramid is gone can go too: always when the deck need not be cleared,
    // else when each rank class holds as many cards of its low rank as of its high one (Kings go alone).
    bool HeapPairsUp(std::uint32_t removedDeck) const {
        if (completion_ == Completion::Rows) return true;
        const std::uint32_t deckLeft = ~removedDeck & allDeck_;
        for (int low = 1; low <= kClassCount; ++low)
            if (CountBits(deckLeft & deckByRank_[low]) != CountBits(deckLeft & deckByRank_[kPairSum - low]))
                return false;
        return true;
    }

    // The same cards with the deck's removed cards of each rank taken as its first ones: alike in the heap.
    std::uint32_t HeapKey(std::uint32_t removedDeck) const {
        // Each removed card stands for the first card of its rank not yet taken.
        std::uint32_t key = 0;
        for (std::uint32_t m = removedDeck & allDeck_; m != 0; m &= m - 1) {
            const std::uint32_t untaken = deckOfRank_[std::countr_zero(m)] & ~key;
            key |= untaken & (0u - untaken);
        }
        return key;
    }

    // The free cards among the pyramid's cards left, the highest slot first (no more than one a row).
    static int FreeSlots(std::uint32_t pyramidLeft, std::array<int, kRowCount>& free) {
        int count = 0;
        for (std::uint32_t m = pyramidLeft & ~CoveredBy(pyramidLeft); m != 0; m &= ~(1u << (std::bit_width(m) - 1)))
            free[count++] = std::bit_width(m) - 1;
        return count;
    }

    // A relaxed game's pairs of two free pyramid cards, in order, until `tryStep` (cards removed, deck cards
    // removed) answers a win.
    template <class TryStep> bool PyramidPairWins(const std::array<int, kRowCount>& free, int freeCount,
                                                  std::uint32_t removed, std::uint32_t removedDeck,
                                                  TryStep& tryStep) const {
        for (int i = 0; i < freeCount; ++i) {
            const int a = free[i];
            for (int j = i + 1; j < freeCount; ++j) {
                const int b = free[j];
                if (pyramidRank_[a] + pyramidRank_[b] != kPairSum) continue;
                if (tryStep(removed | (1u << a) | (1u << b), removedDeck)) return true;
            }
        }
        return false;
    }

    Heap HeapExplore(std::uint32_t removed, std::uint32_t removedDeck, bool checked) {
        // With a recycle in hand the two checks read no order of the deck, so they hold in the heap too. They
        // read the deck's cards only by rank (with no waste, any deck card pairs with any partner and waits
        // for nothing), so the heap's cards (see HeapKey) answer as the search's position they stand for did.
        if (!checked &&
            (!Matchable(removed, removedDeck, 0, 1) || Deadlocked<false>(removed, removedDeck, 0, 1, noTimes_)))
            return Heap::Lost;
        const std::uint32_t pyramidLeft = ~removed & kAllSlots;
        const std::uint32_t deckLeft = ~removedDeck & allDeck_;
        std::array<int, kRowCount> free{};
        const int freeCount = FreeSlots(pyramidLeft, free);
        for (int i = 0; i < freeCount; ++i)
            if (pyramidRank_[free[i]] == kKingRank) return HeapVerdict(removed | (1u << free[i]), removedDeck);
        Heap verdict = Heap::Lost;
        const auto tryStep = [&](std::uint32_t r, std::uint32_t d) {
            const Heap child = HeapVerdict(r, d);
            if (child == Heap::Won) verdict = Heap::Won;
            else if (child == Heap::Unknown) verdict = Heap::Unknown;
            return child == Heap::Won;
        };
        if (PyramidPairWins(free, freeCount, removed, removedDeck, tryStep)) return Heap::Won;
        for (int i = 0; i < freeCount; ++i) {
            const int a = free[i];
            const std::uint32_t partners = deckLeft & deckByRank_[kPairSum - pyramidRank_[a]];
            if (partners != 0 && tryStep(removed | (1u << a), removedDeck | (partners & (0u - partners))))
                return Heap::Won;
        }
        return verdict;
    }

    // When the deck must be cleared, the heap forgets too much: two deck cards meet only as the waste's top
    // and the stock's top, that is once every deck card between them has gone. The endless game keeps that
    // and forgets only the passes: any deck card may pair with a free pyramid card at any time (draw on to
    // it, recycling when it has been passed), and two deck cards when none left lies between them (the
    // earlier on the waste's top, the later on the stock's top). Every step of the real game is such a step,
    // so cards the endless game cannot clear, the real game cannot clear from any pointer with any number of
    // recycles. (When the deck need not be cleared, deck cards never need to meet, and the endless game is
    // the heap's.) Its verdicts are kept by cards alone.
    enum class Endless : std::uint8_t { Lost, Won, Unknown };

    Endless EndlessVerdict(std::uint32_t removed, std::uint32_t removedDeck) {
        if (Won(removed, removedDeck)) return Endless::Won;
        removedDeck = EndlessDeck(removedDeck);
        const std::uint64_t cards = std::uint64_t{removed} | (std::uint64_t{removedDeck} << kSlotCount);
        if (const std::uint64_t* entry = endless_.Find(cards))
            return ((*entry >> kLossKeyBits) & 1u) != 0 ? Endless::Won : Endless::Lost;
        if (++endlessNodes_ > endlessLimit_ || nodes_ + heapNodes_ + endlessNodes_ > nodeLimit_)
            return Endless::Unknown;
        const Endless verdict = EndlessExplore(removed, removedDeck);
        if (verdict != Endless::Unknown) {
            bool made = false;
            const std::uint64_t won = verdict == Endless::Won ? (EncodeStep(winningStep_) << 1) | 1u : 0;
            endless_.Slot(cards, cards | (won << kLossKeyBits), made);
        }
        return verdict;
    }

    // The endless game of the cards of two rank classes alone (every other card taken as gone) is won by
    // every line that wins the whole game, played without the steps of the other cards: each step takes
    // cards of one class (or a King alone), and with fewer cards left each step is open no later. So when
    // one of these small games is lost, so is the whole one. They are far smaller, come back again and again
    // across a search (their verdicts are kept in the endless game's table like any other), and refute at
    // once most of the sets of cards the whole game takes a long search to refute. Each gets a budget of its
    // own.
    bool EndlessClassPairLost(std::uint32_t removed, std::uint32_t removedDeck) {
        std::array<std::uint32_t, kClassCount> pyramidOf{};
        std::array<std::uint32_t, kClassCount> deckOf{};
        for (int c = 0; c < kClassCount; ++c) {
            pyramidOf[c] = pyramidByRank_[c + 1] | pyramidByRank_[kPairSum - c - 1];
            deckOf[c] = deckByRank_[c + 1] | deckByRank_[kPairSum - c - 1];
        }
        for (int a = 0; a < kClassCount; ++a) {
            for (int b = a + 1; b < kClassCount; ++b) {
                const std::uint32_t pyramid = removed | (~(pyramidOf[a] | pyramidOf[b]) & kAllSlots);
                const std::uint32_t deck = removedDeck | (~(deckOf[a] | deckOf[b]) & allDeck_);
                if (Won(pyramid, deck)) continue;
                endlessLimit_ = endlessNodes_ + kEndlessClassPairLimit;
                if (EndlessVerdict(pyramid, deck) == Endless::Lost) return true;
            }
        }
        return false;
    }

    // The endless game reads of the deck only the ranks of its cards left, in their order: two sets of cards
    // alike in that are one position of it. Each is played and kept as the one whose deck cards left come
    // first: the first deck card of the rank of the first card left, the next one after it of the rank of the
    // second, and so on (these removed deck cards are given back).
    std::uint32_t EndlessDeck(std::uint32_t removedDeck) const {
        std::uint32_t left = 0;
        int next = 0;
        for (std::uint32_t m = ~removedDeck & allDeck_; m != 0; m &= m - 1) {
            const int rank = deckRank_[std::countr_zero(m)];
            while (deckRank_[next] != rank) ++next;
            left |= 1u << next++;
        }
        return ~left & allDeck_;
    }

    bool KnownWon(std::uint32_t removed, std::uint32_t removedDeck) const {
        const std::uint64_t* entry = endless_.Find(std::uint64_t{removed} |
                                                   (std::uint64_t{EndlessDeck(removedDeck)} << kSlotCount));
        return entry != nullptr && ((*entry >> kLossKeyBits) & 1u) != 0;
    }

    // A step of the endless game in the 11 bits above a won entry's key and its flag: its lowest card (6
    // bits) and which card of the partner's rank the other is (5 bits); all ones when it does not fit.
    std::uint64_t EncodeStep(std::uint64_t step) const {
        const int a = std::countr_zero(step);
        const std::uint64_t rest = step & (step - 1);
        if (rest == 0) return static_cast<std::uint64_t>(a); // a King alone
        const int b = std::countr_zero(rest);
        const std::uint64_t same = rankBits_[CardRank(b)] & ((std::uint64_t{1} << b) - 1);
        const int index = CountBits(static_cast<std::uint32_t>(same)) +
                          CountBits(static_cast<std::uint32_t>(same >> 32));
        if (index >= 32) return kNoStep;
        return static_cast<std::uint64_t>(a) | (static_cast<std::uint64_t>(index) << 6);
    }
    std::uint64_t DecodeStep(std::uint64_t code) const {
        if (code == kNoStep) return 0;
        const int a = static_cast<int>(code & 63u);
        const std::uint64_t self = std::uint64_t{1} << a;
        if (CardRank(a) == kKingRank) return self;
        std::uint64_t partners = rankBits_[kPairSum - CardRank(a)];
        for (std::uint64_t index = code >> 6; index > 0; --index) partners &= partners - 1;
        return self | (partners & (0 - partners));
    }
    static constexpr std::uint64_t kNoStep = (1u << 11) - 1;

    Endless EndlessExplore(std::uint32_t removed, std::uint32_t removedDeck) {
        const std::uint32_t pyramidLeft = ~removed & kAllSlots;
        const std::uint32_t deckLeft = ~removedDeck & allDeck_;
        // A free King can go at once, and a deck King at any time: going only brings the cards on either side
        // of it together.
        if (const std::uint32_t kings = pyramidLeft & ~CoveredBy(pyramidLeft) & pyramidByRank_[kKingRank]; kings != 0) {
            const Endless verdict = EndlessVerdict(removed | (kings & (0u - kings)), removedDeck);
            winningStep_ = kings & (0u - kings);
            return verdict;
        }
        if (const std::uint32_t kings = deckLeft & deckByRank_[kKingRank]; kings != 0) {
            const Endless verdict = EndlessVerdict(removed, removedDeck | (kings & (0u - kings)));
            winningStep_ = std::uint64_t{kings & (0u - kings)} << kSlotCount;
            return verdict;
        }
        std::array<std::uint64_t, kMaxEndlessSteps> steps;
        const int stepCount = EndlessSteps(pyramidLeft, deckLeft, steps);
        const auto after = [&](std::uint64_t step, std::uint32_t& r, std::uint32_t& d) {
            r = removed | static_cast<std::uint32_t>(step & kAllSlots);
            d = removedDeck | static_cast<std::uint32_t>(step >> kSlotCount);
        };
        // Cards already known to win after one of the steps win here too, and need no checks.
        for (int i = 0; i < stepCount; ++i) {
            std::uint32_t r = 0;
            std::uint32_t d = 0;
            after(steps[i], r, d);
            if (Won(r, d) || KnownWon(r, d)) {
                winningStep_ = steps[i];
                return Endless::Won;
            }
        }
        // The two checks as at the start of a last pass (no waste yet): there they read only that two deck
        // cards meet once everything between them has gone, which holds in the endless game too.
        if (stepCount == 0 || !Matchable(removed, removedDeck, 0, 0) ||
            Deadlocked<false>(removed, removedDeck, 0, 0, noTimes_))
            return Endless::Lost;
        Endless verdict = Endless::Lost;
        for (int i = 0; i < stepCount; ++i) {
            std::uint32_t r = 0;
            std::uint32_t d = 0;
            after(steps[i], r, d);
            const Endless child = EndlessVerdict(r, d);
            if (child == Endless::Won) {
                winningStep_ = steps[i];
                return Endless::Won;
            }
            if (child == Endless::Unknown) verdict = Endless::Unknown;
        }
        return verdict;
    }

    // The endless game only ever gains steps as cards go: a step open now stays open until one of its cards
    // leaves (what lies on a pyramid card, and the deck cards between two deck cards, only go). So any
    // winning line can play any of its steps that is open now first, and the rest after it as before. That
    // lets a position try fewer steps than all the open ones: take a card x, and the cards C that x's steps
    // wait for: for every possible step of a card of C that is not open yet, one card that has to leave
    // before it (on one of its pyramid cards, or a deck card between its two) is in C too. In a winning line
    // the first step that takes a card of C is open now, as what it waits for is a card of C, gone only by a
    // later step; so some winning line starts with one of the open steps of the cards of C. Those alone are
    // tried: for the card with the fewest steps among those whose steps are all open (C is that card alone),
    // and only when there is none, for the x that gives the fewest (finding C for every card costs more than
    // the fewer steps save). Each step is the cards it takes in the one numbering of
    // Deadlocked (a King alone, or a pair); none at all means the position is lost. The steps of one x are
    // open steps, each once, and there are never more than 76 of those: pairs of the seven free pyramid
    // cards, four deck partners for each, the 23 deck neighbours and four Kings.
    static constexpr int kMaxEndlessSteps = 80;

    int EndlessSteps(std::uint32_t pyramidLeft, std::uint32_t deckLeft,
                     std::array<std::uint64_t, kMaxEndlessSteps>& steps) const {
        const std::uint32_t freeSlots = pyramidLeft & ~CoveredBy(pyramidLeft);
        const std::uint64_t present = std::uint64_t{pyramidLeft} | (std::uint64_t{deckLeft} << kSlotCount);
        const auto& geometry = Geometry();
        // First the cards all of whose possible steps are open: a free pyramid card whose pyramid partners
        // are free, a deck card whose pyramid partners are free and whose deck partners are its neighbours.
        int bestCount = kMaxEndlessSteps + 1;
        std::uint64_t bestSeed = 0;
        for (std::uint64_t m = present & ~kingBits_; m != 0 && bestCount > 1; m &= m - 1) {
            const int c = std::countr_zero(m);
            std::uint64_t partners = present & partnersOf_[c];
            std::uint64_t open = 0;
            if (c < kSlotCount) {
                if (((freeSlots >> c) & 1u) == 0) continue;
                partners &= ~std::uint64_t{geometry.related[c]};
                open = std::uint64_t{freeSlots} | (std::uint64_t{deckLeft} << kSlotCount);
            } else {
                const std::uint32_t self = 1u << (c - kSlotCount);
                const std::uint32_t before = deckLeft & (self - 1);
                const std::uint32_t after = deckLeft & ~(self | (self - 1));
                const std::uint32_t neighbours = (before == 0 ? 0 : 1u << (std::bit_width(before) - 1)) |
                                                 (after & (0u - after));
                open = std::uint64_t{freeSlots} | (std::uint64_t{neighbours} << kSlotCount);
            }
            if ((partners & ~open) != 0) continue;
            const int count = CountBits(static_cast<std::uint32_t>(partners)) +
                              CountBits(static_cast<std::uint32_t>(partners >> 32));
            if (count < bestCount) {
                bestCount = count;
                bestSeed = std::uint64_t{1} << c;
            }
        }
        // Else every card with the cards its steps wait for.
        if (bestSeed == 0) {
            for (std::uint64_t m = present; m != 0 && bestCount > 1; m &= m - 1) {
                const std::uint64_t seed = m & (0 - m);
                if (seed == bestSeed) continue;
                const int count = SeedSteps(seed, pyramidLeft, deckLeft, freeSlots, bestCount, nullptr);
                if (count < bestCount) {
                    bestCount = count;
                    bestSeed = seed;
                }
            }
        }
        return SeedSteps(bestSeed, pyramidLeft, deckLeft, freeSlots, kMaxEndlessSteps + 1, &steps);
    }

    // The open steps of a card and of the cards they wait for (see EndlessSteps), into `steps` when given;
    // their count, or `limit` once it reaches that.
    int SeedSteps(std::uint64_t seed, std::uint32_t pyramidLeft, std::uint32_t deckLeft, std::uint32_t freeSlots,
                  int limit, std::array<std::uint64_t, kMaxEndlessSteps>* steps) const {
        const auto& geometry = Geometry();
        const std::uint64_t present = std::uint64_t{pyramidLeft} | (std::uint64_t{deckLeft} << kSlotCount);
        const std::uint64_t freeCards = std::uint64_t{freeSlots} | (std::uint64_t{deckLeft} << kSlotCount);
        // What has to leave before a card can be played: the pyramid cards on it.
        const auto onIt = [&](int c) -> std::uint64_t {
            return c < kSlotCount ? geometry.blockers[c] & pyramidLeft : 0;
        };
        // What has to leave before a step of two cards (or a King alone) can be played.
        const auto waitsFor = [&](int a, int b) -> std::uint64_t {
            std::uint64_t waits = onIt(a) | onIt(b);
            if (a >= kSlotCount && b >= kSlotCount && a != b) {
                const int low = std::min(a, b) - kSlotCount;
                const int high = std::max(a, b) - kSlotCount;
                waits |= std::uint64_t{deckLeft & ((1u << high) - 1) & ~((2u << low) - 1)} << kSlotCount;
            }
            return waits;
        };
        std::uint64_t cards = seed;
        std::uint64_t done = 0;
        int count = 0;
        for (std::uint64_t todo = cards; todo != 0; todo = cards & ~done) {
            const int c = std::countr_zero(todo);
            const std::uint64_t self = std::uint64_t{1} << c;
            done |= self;
            std::uint64_t partners = (kingBits_ & self) != 0 ? self : present & partnersOf_[c] & ~done;
            if (c < kSlotCount) partners &= ~std::uint64_t{geometry.related[c]};
            for (; partners != 0; partners &= partners - 1) {
                const int p = std::countr_zero(partners);
                const std::uint64_t waits = waitsFor(c, p);
                if (waits == 0) {
                    if (count + 1 >= limit) return limit;
                    if (steps != nullptr) (*steps)[count] = self | (std::uint64_t{1} << p);
                    ++count;
                    continue;
                }
                if ((waits & cards) != 0) continue;
                // A card that has to leave first, one that can be played now if there is one.
                const std::uint64_t playable = waits & freeCards;
                const std::uint64_t pick = playable != 0 ? playable : waits;
                cards |= pick & (0 - pick);
            }
        }
        return count;
    }

    // A line that clears the endless game from a set of cards: the steps it takes (in the one numbering of
    // Deadlocked), in an order they can be played. As the endless game only gains steps as cards go, the
    // same steps clear it in any order that plays each once it is open; so a position reached by playing
    // some of them, in any order, is cleared by the others, and needs no search of its own.
    static constexpr int kMaxWitnessSteps = 32; // at most 26 pairs and 4 Kings
    struct EndlessWitness {
        std::uint64_t cards = 0;
        std::array<std::uint64_t, kMaxWitnessSteps> steps;
        int count = -1; // none
    };

    // The line the endless game's table holds for cards it has found won: from each won set of cards, a
    // step whose cards after it are won too (one is there, as that is how the set was found won).
    bool EndlessLine(std::uint32_t removed, std::uint32_t removedDeck, EndlessWitness& line) const {
        line.cards = std::uint64_t{~removed & kAllSlots} | (std::uint64_t{~removedDeck & allDeck_} << kSlotCount);
        line.count = 0;
        while (!Won(removed, removedDeck)) {
            // The table's step is one of the cards it keeps for these; their deck cards left are these in turn.
            const std::uint32_t kept = EndlessDeck(removedDeck);
            const std::uint64_t* entry = endless_.Find(std::uint64_t{removed} | (std::uint64_t{kept} << kSlotCount));
            std::uint64_t step = entry == nullptr || ((*entry >> kLossKeyBits) & 1u) == 0
                                     ? 0
                                     : DecodeStep(*entry >> (kLossKeyBits + 1));
            if (step == 0 || line.count == kMaxWitnessSteps) {
                line.count = -1;
                return false;
            }
            const std::uint32_t keptLeft = ~kept & allDeck_;
            std::uint32_t deck = 0;
            for (std::uint32_t m = static_cast<std::uint32_t>(step >> kSlotCount); m != 0; m &= m - 1) {
                std::uint32_t mine = ~removedDeck & allDeck_;
                for (int before = CountBits(keptLeft & ((m & (0u - m)) - 1)); before > 0; --before) mine &= mine - 1;
                deck |= mine & (0u - mine);
            }
            step = (step & kAllSlots) | (std::uint64_t{deck} << kSlotCount);
            line.steps[line.count++] = step;
            removed |= static_cast<std::uint32_t>(step & kAllSlots);
            removedDeck |= deck;
        }
        return true;
    }

    // Whether the line of an earlier position still clears these cards: when every card gone since is in a
    // step of the line played whole, what is left of the line does; when the cards gone since hold one pair
    // more, of cards a and b the line pairs with x and y, then x and y (of the ranks of b and a) may pair
    // instead, if the steps so changed can still all be played in some order. On success `mine` is the line
    // for these cards.
    bool WitnessStillWins(const EndlessWitness& line, std::uint32_t removed, std::uint32_t removedDeck,
                          EndlessWitness& mine) const {
        const std::uint64_t present = std::uint64_t{~removed & kAllSlots} |
                                      (std::uint64_t{~removedDeck & allDeck_} << kSlotCount);
        std::uint64_t gone = line.cards & ~present;
        mine.cards = present;
        mine.count = 0;
        std::uint64_t split = 0; // the steps holding the one pair not in the line
        std::array<int, 2> at{-1, -1};
        for (int i = 0; i < line.count; ++i) {
            const std::uint64_t step = line.steps[i];
            if ((step & gone) == step) {
                gone &= ~step;
                continue;
            }
            if ((step & gone) != 0) {
                if (at[1] >= 0) return false;
                at[at[0] < 0 ? 0 : 1] = mine.count;
                split |= step;
            }
            mine.steps[mine.count++] = step;
        }
        if (gone == 0 && at[0] < 0) return true;
        if (at[1] < 0 ||
            CountBits(static_cast<std::uint32_t>(gone)) + CountBits(static_cast<std::uint32_t>(gone >> 32)) != 2)
            return false;
        // The two cards left of the two split steps pair instead; the other steps move up.
        const std::uint64_t merged = split & ~gone;
        const int x = std::countr_zero(merged);
        if (CardRank(x) + CardRank(std::countr_zero(merged & (merged - 1))) != kPairSum) return false;
        mine.steps[at[0]] = merged;
        mine.steps[at[1]] = mine.steps[--mine.count];
        return EndlessLinePlays(mine);
    }

    // Whether the steps of a line can all be played in some order, each once it is open.
    bool EndlessLinePlays(const EndlessWitness& line) const {
        const auto& geometry = Geometry();
        std::uint64_t left = line.cards;
        std::uint32_t todo = line.count >= 32 ? ~0u : (1u << line.count) - 1;
        for (bool progress = true; todo != 0 && progress;) {
            progress = false;
            for (std::uint32_t m = todo; m != 0; m &= m - 1) {
                const int i = std::countr_zero(m);
                const std::uint64_t step = line.steps[i];
                const std::uint32_t pyramid = static_cast<std::uint32_t>(step & kAllSlots);
                const std::uint32_t deck = static_cast<std::uint32_t>(step >> kSlotCount);
                const std::uint32_t pyramidLeft = static_cast<std::uint32_t>(left & kAllSlots);
                const std::uint32_t deckLeft = static_cast<std::uint32_t>(left >> kSlotCount);
                std::uint32_t on = 0;
                for (std::uint32_t p = pyramid; p != 0; p &= p - 1) on |= geometry.blockers[std::countr_zero(p)];
                if ((on & pyramidLeft) != 0) continue;
                if (const std::uint32_t high = deck & (deck - 1); high != 0) {
                    const std::uint32_t low = deck & ~high;
                    if ((deckLeft & (high - 1) & ~(low | (low - 1))) != 0) continue;
                }
                left &= ~step;
                todo &= ~(1u << i);
                progress = true;
            }
        }
        return todo == 0;
    }

    // One card of a rank class in the partner check: a pyramid slot or a deck index.
    struct Item {
        bool pyramid = false;
        int index = 0;
    };

    struct RankClass {
        std::array<Item, 16> left{};
        std::array<Item, 16> right{};
        int leftCount = 0;
        int rightCount = 0;
    };

    // Whether every card that must still go can get a partner of its own. Ranks r and 13 - r form one class;
    // two of its cards can pair unless one always lies under the other: two pyramid cards where one covers
    // the other, or, in the last pass, two cards of the waste. The cards that must go (the pyramid's, and
    // in clear-all mode the deck's too) need a matching in that relation. When there is none the position
    // is lost whatever is played, which cuts off most of the search of a deal that cannot be won.
    // Only the classes in `classes` are matched (bit c for classes_[c]).
    bool Matchable(std::uint32_t removed, std::uint32_t removedDeck, int pointer, int recycles,
                   std::uint32_t classes = (1u << kClassCount) - 1) const {
        const std::uint32_t pyramidLeft = ~removed & kAllSlots;
        const std::uint32_t deckLeft = ~removedDeck & allDeck_;
        const std::uint32_t waste = recycles == 0 ? deckLeft & ((1u << pointer) - 1) : 0;
        const bool deckMustGo = completion_ == Completion::ClearAll;
        // When the deck need not be cleared the search has already let such waste go (ForgetBuriedWaste).
        if (waste != 0 && deckMustGo && StuckWaste(pyramidLeft, deckLeft, pointer) != 0) return false;
        const std::uint64_t cardsLeft = std::uint64_t{pyramidLeft} | (std::uint64_t{deckLeft} << kSlotCount);
        const std::uint64_t wasteCards = std::uint64_t{waste} << kSlotCount;
        const bool gather = UsingGatherInstruction();
        for (; classes != 0; classes &= classes - 1) {
            const int c = std::countr_zero(classes);
            const ClassCards& cards = classes_[c];
            std::uint32_t present = 0;
            std::uint32_t inWaste = 0;
            if (gather) {
                present = static_cast<std::uint32_t>(GatherBitsInstruction(cardsLeft, cards.mask));
                inWaste = static_cast<std::uint32_t>(GatherBitsInstruction(wasteCards, cards.mask));
            } else {
                for (int j = 0; j < cards.count; ++j) {
                    const int card = cards.card[j];
                    present |= static_cast<std::uint32_t>((cardsLeft >> card) & 1u) << j;
                    inWaste |= static_cast<std::uint32_t>((wasteCards >> card) & 1u) << j;
                }
            }
            const bool pyramidPresent = (pyramidLeft & classPyramid_[c]) != 0;
            if (present == 0 || (!deckMustGo && !pyramidPresent)) continue;
            const bool memo = cards.count <= kClassMemoBits / 2;
            const std::uint32_t index = present | (inWaste << cards.count);
            if (memo) {
                const std::uint8_t known = memo_.At(c, index);
                if (known != 0) {
                    if (known == 2) return false;
                    continue;
                }
            }
            RankClass rankClass;
            for (int j = 0; j < cards.count; ++j) {
                if ((present >> j) & 1u) {
                    if ((cards.low >> j) & 1u) rankClass.left[rankClass.leftCount++] = cards.cards[j];
                    else rankClass.right[rankClass.rightCount++] = cards.cards[j];
                }
            }
            const bool matchable = Match(rankClass, waste, 0, 0);
            if (memo) memo_.Remember(c, index, matchable);
            if (!matchable) return false;
        }
        return true;
    }

    // Whether some card that must go never can, through what has to leave before what. A pyramid card waits
    // for every card lying on it, and in the last pass a waste card for every waste card above it. A card
    // leaves together with a partner, so it also waits for whatever every one of its possible partners
    // waits for; a partner that waits for the card itself, or that the card waits for, is no partner at
    // all. A card left with no partner (not a King) can never go, nor can one that ends up waiting for
    // itself, nor anything that waits for either. This sees blocks the partner check cannot: a Three whose
    // only Ten lies under a Five whose only Eight lies under the Three.
    //
    // Cards share one numbering here: pyramid slot s is bit s, deck card d bit 28 + d. What a set of cards
    // waits for is cheap to widen: under the pyramid cards, the cone below them (row shifts), and above the
    // waste cards, the waste above the lowest of them. Only the extra waits that partners bring need a
    // table, and only a card with such extras can close a cycle.
    // kTimed: in the last pass, with the times of TooLate in `soonest`, which add the waits they bring; the
    // rank classes are then matched once more under all the waits.
    template <bool kTimed> bool Deadlocked(std::uint32_t removed, std::uint32_t removedDeck, int pointer, int recycles,
                                           const Times& soonest) const {
        const std::uint32_t pyramidLeft = ~removed & kAllSlots;
        const std::uint32_t deckLeft = ~removedDeck & allDeck_;
        const std::uint64_t present = std::uint64_t{pyramidLeft} | (std::uint64_t{deckLeft} << kSlotCount);
        const std::uint32_t waste = recycles == 0 ? deckLeft & ((1u << pointer) - 1) : 0;
        const auto& blockers = Geometry().blockers;
        // Each card's own waits. Only the entries of cards still there are ever read, so the arrays are
        // filled for those alone.
        std::array<std::uint64_t, kSlotCount + kMaxDeckCards> waits;
        for (std::uint32_t m = pyramidLeft; m != 0; m &= m - 1) {
            const int slot = std::countr_zero(m);
            waits[slot] = blockers[slot] & pyramidLeft;
        }
        for (std::uint32_t m = deckLeft; m != 0; m &= m - 1) {
            const int d = std::countr_zero(m);
            std::uint32_t above = waste & ~((2u << d) - 1);
            // A deck card that leaves no sooner than time t leaves after every deck card drawn between it
            // and t: by then those lie on it in the waste or are gone.
            if constexpr (kTimed) above |= deckLeft & ((1u << Until(soonest, kSlotCount + d)) - 1) & ~((2u << d) - 1);
            waits[kSlotCount + d] = std::uint64_t{above} << kSlotCount;
        }
        // In the last pass two deck cards meet only as the waste's top and the stock's top, so every deck
        // card between them must have gone first.
        const std::uint64_t lastPassDeck = recycles == 0 ? std::uint64_t{deckLeft} << kSlotCount : 0;
        const auto between = [&](int a, int b) -> std::uint64_t {
            const int low = std::min(a, b);
            const int high = std::max(a, b);
            if (low >= kSlotCount)
                return lastPassDeck & ((std::uint64_t{1} << high) - 1) & ~((std::uint64_t{2} << low) - 1);
            // A pyramid card and a deck card meet no sooner than both their times, when every deck card
            // drawn after the deck card and before then lies on it or is gone.
            if constexpr (kTimed) {
                if (high < kSlotCount) return 0;
                const int until = std::max(Until(soonest, low), Until(soonest, high));
                const std::uint32_t deck = deckLeft & ((1u << until) - 1) & ~((2u << (high - kSlotCount)) - 1);
                return std::uint64_t{deck} << kSlotCount;
            } else {
                return 0;
            }
        };
        // What a set of cards waits for.
        const auto waitsOf = [&](std::uint64_t cards) {
            std::uint64_t all = Cone(static_cast<std::uint32_t>(cards) & kAllSlots) & pyramidLeft;
            const std::uint32_t inWaste = static_cast<std::uint32_t>(cards >> kSlotCount) & waste;
            if (inWaste != 0) all |= std::uint64_t{waste & ~((2u << std::countr_zero(inWaste)) - 1)} << kSlotCount;
            return all;
        };
        // Extra waits through the partners; a card with no partner left is dead.
        // Set for the cards with extras only; the others' full waits are their own.
        std::array<std::uint64_t, kSlotCount + kMaxDeckCards> full;
        std::uint64_t withExtra = 0;
        std::uint64_t dead = 0;
        // Nothing waits for a stock card, so when the deck need not be cleared a stock card's own waits
        // cannot matter.
        const std::uint64_t mustGo = completion_ == Completion::ClearAll ? present : std::uint64_t{pyramidLeft};
        const std::uint64_t considered = mustGo | (std::uint64_t{waste} << kSlotCount);
        // Cards that wait for nothing and meet a card with nothing between them: as a partner, such a card
        // leaves a card nothing to wait for, and spares the look at its other partners. Without the times
        // these are the free pyramid cards and, for a pyramid card, the deck cards with no waste on them.
        std::uint64_t idleForDeck = 0;
        std::uint64_t idleForPyramid = 0;
        if constexpr (!kTimed) {
            const std::uint32_t buried = waste == 0 ? 0 : waste & ~(std::uint32_t{1} << (std::bit_width(waste) - 1));
            idleForDeck = pyramidLeft & ~CoveredBy(pyramidLeft);
            idleForPyramid = idleForDeck | (std::uint64_t{deckLeft & ~buried} << kSlotCount);
        }
        const auto idleFor = [&](int c) { return c < kSlotCount ? idleForPyramid : idleForDeck; };
        // Rank by rank, the pyramid cards with such a partner in the deck and the deck cards with one in the
        // pyramid (the waits of a pyramid card hold no deck card and those of a deck card no pyramid card).
        std::uint64_t settled = 0;
        if constexpr (!kTimed) {
            const auto idleDeck = static_cast<std::uint32_t>(idleForPyramid >> kSlotCount);
            const auto idlePyramid = static_cast<std::uint32_t>(idleForDeck);
            for (int rank = 1; rank < kKingRank; ++rank) {
                if ((deckByRank_[kPairSum - rank] & idleDeck) != 0) settled |= pyramidByRank_[rank];
                if ((pyramidByRank_[kPairSum - rank] & idlePyramid) != 0)
                    settled |= std::uint64_t{deckByRank_[rank]} << kSlotCount;
            }
        }
        for (std::uint64_t m = considered & ~kingBits_ & ~settled; m != 0; m &= m - 1) {
            const int c = std::countr_zero(m);
            const std::uint64_t self = std::uint64_t{1} << c;
            if ((partnersOf_[c] & ~waits[c] & idleFor(c)) != 0) continue;
            std::uint64_t common = ~std::uint64_t{0};
            bool any = false;
            for (std::uint64_t p = present & partnersOf_[c] & ~waits[c]; p != 0; p &= p - 1) {
                const int partner = std::countr_zero(p);
                const std::uint64_t theirs = waits[partner] | between(c, partner);
                if ((theirs & self) != 0) continue;
                common &= theirs;
                any = true;
                // The common part only shrinks: once nothing in it is new to the card, no partner can add.
                if ((common & ~self & ~waits[c]) == 0) break;
            }
            if (!any) {
                dead |= self;
            } else if ((common & ~self & ~waits[c]) != 0) {
                full[c] = waits[c] | (common & ~self);
                withExtra |= self;
            }
        }
        if ((dead & mustGo) != 0) return true;
        if (!kTimed && withExtra == 0 && dead == 0) return false;
        // The full waits of the cards with extras, through what those wait for in turn; a card that ends up
        // waiting for itself never goes.
        for (int round = 0; round < 3; ++round) {
            bool grew = false;
            for (std::uint64_t m = withExtra; m != 0; m &= m - 1) {
                const int c = std::countr_zero(m);
                std::uint64_t wider = full[c] | waitsOf(full[c]);
                for (std::uint64_t x = wider & withExtra; x != 0; x &= x - 1) wider |= full[std::countr_zero(x)];
                grew |= wider != full[c];
                full[c] = wider;
            }
            if (!grew) break;
        }
        for (std::uint64_t m = withExtra; m != 0; m &= m - 1) {
            const int c = std::countr_zero(m);
            if ((full[c] >> c) & 1u) dead |= std::uint64_t{1} << c;
        }
        if ((dead & mustGo) != 0) return true;
        // A card without extras of its own still waits for the full waits of those it waits for.
        std::array<std::uint64_t, kSlotCount + kMaxDeckCards> closed;
        std::uint64_t affected = 0; // the cards whose full waits are more than their own
        for (std::uint64_t m = present; m != 0; m &= m - 1) {
            const int c = std::countr_zero(m);
            std::uint64_t all = ((withExtra >> c) & 1u) ? full[c] : waits[c];
            for (std::uint64_t x = waits[c] & withExtra; x != 0; x &= x - 1) all |= full[std::countr_zero(x)];
            closed[c] = all;
            if (all != waits[c]) affected |= std::uint64_t{1} << c;
        }
        // Once more for the cards that must go, with the full waits: a partner still has to be one. While no
        // card is dead, a card whose full waits and whose partners' full waits are all their own waits
        // answers as it did in the first look, where it had a partner, so only the cards affected and their
        // partners are looked at (a card is a partner of its partners; cards of no rank, which partner
        // Kings one way only, are always looked at).
        std::uint64_t again = mustGo;
        if (!kTimed && dead == 0) {
            std::uint64_t near = affected | strayRanks_;
            for (std::uint64_t m = affected; m != 0; m &= m - 1) near |= partnersOf_[std::countr_zero(m)];
            again &= near;
        }
        for (std::uint64_t m = again; m != 0; m &= m - 1) {
            const int c = std::countr_zero(m);
            const std::uint64_t self = std::uint64_t{1} << c;
            const std::uint64_t mine = closed[c];
            if ((mine & (dead | self)) != 0) return true;
            if ((kingBits_ & self) != 0) continue;
            if ((partnersOf_[c] & ~dead & ~mine & ~withExtra & idleFor(c)) != 0) continue;
            bool any = false;
            for (std::uint64_t p = present & partnersOf_[c] & ~dead & ~mine; p != 0 && !any; p &= p - 1) {
                const int partner = std::countr_zero(p);
                any = ((closed[partner] | between(c, partner)) & (self | dead)) == 0;
            }
            if (!any) return true;
        }
        if constexpr (!kTimed) return false;
        // With the times, each rank class once more as a matching (as in Matchable), now with the waits: two
        // cards can leave together only when neither has to be gone before the other goes, and a card that
        // never goes pairs with nothing.
        for (int k = 0; k < kClassCount; ++k) {
            const ClassCards& cards = classes_[k];
            std::array<int, 16> left{};
            std::array<int, 16> right{};
            int leftCount = 0;
            int rightCount = 0;
            std::uint32_t leftMust = 0;
            std::uint32_t rightMust = 0;
            for (int j = 0; j < cards.count; ++j) {
                const Item& item = cards.cards[j];
                const int c = item.pyramid ? item.index : kSlotCount + item.index;
                if (((present >> c) & 1u) == 0) continue;
                const std::uint32_t must = (mustGo >> c) & 1u;
                if ((cards.low >> j) & 1u) {
                    leftMust |= must << leftCount;
                    left[leftCount++] = c;
                } else {
                    rightMust |= must << rightCount;
                    right[rightCount++] = c;
                }
            }
            if ((leftMust | rightMust) == 0) continue;
            std::array<std::uint32_t, 16> fits{};
            for (int i = 0; i < leftCount; ++i) {
                const int a = left[i];
                if ((dead >> a) & 1u) continue;
                for (int j = 0; j < rightCount; ++j) {
                    const int b = right[j];
                    const std::uint64_t both = (std::uint64_t{1} << a) | (std::uint64_t{1} << b);
                    if ((dead & both) == 0 && ((closed[a] | closed[b]) & both) == 0) fits[i] |= 1u << j;
                }
            }
            if (!MatchFits(fits, leftCount, leftMust, rightMust, 0, 0)) return true;
        }
        return false;
    }

    // Whether the left cards from `at` on can each take a fitting right card not yet used, or go without one
    // when they need not go, so that every right card that must go is used.
    static bool MatchFits(const std::array<std::uint32_t, 16>& fits, int leftCount, std::uint32_t leftMust,
                          std::uint32_t rightMust, int at, std::uint32_t usedRight) {
        if (at == leftCount) return (rightMust & ~usedRight) == 0;
        for (std::uint32_t m = fits[at] & ~usedRight; m != 0; m &= m - 1)
            if (MatchFits(fits, leftCount, leftMust, rightMust, at + 1, usedRight | (m & (0u - m)))) return true;
        return ((leftMust >> at) & 1u) == 0 && MatchFits(fits, leftCount, leftMust, rightMust, at + 1, usedRight);
    }

    // In the last pass, the soonest time each card can leave, and whether some card that must go has none.
    // Time here is the index of the stock's top card (the deck count once the stock is empty); it only
    // grows in the last pass. Every card starts at now, a deck card at its own index (it leaves as the
    // stock's top there or later from the waste), and the times rise round by round until nothing changes:
    // - a pyramid card leaves no sooner than the cards lying on it;
    // - a card leaves together with a partner, so no sooner than the soonest time both can be played at
    //   once: two pyramid cards when neither lies under the other; a deck card taken from the waste at time
    //   t only once every deck card drawn after it (between it and index t) has left, which is no sooner
    //   than their own times; two deck cards only as the stock's top at the later one's index with the
    //   earlier one on the waste's top; a King alone, when it is playable.
    // Each rule turns times no later than the real ones into times no later than the real ones, so in any
    // won game every card that leaves does so no sooner than its time here, and a card that must go but gets
    // no time (`never`, past the deck's end) means the position is lost. The times also say what must go
    // first (see Deadlocked): a deck card that cannot leave before time t waits for the deck cards drawn
    // after it and before t, as they lie on it in the waste by then.
    bool TooLate(std::uint32_t removed, std::uint32_t removedDeck, int pointer, Times& soonest) const {
        const std::uint32_t pyramidLeft = ~removed & kAllSlots;
        const std::uint32_t deckLeft = ~removedDeck & allDeck_;
        const int end = deckCount_;
        const int never = Never();
        const std::uint32_t stock = deckLeft & ~((1u << pointer) - 1);
        const int now = stock == 0 ? end : std::countr_zero(stock);
        const auto& geometry = Geometry();
        for (std::uint32_t m = pyramidLeft; m != 0; m &= m - 1) soonest[std::countr_zero(m)] = now;
        for (std::uint32_t m = deckLeft; m != 0; m &= m - 1) {
            const int d = std::countr_zero(m);
            soonest[kSlotCount + d] = std::max(d, now);
        }
        // The soonest time from `from` on at which deck card d can be played.
        const auto playable = [&](int d, int from) {
            int at = from;
            while (at <= end) {
                int need = at;
                for (std::uint32_t k = deckLeft & ((1u << at) - 1) & ~((2u << d) - 1); k != 0; k &= k - 1)
                    need = std::max(need, soonest[kSlotCount + std::countr_zero(k)]);
                if (need == at) return at;
                at = need;
            }
            return never;
        };
        const auto together = [&](int a, int b) {
            const int from = std::max(soonest[a], soonest[b]);
            if (from >= never) return never;
            if (b < kSlotCount) {
                if (a < kSlotCount) return (geometry.related[a] & (1u << b)) != 0 ? never : from;
                std::swap(a, b);
            }
            if (a < kSlotCount) return playable(b - kSlotCount, from);
            const int low = std::min(a, b) - kSlotCount;
            const int high = std::max(a, b) - kSlotCount;
            if (high < now || from > high) return never;
            return playable(low, high) == high ? high : never;
        };
        const std::uint64_t present = std::uint64_t{pyramidLeft} | (std::uint64_t{deckLeft} << kSlotCount);
        const std::uint64_t mustGo = completion_ == Completion::ClearAll ? present : std::uint64_t{pyramidLeft};
        for (bool grew = true; grew;) {
            grew = false;
            // The pyramid from the base up, so that a rise reaches the cards above in the same round.
            for (std::uint64_t m = present; m != 0; m &= ~(std::uint64_t{1} << (std::bit_width(m) - 1))) {
                const int c = std::bit_width(m) - 1;
                const int was = soonest[c];
                int time = was;
                if (c < kSlotCount) {
                    for (std::uint32_t k = geometry.cover[c] & pyramidLeft; k != 0; k &= k - 1)
                        time = std::max(time, soonest[std::countr_zero(k)]);
                }
                soonest[c] = time;
                if ((kingBits_ >> c) & 1u) {
                    if (c >= kSlotCount) time = playable(c - kSlotCount, time);
                } else {
                    int best = never;
                    for (std::uint64_t p = present & partnersOf_[c]; p != 0 && best > time; p &= p - 1)
                        best = std::min(best, together(c, std::countr_zero(p)));
                    time = std::max(time, best);
                }
                soonest[c] = std::min(time, never);
                if (soonest[c] != was) {
                    grew = true;
                    if (soonest[c] >= never && ((mustGo >> c) & 1u)) return true;
                }
            }
        }
        return false;
    }

    // A time past the deck's end: the card can never leave.
    int Never() const { return deckCount_ + 1; }
    // A card's time as a deck index, the deck's end at most.
    int Until(const Times& soonest, int card) const { return std::min(soonest[card], deckCount_); }

    // The slots lying directly on any of the given slots.
    static std::uint32_t CoveredBy(std::uint32_t slots) {
        const auto& coveredBy = Geometry().coveredBy;
        constexpr int kChunk = SlotGeometry::kConeChunk;
        constexpr std::uint32_t kBits = (1u << kChunk) - 1;
        return coveredBy[0][slots & kBits] | coveredBy[1][(slots >> kChunk) & kBits] |
               coveredBy[2][(slots >> (2 * kChunk)) & kBits] | coveredBy[3][(slots >> (3 * kChunk)) & kBits];
    }

    // The slots under any of the given slots: everything that must be gone before they can go.
    static std::uint32_t Cone(std::uint32_t slots) {
        const auto& coneOf = Geometry().coneOf;
        constexpr int kChunk = SlotGeometry::kConeChunk;
        constexpr std::uint32_t kBits = (1u << kChunk) - 1;
        return coneOf[0][slots & kBits] | coneOf[1][(slots >> kChunk) & kBits] |
               coneOf[2][(slots >> (2 * kChunk)) & kBits] | coneOf[3][(slots >> (3 * kChunk)) & kBits];
    }

    // The pyramid slots of a card's possible partners (the card in the numbering of Deadlocked).
    std::uint32_t PyramidPartners(int card) const { return static_cast<std::uint32_t>(partnersOf_[card]) & kAllSlots; }

    int CardRank(int c) const { return c < kSlotCount ? pyramidRank_[c] : deckRank_[c - kSlotCount]; }

    bool MustGo(const Item& item) const { return item.pyramid || completion_ == Completion::ClearAll; }

    bool CanPair(const Item& a, const Item& b, std::uint32_t waste) const {
        if (a.pyramid && b.pyramid) return (Geometry().related[a.index] & (1u << b.index)) == 0;
        if (!a.pyramid && !b.pyramid) return !((waste & (1u << a.index)) && (waste & (1u << b.index)));
        return true;
    }

    // Tries the left cards in turn: each takes a free partner on the right or, if it need not go, none.
    bool Match(const RankClass& rankClass, std::uint32_t waste, int at, std::uint32_t usedRight) const {
        if (at == rankClass.leftCount) {
            for (int j = 0; j < rankClass.rightCount; ++j) {
                if ((usedRight & (1u << j)) == 0 && MustGo(rankClass.right[j])) return false;
            }
            return true;
        }
        const Item& item = rankClass.left[at];
        for (int j = 0; j < rankClass.rightCount; ++j) {
            if ((usedRight & (1u << j)) != 0 || !CanPair(item, rankClass.right[j], waste)) continue;
            if (Match(rankClass, waste, at + 1, usedRight | (1u << j))) return true;
        }
        return !MustGo(item) && Match(rankClass, waste, at + 1, usedRight);
    }

    // A rank class's cards (16 at most), in the order of their numbers in Deadlocked.
    struct ClassCards {
        std::array<Item, 16> cards{};
        std::array<std::uint8_t, 16> card{}; // the same in the numbering of Deadlocked
        std::uint64_t mask = 0;              // and as a set in that numbering
        std::uint32_t low = 0;               // bit j: cards[j] is of the class's low rank
        int count = 0;
        int leftCount = 0; // while the cards are gathered: how many are of the low rank
    };

    PositionTable& table_;
    PositionTable& losses_;
    PositionTable& heap_;
    PositionTable& endless_;
    ClassMemo& memo_;
    ClassGames& classGames_;
    const ClassGameParent* classGameParent_ = nullptr; // the position before, when its class games were won
    const ClassGameParent* passGameParent_ = nullptr;  // likewise for the games with a recycle in hand
    std::array<ClassCards, kClassCount> classes_{};
    // The slots and the deck indexes of each of classes_.
    std::array<std::uint32_t, kClassCount> classPyramid_{};
    std::array<std::uint32_t, kClassCount> classDeck_{};
    const MatchableParent* matchableParent_ = nullptr; // the position before, when it passed Matchable
    const EndlessWitness* endlessWitness_ = nullptr;   // a line clearing the endless game from an earlier position
    std::uint64_t winningStep_ = 0;                    // the step EndlessExplore last found a win with
    Completion completion_;
    std::uint64_t nodeLimit_;
    const std::atomic<bool>* cancel_;
    std::array<int, kSlotCount> pyramidRank_{};
    std::array<int, kSlotCount> pyramidId_{};
    std::array<int, kMaxDeckCards> deckRank_{};
    std::array<int, kMaxDeckCards> deckId_{};
    std::array<std::uint32_t, kKingRank + 1> pyramidByRank_{};
    std::array<std::uint32_t, kKingRank + 1> deckByRank_{};
    std::array<std::uint32_t, kMaxDeckCards> deckOfRank_{}; // each deck card's deckByRank_
    // Cards of each rank in the one numbering of Deadlocked.
    std::array<std::uint64_t, kKingRank + 1> rankBits_{};
    std::uint64_t kingBits_ = 0;
    // Every card's possible partners, in the same numbering.
    std::array<std::uint64_t, kSlotCount + kMaxDeckCards> partnersOf_{};
    std::uint64_t strayRanks_ = 0; // cards of no rank from 1 to 13 (none in a real deal)
    // Every card's rank class: the cards of its rank and of its partners' rank.
    std::array<std::uint64_t, kSlotCount + kMaxDeckCards> classBits_{};
    int deckCount_ = 0;
    std::uint32_t allDeck_ = 0;
    std::uint32_t startEmpty_ = 0;
    int startPointer_ = 0;
    int startRecycles_ = 0;
    bool widen_ = true;
    // The position the last removal on the current path led to (or the search's start).
    struct Reached {
        int pointer = 0;
        int recycles = 0;
    };
    Reached lastRemoval_{};
    // Set by a step that keeps the cards and leaves a recycle in hand, for the position it leads to.
    bool sameCardsChecked_ = false;
    bool fullPruning_ = true;
    Times noTimes_{}; // what Deadlocked<false> is given (and never reads)
    std::uint64_t nodes_ = 0;
    std::uint64_t relaxedCheckAfter_ = 0;
    std::uint64_t passGamesAfter_ = 0;
    // Looks at the class games of the pass before the last, and the positions they refuted.
    std::uint64_t passGameLooks_ = 0;
    std::uint64_t passGameCuts_ = 0;
    std::uint64_t endlessClassPairsAfter_ = 0;
    // Positions of the heap game and of the endless game, counted with the search's.
    std::uint64_t heapNodes_ = 0;
    std::uint64_t heapLimit_ = 0;
    std::uint64_t endlessNodes_ = 0;
    std::uint64_t endlessLimit_ = 0;
    bool aborted_ = false;
    std::vector<Step> line_;
};

ExactSolver::ExactSolver()
    : table_(std::make_unique<PositionTable>(kVisitedKeyBits)), losses_(std::make_unique<PositionTable>(kLossKeyBits)),
      heap_(std::make_unique<PositionTable>(kLossKeyBits)), endless_(std::make_unique<PositionTable>(kLossKeyBits)),
      memo_(std::make_unique<ClassMemo>()), classGames_(std::make_unique<ClassGames>()) {}

ExactSolver::~ExactSolver() = default;

SolveResult ExactSolver::Solve(const Layout& layout, const SolveOptions& options) {
    if (layout.stock.size() + layout.waste.size() > static_cast<std::size_t>(kMaxDeckCards))
        platform::Raise(kTooManyDeckCards);
    table_->Clear();
    losses_->Clear();
    heap_->Clear();
    endless_->Clear();
    memo_->Clear();
    Search search(layout, options, *table_, *losses_, *heap_, *endless_, *memo_, *classGames_);
    return search.Run();
}

SolveResult Solve(const Layout& layout, const SolveOptions& options) {
    ExactSolver solver;
    return solver.Solve(layout, options);
}

} // namespace SolitaireEngine::Pyramid
