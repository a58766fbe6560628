#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/solver/entry_table.h"
#include "engine/solver/exact_solver.h"

namespace SolitaireEngine::Pyramid {

// The last pass cut down to the cards of a few rank classes (ranks r and 13 - r), every other card taken
// to leave the moment it is in the way: a pyramid card is free once the cards of those classes that lie on
// it are gone, the stock's top is the first of their deck cards still there at or after the real top, and
// the waste's top is the last of their deck cards still there before it. Every step of a real game is a
// step of this smaller one (a pair is always of one class, a draw moves the same top on, and a card the
// real game can play has nothing of those classes in its way either), so a real game that wins plays a
// winning game here too: when the smaller game is lost, so is the real position. The smaller games have
// at most four classes (32 cards) and come back again and again across a search, so their answers
// are kept for the whole search.
class ClassGames {
public:
    struct Cards {
        std::array<int, kSlotCount> pyramidRank{};
        std::uint32_t pyramidPresent = 0; // slots holding a card at the start of the search
        std::array<int, kMaxDeckCards> deckRank{};
        int deckCount = 0;
        bool deckMustGo = false; // clear-all: the deck's cards must go as well as the pyramid's
    };

    ClassGames();

    // Forgets every answer and takes the cards of a new search.
    void Start(const Cards& cards);

    // Whether some game of `width` classes (2 to 4) that includes one of `classes` (bit k for the class of
    // ranks k + 1 and 12 - k) is lost from a last-pass position: the cards still there and the index of the
    // stock's top (the deck count once the stock is empty).
    bool Lost(std::uint32_t pyramidLeft, std::uint32_t deckLeft, int stockTop, int width,
              std::uint32_t classes = kAllClasses);

    // The same in the pass before the last, with its one recycle still in hand: the smaller game plays out
    // the rest of this pass, recycles once its stock is empty (when the real stock is empty, so is the
    // smaller game's, so a real recycle is one of its recycles too) and then has to win its last pass. A
    // real game that wins from here plays a winning game here, step for step as above, so a lost game of
    // these proves the real position lost. Of the games that include one of `classes`, at most `most` are
    // looked at, the ones lost most lately first: a search finds its positions lost through the same few
    // games, and every game looked at is one more probe of a large table.
    bool LostWithARecycle(std::uint32_t pyramidLeft, std::uint32_t deckLeft, int stockTop, int width,
                          std::uint32_t classes, int most);

    // The classes of the given cards (bits as for Lost).
    std::uint32_t ClassesOf(std::uint32_t pyramid, std::uint32_t deck) const;

    static constexpr int kClassCount = 6;
    static constexpr std::uint32_t kAllClasses = (1u << kClassCount) - 1;

private:
    // One smaller game: its classes, its cards, and the smaller games inside it (one class fewer each).
    struct Game {
        std::uint32_t classes = 0;
        int width = 0;
        std::uint32_t pyramid = 0; // its slots
        std::uint32_t deck = 0;    // its deck indexes
        std::array<int, 4> inside{};
        int insideCount = 0;
    };

    // The cards a game can play: its free pyramid cards (slots), then its stock's top and its waste's top
    // (28 + index). Wins, far the more often called, lists them in place: through this it ran slower at the
    // one-run median.
    struct Playable {
        std::array<int, kSlotCount + 2> card;
        std::array<int, kSlotCount + 2> rank;
        int count = 0;
    };
    Playable PlayableCards(std::uint32_t pyramid, std::uint32_t deck, int stockTop) const;
    static void RemovePair(int first, int second, std::uint32_t& pyramid, std::uint32_t& deck);

    // Whether the game wins with these of its cards left and its stock's top at `stockTop` (the first of
    // its deck cards still there at or after the real top).
    bool Wins(int id, std::uint32_t pyramid, std::uint32_t deck, int stockTop);
    // Whether the game wins with one recycle in hand (then as Wins once it has recycled).
    bool WinsWithARecycle(int id, std::uint32_t pyramid, std::uint32_t deck, int stockTop);
    // The first index from `from` on in `deck`, or the deck count.
    int NextStockTop(std::uint32_t deck, int from) const;

    static void Store(EntryTable& answers, std::uint64_t key, bool won);

    Cards cards_{};
    std::array<std::uint32_t, kClassCount> classPyramid_{};
    std::array<std::uint32_t, kClassCount> classDeck_{};
    std::vector<Game> games_;
    // The games of each width come one after another: those of width w from firstOfWidth_[w] on, up to the
    // first of width w + 1.
    std::array<int, 6> firstOfWidth_{};
    EntryTable answers_;             // the key in the low 63 bits, the answer above
    EntryTable answersWithARecycle_; // the same for the games with a recycle in hand
    // Per width, the ids of the games of that width, each moved one place up whenever it is lost with a
    // recycle in hand.
    std::array<std::vector<int>, 5> lostLately_;
};

} // namespace SolitaireEngine::Pyramid
