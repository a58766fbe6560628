#include "engine/solver/class_games.h"

#include <algorithm>
#include <bit>

namespace SolitaireEngine::Pyramid {

namespace {

// A state's key: the game's pyramid cards left (28 bits), its deck cards left (24), its stock's top (5)
// and the game (6); the answer sits in the top bit. No key is all ones (there are far fewer than 63
// games), so all ones marks an empty slot.
constexpr int kDeckShift = kSlotCount;
constexpr int kTopShift = kDeckShift + kMaxDeckCards;
constexpr int kGameShift = kTopShift + 5;

// A game's answer for its cards left and its stock top, in the tables of both kinds of game.
std::uint64_t AnswerKey(int id, std::uint32_t pyramid, std::uint32_t deck, int stockTop) {
    return std::uint64_t{pyramid} | (std::uint64_t{deck} << kDeckShift) |
           (static_cast<std::uint64_t>(stockTop) << kTopShift) | (static_cast<std::uint64_t>(id) << kGameShift);
}
constexpr int kAnswerBit = 63;
constexpr std::size_t kFirstCapacity = std::size_t{1} << 14;

// The slots lying on each slot, directly or through others: all must be empty before it is free.
const std::array<std::uint32_t, kSlotCount>& Blockers() {
    static const std::array<std::uint32_t, kSlotCount> blockers = [] {
        std::array<std::uint32_t, kSlotCount> on{};
        for (int slot = kSlotCount - 1; slot >= 0; --slot) {
            const std::uint32_t cover = SlotCoverMask(slot);
            on[slot] = cover;
            for (std::uint32_t m = cover; m != 0; m &= m - 1) on[slot] |= on[std::countr_zero(m)];
        }
        return on;
    }();
    return blockers;
}

int ClassOf(int rank) {
    if (rank < 1 || rank >= kKingRank) return -1;
    return std::min(rank, kPairSum - rank) - 1;
}

int Width(std::uint32_t classes) {
    int width = 0;
    for (; classes != 0; classes &= classes - 1) ++width;
    return width;
}

} // namespace

ClassGames::ClassGames() : answers_(kAnswerBit, kFirstCapacity), answersWithARecycle_(kAnswerBit, kFirstCapacity) {}

void ClassGames::Start(const Cards& cards) {
    answers_.Clear();
    answersWithARecycle_.Clear();
    cards_ = cards;
    classPyramid_ = {};
    classDeck_ = {};
    for (int s = 0; s < kSlotCount; ++s) {
        const int k = ClassOf(cards.pyramidRank[s]);
        if (k >= 0 && ((cards.pyramidPresent >> s) & 1u)) classPyramid_[k] |= 1u << s;
    }
    for (int d = 0; d < cards.deckCount; ++d) {
        const int k = ClassOf(cards.deckRank[d]);
        if (k >= 0) classDeck_[k] |= 1u << d;
    }
    // Games of one class, then two, three and four; a game's id is its place here, and the games inside it
    // come before it.
    games_.clear();
    for (std::vector<int>& ids : lostLately_) ids.clear();
    std::array<int, kAllClasses + 1> idOf{};
    for (int width = 1; width <= 4; ++width) {
        firstOfWidth_[static_cast<std::size_t>(width)] = static_cast<int>(games_.size());
        for (std::uint32_t classes = 1; classes <= kAllClasses; ++classes) {
            if (Width(classes) != width) continue;
            Game game;
            game.classes = classes;
            game.width = width;
            for (int k = 0; k < kClassCount; ++k) {
                if (((classes >> k) & 1u) == 0) continue;
                game.pyramid |= classPyramid_[k];
                game.deck |= classDeck_[k];
                if (width > 1) game.inside[game.insideCount++] = idOf[classes & ~(1u << k)];
            }
            idOf[classes] = static_cast<int>(games_.size());
            games_.push_back(game);
        }
    }
    firstOfWidth_[5] = static_cast<int>(games_.size());
}

std::uint32_t ClassGames::ClassesOf(std::uint32_t pyramid, std::uint32_t deck) const {
    std::uint32_t classes = 0;
    for (int k = 0; k < kClassCount; ++k)
        if ((classPyramid_[k] & pyramid) != 0 || (classDeck_[k] & deck) != 0) classes |= 1u << k;
    return classes;
}

bool ClassGames::Lost(std::uint32_t pyramidLeft, std::uint32_t deckLeft, int stockTop, int width,
                      std::uint32_t classes) {
    const std::size_t end = static_cast<std::size_t>(firstOfWidth_[static_cast<std::size_t>(width) + 1]);
    for (auto id = static_cast<std::size_t>(firstOfWidth_[static_cast<std::size_t>(width)]); id < end; ++id) {
        const Game& game = games_[id];
        if ((game.classes & classes) == 0) continue;
        const std::uint32_t deck = deckLeft & game.deck;
        if (!Wins(static_cast<int>(id), pyramidLeft & game.pyramid, deck, NextStockTop(deck, stockTop))) return true;
    }
    return false;
}

bool ClassGames::LostWithARecycle(std::uint32_t pyramidLeft, std::uint32_t deckLeft, int stockTop, int width,
                                  std::uint32_t classes, int most) {
    std::vector<int>& ids = lostLately_[static_cast<std::size_t>(width)];
    // Made at the first look of a search (most searches never look).
    if (ids.empty()) {
        for (std::size_t id = 0; id < games_.size(); ++id)
            if (games_[id].width == width) ids.push_back(static_cast<int>(id));
    }
    int looked = 0;
    for (std::size_t at = 0; at < ids.size() && looked < most; ++at) {
        const int id = ids[at];
        const Game& game = games_[static_cast<std::size_t>(id)];
        if ((game.classes & classes) == 0) continue;
        ++looked;
        const std::uint32_t deck = deckLeft & game.deck;
        if (!WinsWithARecycle(id, pyramidLeft & game.pyramid, deck, NextStockTop(deck, stockTop))) {
            if (at > 0) std::swap(ids[at], ids[at - 1]);
            return true;
        }
    }
    return false;
}

bool ClassGames::WinsWithARecycle(int id, std::uint32_t pyramid, std::uint32_t deck, int stockTop) {
    if (pyramid == 0 && (deck == 0 || !cards_.deckMustGo)) return true;
    const std::uint64_t key = AnswerKey(id, pyramid, deck, stockTop);
    if (const std::uint64_t* known = answersWithARecycle_.Find(key)) return (*known >> kAnswerBit) != 0;
    const Game& game = games_[static_cast<std::size_t>(id)];
    // As in Wins: a game inside this one that is lost makes this one lost.
    for (int i = 0; i < game.insideCount; ++i) {
        const Game& inside = games_[static_cast<std::size_t>(game.inside[i])];
        const std::uint32_t insideDeck = deck & inside.deck;
        if (!WinsWithARecycle(game.inside[i], pyramid & inside.pyramid, insideDeck,
                              NextStockTop(insideDeck, stockTop))) {
            Store(answersWithARecycle_, key, false);
            return false;
        }
    }
    const Playable playable = PlayableCards(pyramid, deck, stockTop);
    bool won = false;
    for (int i = 0; i < playable.count && !won; ++i) {
        for (int j = i + 1; j < playable.count && !won; ++j) {
            if (playable.rank[i] + playable.rank[j] != kPairSum) continue;
            std::uint32_t afterPyramid = pyramid;
            std::uint32_t afterDeck = deck;
            RemovePair(playable.card[i], playable.card[j], afterPyramid, afterDeck);
            won = WinsWithARecycle(id, afterPyramid, afterDeck, NextStockTop(afterDeck, stockTop));
        }
    }
    // A draw, or once the stock is empty the recycle, after which the last pass is Wins's.
    if (!won) {
        won = stockTop < cards_.deckCount ? WinsWithARecycle(id, pyramid, deck, NextStockTop(deck, stockTop + 1))
                                          : Wins(id, pyramid, deck, NextStockTop(deck, 0));
    }
    Store(answersWithARecycle_, key, won);
    return won;
}

int ClassGames::NextStockTop(std::uint32_t deck, int from) const {
    const std::uint32_t after = from >= cards_.deckCount ? 0 : deck & ~((1u << from) - 1);
    return after == 0 ? cards_.deckCount : std::countr_zero(after);
}

bool ClassGames::Wins(int id, std::uint32_t pyramid, std::uint32_t deck, int stockTop) {
    if (pyramid == 0 && (deck == 0 || !cards_.deckMustGo)) return true;
    const std::uint64_t key = AnswerKey(id, pyramid, deck, stockTop);
    if (const std::uint64_t* known = answers_.Find(key)) return (*known >> kAnswerBit) != 0;
    const Game& game = games_[static_cast<std::size_t>(id)];
    // A game inside this one is this one with one class more left to leave at will, so when it is lost so
    // is this one; its answers are shared with every game it lies in.
    for (int i = 0; i < game.insideCount; ++i) {
        const Game& inside = games_[static_cast<std::size_t>(game.inside[i])];
        const std::uint32_t insideDeck = deck & inside.deck;
        if (!Wins(game.inside[i], pyramid & inside.pyramid, insideDeck, NextStockTop(insideDeck, stockTop))) {
            Store(answers_, key, false);
            return false;
        }
    }
    const auto& blockers = Blockers();
    // The playable cards: free pyramid cards (slots), then the stock's top and the waste's top (28 + index).
    std::array<int, kSlotCount + 2> playable;
    std::array<int, kSlotCount + 2> rank;
    int count = 0;
    for (std::uint32_t m = pyramid; m != 0; m &= m - 1) {
        const int s = std::countr_zero(m);
        if ((blockers[s] & pyramid) != 0) continue;
        rank[count] = cards_.pyramidRank[s];
        playable[count++] = s;
    }
    if (stockTop < cards_.deckCount) {
        rank[count] = cards_.deckRank[stockTop];
        playable[count++] = kSlotCount + stockTop;
    }
    const std::uint32_t waste = deck & ((1u << stockTop) - 1);
    if (waste != 0) {
        const int top = std::bit_width(waste) - 1;
        rank[count] = cards_.deckRank[top];
        playable[count++] = kSlotCount + top;
    }
    bool won = false;
    for (int i = 0; i < count && !won; ++i) {
        for (int j = i + 1; j < count && !won; ++j) {
            if (rank[i] + rank[j] != kPairSum) continue;
            std::uint32_t afterPyramid = pyramid;
            std::uint32_t afterDeck = deck;
            for (const int card : {playable[i], playable[j]}) {
                if (card < kSlotCount) afterPyramid &= ~(1u << card);
                else afterDeck &= ~(1u << (card - kSlotCount));
            }
            won = Wins(id, afterPyramid, afterDeck, NextStockTop(afterDeck, stockTop));
        }
    }
    if (!won && stockTop < cards_.deckCount) won = Wins(id, pyramid, deck, NextStockTop(deck, stockTop + 1));
    Store(answers_, key, won);
    return won;
}

ClassGames::Playable ClassGames::PlayableCards(std::uint32_t pyramid, std::uint32_t deck, int stockTop) const {
    const auto& blockers = Blockers();
    Playable playable;
    for (std::uint32_t m = pyramid; m != 0; m &= m - 1) {
        const int s = std::countr_zero(m);
        if ((blockers[s] & pyramid) != 0) continue;
        playable.rank[playable.count] = cards_.pyramidRank[s];
        playable.card[playable.count++] = s;
    }
    if (stockTop < cards_.deckCount) {
        playable.rank[playable.count] = cards_.deckRank[stockTop];
        playable.card[playable.count++] = kSlotCount + stockTop;
    }
    const std::uint32_t waste = deck & ((1u << stockTop) - 1);
    if (waste != 0) {
        const int top = std::bit_width(waste) - 1;
        playable.rank[playable.count] = cards_.deckRank[top];
        playable.card[playable.count++] = kSlotCount + top;
    }
    return playable;
}

void ClassGames::RemovePair(int first, int second, std::uint32_t& pyramid, std::uint32_t& deck) {
    for (const int card : {first, second}) {
        if (card < kSlotCount) pyramid &= ~(1u << card);
        else deck &= ~(1u << (card - kSlotCount));
    }
}

void ClassGames::Store(EntryTable& answers, std::uint64_t key, bool won) {
    bool made = false;
    answers.Slot(key, key | (std::uint64_t{won} << kAnswerBit), made);
}

} // namespace SolitaireEngine::Pyramid
