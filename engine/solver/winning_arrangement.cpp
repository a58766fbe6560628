/*
 * Builds card orders meant to be easy to win and has the exact solver confirm one before it is
 * dealt. ArrangeWinningOrder splits the cards into Kings and suit halves, puts one half of each
 * suit in the front part and pairs up the rest behind it. This alone proves nothing, so
 * FindWinnableOrder asks for arrangement after arrangement until one is proven or the tries run
 * out. Randomness comes through the RandomRange passed in, so the same draws give the same order.
 */
#include "engine/solver/winning_arrangement.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/solver/board_layout.h"
#include "platform/log.h"

namespace SolitaireEngine::Pyramid {

namespace {

constexpr int kSuitCount = 4;
constexpr int kLowHalfTop = 6; // Ace to Six form the low half of a suit, Seven to Queen the high half

void MoveAll(std::vector<LaidCard>& from, std::vector<LaidCard>& to) {
    // Clearing the source matters: Remaining tells which half is left by which one is empty.
    to.insert(to.end(), from.begin(), from.end());
    from.clear();
}

// Shuffles the chosen half (pick 0 low, 1 high) and moves it to the end of the pyramid part.
void AddCardWinningMode(std::vector<LaidCard>& low, std::vector<LaidCard>& high, std::vector<LaidCard>& order, int pick,
                        const RandomRange& random) {
    if (pick == 0) {
        ShuffleCards(low, random);
        MoveAll(low, order);
    } else if (pick == 1) {
        ShuffleCards(high, random);
        MoveAll(high, order);
    }
}

// Sorts both halves and appends them in pairs that add up to 13: first[i] with second[5 - i].
void AddRemainCardWinningMode(std::vector<LaidCard>& first, std::vector<LaidCard>& second,
                              std::vector<LaidCard>& stock) {
    SortCardRank(first);
    SortCardRank(second);
    const std::size_t count = std::min(first.size(), second.size());
    for (std::size_t i = 0; i < count; ++i) {
        stock.push_back(first[i]);
        // One half rises while the other is read from its end: 7 to 12 against 1 to 6 gives 7 and
        // 6, 8 and 5, up to 12 and 1.
        stock.push_back(second[count - 1 - i]);
    }
}

std::vector<LaidCard>& Remaining(std::vector<LaidCard>& low, std::vector<LaidCard>& high) {
    return low.empty() ? high : low;
}

} // namespace

void ShuffleCards(std::vector<LaidCard>& cards, const RandomRange& random) {
    // The signed index lets an empty list start at -1 and skip the loop. As j is below i, a card
    // is never swapped with itself; the result is one cycle through all places, so a single
    // shuffle leaves no card where it was, and two cards simply change places.
    for (int i = static_cast<int>(cards.size()) - 1; i >= 1; --i) {
        const int j = random(0, i);
        std::swap(cards[static_cast<std::size_t>(i)], cards[static_cast<std::size_t>(j)]);
    }
}

void SortCardRank(std::vector<LaidCard>& cards) {
    for (std::size_t i = 0; i < cards.size(); ++i) {
        for (std::size_t j = i + 1; j < cards.size(); ++j) {
            // After the inner loop, place i holds the lowest rank of those from i on. Equal ranks
            // are not swapped.
            if (cards[j].rank < cards[i].rank) std::swap(cards[i], cards[j]);
        }
    }
}

std::vector<LaidCard> ArrangeWinningOrder(std::span<const LaidCard> cards, Completion completion,
                                          const RandomRange& random) {
    std::vector<LaidCard> kings;
    std::array<std::vector<LaidCard>, kSuitCount> low;
    std::array<std::vector<LaidCard>, kSuitCount> high;
    for (const LaidCard& card : cards) {
        if (card.rank == kKingRank) {
            kings.push_back(card);
        } else if (card.suit >= 0 && card.suit < kSuitCount) {
            (card.rank <= kLowHalfTop ? low : high)[static_cast<std::size_t>(card.suit)].push_back(card);
        }
    }
    std::vector<LaidCard> order;
    // The upper bound is exclusive, so this is 0 or 1, and 1 - pick is the other half.
    const int pick = random(0, 2);
    for (int suit = 0; suit < kSuitCount; ++suit) {
        // Diamonds and Clubs give the half picked, Hearts and Spades the other one.
        const int half = suit % 2 == 0 ? pick : 1 - pick;
        AddCardWinningMode(low[static_cast<std::size_t>(suit)], high[static_cast<std::size_t>(suit)], order, half,
                           random);
    }
    ShuffleCards(kings, random);
    // Three Kings join the 24 half-suit cards, which makes 27 for a full deck. The pyramid has 28
    // slots, so the first card of the stock part below lands in slot 27.
    for (std::size_t k = 1; k < kings.size(); ++k) order.push_back(kings[k]);
    for (int round = 0; round < 3; ++round) ShuffleCards(order, random);

    std::vector<LaidCard> stock;
    // Neighbouring suits gave away opposite halves, so one has its low cards left and the other
    // its high ones, as the pairing to 13 needs.
    AddRemainCardWinningMode(Remaining(low[0], high[0]), Remaining(low[1], high[1]), stock);
    AddRemainCardWinningMode(Remaining(low[2], high[2]), Remaining(low[3], high[3]), stock);
    if (!kings.empty()) stock.push_back(kings[0]);
    // In clear-all mode the pairs stay side by side with the last King at the end; otherwise the
    // shuffles break them up.
    if (completion != Completion::ClearAll) {
        ShuffleCards(stock, random);
        ShuffleCards(stock, random);
    }
    order.insert(order.end(), stock.begin(), stock.end());
    return order;
}

WinningOrder FindWinnableOrder(const std::function<std::vector<LaidCard>()>& arrange, const WinningSearch& search) {
    ExactSolver solver;
    WinningOrder result;
    // All passes at once: an arrangement that wins usually does so along the first lines tried, and one that
    // needs a long proof is cheaper to replace than to prove.
    const SolveOptions options{.stockRuns = search.stockRuns,
                               .completion = search.completion,
                               .nodeLimit = search.nodeLimitPerAttempt,
                               .passes = PassOrder::AllAtOnce};
    // At least one arrangement is made even for a bound of 0 or less, so there is an order to
    // return.
    const int attempts = std::max(1, search.maxAttempts);
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        result.boardOrder = arrange();
        result.attempts = attempt;
        // An order of the wrong size isn't given to the solver and ends the tries; it is returned
        // as not proven.
        if (result.boardOrder.size() != static_cast<std::size_t>(kDealCardCount)) break;
        SolveResult solved = solver.Solve(LayoutFromBoardOrder(result.boardOrder), options);
        if (solved.verdict == Verdict::Winnable) {
            result.proven = true;
            result.line = std::move(solved.line);
            return result;
        }
    }
    platform::Log::Warning(std::string(kWinningNotProven) + " (" + std::to_string(result.attempts) + " attempts)");
    return result;
}

WinningOrder ArrangeWinnableOrder(std::span<const LaidCard> cards, const WinningSearch& search,
                                  const RandomRange& random) {
    // Each call draws afresh from `random`, so the attempts differ.
    return FindWinnableOrder([&] { return ArrangeWinningOrder(cards, search.completion, random); }, search);
}

} // namespace SolitaireEngine::Pyramid
