#include "bench/solver/plain_search.h"

#include <vector>

namespace cardelia_bench {

using namespace SolitaireEngine::Pyramid;

namespace {

constexpr std::uint32_t kAllSlots = (1u << kSlotCount) - 1;

// A set of 64-bit keys with open addressing; key 0 never occurs (the recycle field is stored plus one).
class KeySet {
public:
    KeySet() : keys_(1u << 16, 0) {}

    bool Insert(std::uint64_t key) {
        if ((count_ + 1) * 2 > keys_.size()) Grow();
        std::size_t at = Hash(key) & (keys_.size() - 1);
        while (keys_[at] != 0) {
            if (keys_[at] == key) return false;
            at = (at + 1) & (keys_.size() - 1);
        }
        keys_[at] = key;
        ++count_;
        return true;
    }

private:
    static std::uint64_t Hash(std::uint64_t x) {
        x ^= x >> 31;
        x *= 0x9e3779b97f4a7c15ULL;
        return x ^ (x >> 29);
    }
    void Grow() {
        std::vector<std::uint64_t> old(keys_.size() * 2, 0);
        old.swap(keys_);
        count_ = 0;
        for (const std::uint64_t key : old)
            if (key != 0) Insert(key);
    }

    std::vector<std::uint64_t> keys_;
    std::size_t count_ = 0;
};

// The stock and the waste are the deck cards in drawing order, split at `next`: cards before it that are
// left are the waste (its top the last of them), cards from it on that are left are the stock.
class Plain {
public:
    Plain(const Layout& layout, int stockRuns, Completion completion, std::uint64_t nodeLimit)
        : completion_(completion), nodeLimit_(nodeLimit) {
        for (int s = 0; s < kSlotCount; ++s) {
            rank_[s] = layout.pyramid[s].rank;
            cover_[s] = SlotCoverMask(s);
        }
        for (const LaidCard& card : layout.waste) deckRank_[deckCount_++] = card.rank;
        for (const LaidCard& card : layout.stock) deckRank_[deckCount_++] = card.rank;
        allDeck_ = deckCount_ == 0 ? 0 : (1u << deckCount_) - 1;
        startRemoved_ = layout.emptySlots & kAllSlots;
        startNext_ = static_cast<int>(layout.waste.size());
        startRecycles_ = layout.recyclesLeft >= 0 ? layout.recyclesLeft : stockRuns > 1 ? stockRuns - 1 : 0;
        if (startRecycles_ > 126) startRecycles_ = 126; // the key holds up to 127
    }

    PlainResult Run() {
        const bool won = Visit(startRemoved_, 0, startNext_, startRecycles_);
        return {won ? Verdict::Winnable : aborted_ ? Verdict::Unknown : Verdict::Unwinnable, nodes_};
    }

private:
    bool Free(std::uint32_t removed, int slot) const {
        if ((removed >> slot) & 1u) return false;
        return (removed & cover_[slot]) == cover_[slot];
    }

    bool Visit(std::uint32_t removed, std::uint32_t removedDeck, int next, int recycles) {
        if (removed == kAllSlots && (completion_ == Completion::Rows || removedDeck == allDeck_)) return true;
        // Where the split sits among removed cards changes nothing: keep it just past the waste's top.
        while (next > 0 && ((removedDeck >> (next - 1)) & 1u) != 0) --next;
        const std::uint64_t key = std::uint64_t{removed} | (std::uint64_t{removedDeck} << 28) |
                                  (std::uint64_t(next) << 52) | (std::uint64_t(recycles + 1) << 57);
        if (!seen_.Insert(key)) return false;
        if (++nodes_ > nodeLimit_) {
            aborted_ = true;
            return false;
        }
        int stockTop = -1;
        for (int d = next; d < deckCount_; ++d) {
            if (((removedDeck >> d) & 1u) == 0) {
                stockTop = d;
                break;
            }
        }
        int wasteTop = -1;
        for (int d = next - 1; d >= 0; --d) {
            if (((removedDeck >> d) & 1u) == 0) {
                wasteTop = d;
                break;
            }
        }
        const auto go = [&](std::uint32_t r, std::uint32_t rd, int n, int c) { return Visit(r, rd, n, c) || aborted_; };
        // Pyramid cards: alone when a King, else with another free pyramid card or a deck top.
        for (int a = 0; a < kSlotCount; ++a) {
            if (!Free(removed, a)) continue;
            if (rank_[a] == kKingRank) {
                if (go(removed | (1u << a), removedDeck, next, recycles)) return !aborted_;
                continue;
            }
            for (int b = a + 1; b < kSlotCount; ++b) {
                if (Free(removed, b) && rank_[a] + rank_[b] == kPairSum &&
                    go(removed | (1u << a) | (1u << b), removedDeck, next, recycles))
                    return !aborted_;
            }
            for (const int d : {stockTop, wasteTop}) {
                if (d >= 0 && rank_[a] + deckRank_[d] == kPairSum &&
                    go(removed | (1u << a), removedDeck | (1u << d), next, recycles))
                    return !aborted_;
            }
        }
        // Deck tops: a King alone, or the two tops together.
        for (const int d : {stockTop, wasteTop}) {
            if (d >= 0 && deckRank_[d] == kKingRank && go(removed, removedDeck | (1u << d), next, recycles))
                return !aborted_;
        }
        if (stockTop >= 0 && wasteTop >= 0 && deckRank_[stockTop] + deckRank_[wasteTop] == kPairSum &&
            go(removed, removedDeck | (1u << stockTop) | (1u << wasteTop), next, recycles))
            return !aborted_;
        if (stockTop >= 0) return go(removed, removedDeck, stockTop + 1, recycles) && !aborted_;
        if (wasteTop >= 0 && recycles > 0) return go(removed, removedDeck, 0, recycles - 1) && !aborted_;
        return false;
    }

    Completion completion_;
    std::uint64_t nodeLimit_;
    int rank_[kSlotCount] = {};
    std::uint32_t cover_[kSlotCount] = {};
    int deckRank_[kMaxDeckCards] = {};
    int deckCount_ = 0;
    std::uint32_t allDeck_ = 0;
    std::uint32_t startRemoved_ = 0;
    int startNext_ = 0;
    int startRecycles_ = 0;
    std::uint64_t nodes_ = 0;
    bool aborted_ = false;
    KeySet seen_;
};

} // namespace

PlainResult PlainSolve(const Layout& layout, int stockRuns, Completion completion, std::uint64_t nodeLimit) {
    return Plain(layout, stockRuns, completion, nodeLimit).Run();
}

} // namespace cardelia_bench
