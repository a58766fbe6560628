#pragma once

#include <string>

// Card ids, ranks and suits shared by every layer: cards 1 to 52, numbered suit by suit and within a suit by
// rank, so id = suit * 13 + rank. Negative ids name containers and board piles.
namespace SolitaireEngine {

inline constexpr int kCardCount = 52;
inline constexpr int kRanksPerSuit = 13;
inline constexpr int kSuitCount = 4;

constexpr int CardIdOf(int suit, int rank) { return suit * kRanksPerSuit + rank; }
constexpr int RankOfCardId(int id) { return (id - 1) % kRanksPerSuit + 1; }
constexpr int SuitOfCardId(int id) { return (id - 1) / kRanksPerSuit; }
constexpr bool IsCardId(int id) { return id >= 1 && id <= kCardCount; }
constexpr bool IsRank(int rank) { return rank >= 1 && rank <= kRanksPerSuit; }
constexpr bool IsSuit(int suit) { return suit >= 0 && suit < kSuitCount; }

} // namespace SolitaireEngine

namespace SolitaireEngine::Model {

// One playing card. Cards are values: every move between containers stores a copy, so nothing keeps a
// reference to a card across a move.
struct Card {
    static constexpr int RED_SUIT_RANGE = 1; // suits 0 and 1 are red
    static constexpr int ACE = 1;
    static constexpr int KING = 13;

    int id = 0;
    int rank = 0;
    int suit = 0;
    bool isOpened = false;
    bool isMovedToCommunity = false; // set and cleared by the Community-move command
    bool isMovedToThron = false;     // set and cleared by the Thron-move command

    Card() = default;
    Card(int id, int rank, int suit) : id(id), rank(rank), suit(suit) {}
    Card(int id, int rank, int suit, bool isOpened) : id(id), rank(rank), suit(suit), isOpened(isOpened) {}
    Card(int id, int rank, int suit, bool isOpened, bool isMovedToCommunity, bool isMovedToThron)
        : id(id), rank(rank), suit(suit), isOpened(isOpened), isMovedToCommunity(isMovedToCommunity),
          isMovedToThron(isMovedToThron) {}

    int Id() const { return id; }
    int Rank() const { return rank; }
    int Suit() const { return suit; }
    bool IsOpened() const { return isOpened; }
    bool IsPayedForCommunity() const { return isMovedToCommunity; }
    bool IsPayedForThron() const { return isMovedToThron; }
    bool IsRed() const { return suit <= RED_SUIT_RANGE; }
    bool IsAce() const { return rank == ACE; }
    bool IsKing() const { return rank == KING; }

    // Overwrites identity and face; the two move flags stay.
    void SetCard(int newId, int newRank, int newSuit, bool opened) {
        id = newId;
        rank = newRank;
        suit = newSuit;
        isOpened = opened;
    }
    Card Copy() const { return *this; }
    std::string ToString() const;

    bool operator==(const Card&) const = default;
};

} // namespace SolitaireEngine::Model
