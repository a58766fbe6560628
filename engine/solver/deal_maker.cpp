/*
 * Turns a run seed and a candidate index into a shuffled deck, has the solver judge it, and
 * converts deals and winning lines into model cards, step records and text. TryCandidate carries
 * the main path: CandidateSeed feeds ShuffledDeck, the cards become a Layout, and that layout is
 * solved once, or twice when it is winnable. No state is kept here between calls, so a candidate's
 * cards depend on its two numbers alone.
 */
#include "engine/solver/deal_maker.h"

#include <random>

#include "engine/deal_text.h"
#include "engine/solver/board_layout.h"

namespace SolitaireEngine::Pyramid {

namespace {

constexpr int kSuitCount = 4;

// Each step can be undone modulo 2^64, so different inputs always give different results.
std::uint64_t SplitMix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// The last position of each row: indexes 0, 2, 5, 9, 14, 20 and 27. Deck cards, from 28 on, match
// none.
bool IsRowTop(int index) {
    for (int row = 0; row < kRowCount; ++row) {
        if (index == SlotIndex(row, row)) return true;
    }
    return false;
}

} // namespace

std::vector<LaidCard> ShuffledDeck(std::uint64_t seed) {
    std::vector<LaidCard> deck;
    deck.reserve(kDealCardCount);
    for (int suit = 0; suit < kSuitCount; ++suit) {
        for (int rank = 1; rank <= kKingRank; ++rank) deck.push_back({suit * kKingRank + rank, rank, suit});
    }
    // Fisher-Yates with our own index draws: std::shuffle and the distributions differ between standard
    // libraries, and a seed must give the same deal everywhere.
    std::mt19937_64 random(seed);
    for (std::size_t i = deck.size() - 1; i > 0; --i) {
        const std::uint64_t bound = i + 1;
        // The largest multiple of `bound` that fits; values from it up are drawn again, so each
        // remainder is equally likely. For bound 52 the remainder is 15, and the top 16 values are
        // rejected.
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
        std::uint64_t value = random();
        while (value >= limit) value = random();
        std::swap(deck[i], deck[value % bound]);
    }
    return deck;
}

// The multiplier is odd, so no two indexes of one run share a seed.
std::uint64_t CandidateSeed(std::uint64_t runSeed, std::uint64_t index) {
    return SplitMix(SplitMix(runSeed) ^ (index * 0xd1b54a32d192ed03ULL));
}

CandidateOutcome TryCandidate(ExactSolver& solver, std::uint64_t runSeed, std::uint64_t index,
                              const DealRequirements& requirements) {
    CandidateOutcome outcome;
    std::vector<LaidCard> starting = ShuffledDeck(CandidateSeed(runSeed, index));
    const Layout layout = LayoutFromStartingCards(starting);
    const SolveResult result = solver.Solve(layout, requirements.solve);
    outcome.verdict = result.verdict;
    if (result.verdict != Verdict::Winnable) return outcome;
    // Both searches try the steps in the same order and cut off only lost positions, so the yardstick finds
    // the same winning line.
    SolveOptions yardstick = requirements.solve;
    yardstick.pruning = Pruning::PartnerCheckOnly;
    SolveResult measured = solver.Solve(layout, yardstick);
    outcome.nodes = measured.nodes;
    // The yardstick can hit the node limit on a deal already proven winnable: the verdict then
    // stays Winnable, with the nodes set but no deal.
    if (measured.verdict != Verdict::Winnable || measured.nodes < requirements.minNodes) return outcome;
    outcome.deal = SolvableDeal{std::move(starting), std::move(measured.line), measured.nodes};
    return outcome;
}

std::vector<Model::Card> ModelCards(const std::vector<LaidCard>& startingCards) {
    std::vector<Model::Card> cards;
    cards.reserve(startingCards.size());
    for (std::size_t i = 0; i < startingCards.size(); ++i) {
        const LaidCard& card = startingCards[i];
        cards.emplace_back(card.id, card.rank, card.suit, IsRowTop(static_cast<int>(i)));
    }
    return cards;
}

std::vector<LaidCard> LaidCards(const std::vector<Model::Card>& cards) {
    std::vector<LaidCard> laid;
    laid.reserve(cards.size());
    for (const Model::Card& card : cards) laid.push_back({card.id, card.rank, card.suit});
    return laid;
}

std::vector<Model::ContractCommand> SolutionCommands(const std::vector<Step>& line) {
    using State = Model::ContractCommand::State;
    std::vector<Model::ContractCommand> commands;
    commands.reserve(line.size());
    for (const Step& step : line) {
        switch (step.kind) {
        case StepKind::Pair:
        // A King step already carries its own id twice, so it needs no case of its own.
        case StepKind::King: commands.emplace_back(State::Move, step.first, step.second); break;
        case StepKind::Draw: commands.emplace_back(State::ShiftDeckOnece); break;
        case StepKind::Recycle: commands.emplace_back(State::ReverseDeck); break;
        }
    }
    return commands;
}

std::string DealText(const std::vector<LaidCard>& startingCards) {
    return ConvertDeckToString(ModelCards(startingCards));
}

std::string SolutionText(const std::vector<Step>& line) { return ConvertSolutionToString(SolutionCommands(line)); }

} // namespace SolitaireEngine::Pyramid
