#pragma once

#include <string>
#include <vector>

namespace SolitaireEngine {

// One card of the view/model cross-check snapshot.
struct IDebugCardInfo {
    enum class Rank : int {
        Ace = 1,
        Two,
        Three,
        Four,
        Five,
        Six,
        Seven,
        Eight,
        Nine,
        Ten,
        Jack,
        Quen,
        King,
    };
    enum class Suit : int { Diamonds = 0, Heart = 1, Clubs = 2, Spades = 3 };
    enum class Zone : int { Deck = 0, Foundation = 1, Tableu = 2 };

    int id = -1;
    bool isOpen = false;
    Rank rank = Rank::Ace;
    Suit suit = Suit::Diamonds;
    Zone zone = Zone::Deck;
    int zoneIndex = -1;
    int cardIndexInStack = -1;

    std::string ToString() const;
    bool operator==(const IDebugCardInfo&) const = default;
};

const char* RankName(IDebugCardInfo::Rank rank);
const char* SuitName(IDebugCardInfo::Suit suit);
const char* ZoneName(IDebugCardInfo::Zone zone);

inline constexpr const char* kOutOfRangeZone = "Out of raange zone";
inline constexpr const char* kOutOfRangeZoneIndex = "Out of range zone index";

// Zone of a model container index (0 deck, 1 to 4 Thron, 5 to 11 Community); raises kOutOfRangeZone for
// any other index.
IDebugCardInfo::Zone ZoneOfContainer(int conteinerIndex);
// The zone index of a card: its open flag for the deck, else its place among the zone's containers; raises
// kOutOfRangeZoneIndex for an index outside 0 to 11.
int ZoneIndexOfContainer(int conteinerIndex, bool isOpen);

class IDebugGame {
public:
    virtual ~IDebugGame() = default;
    virtual std::vector<IDebugCardInfo> GetAllCards() = 0;
};

} // namespace SolitaireEngine
