/*
 * Puts a card snapshot into one line of text and translates model container indexes into zones.
 * The name lookups answer "-" for a value outside their enum, while the container lookups raise an
 * error, so a bad index can't pass as a real place.
 */
#include "engine/debug_card_info.h"

#include "platform/error.h"

namespace SolitaireEngine {
namespace {
const char* BoolText(bool value) { return value ? "True" : "False"; }
} // namespace

const char* RankName(IDebugCardInfo::Rank rank) {
    static const char* const names[] = {"Ace",   "Two",  "Three", "Four", "Five", "Six", "Seven",
                                        "Eight", "Nine", "Ten",   "Jack", "Quen", "King"};
    // Ranks count from 1 and the table from 0: Jack, 11, reads names[10].
    const int value = static_cast<int>(rank);
    return value >= 1 && value <= 13 ? names[value - 1] : "-";
}

const char* SuitName(IDebugCardInfo::Suit suit) {
    static const char* const names[] = {"Diamonds", "Heart", "Clubs", "Spades"};
    const int value = static_cast<int>(suit);
    return value >= 0 && value <= 3 ? names[value] : "-";
}

const char* ZoneName(IDebugCardInfo::Zone zone) {
    switch (zone) {
    case IDebugCardInfo::Zone::Deck: return "Deck";
    case IDebugCardInfo::Zone::Foundation: return "Foundation";
    case IDebugCardInfo::Zone::Tableu: return "Tableu";
    }
    return "-";
}

std::string IDebugCardInfo::ToString() const {
    return "Card Id: " + std::to_string(id) + " Open: " + BoolText(isOpen) + " Rank: " + RankName(rank) +
           " Suit: " + SuitName(suit) + " Zone: " + ZoneName(zone) + " ZoneIndex: " + std::to_string(zoneIndex) +
           " InStackIndex: " + std::to_string(cardIndexInStack);
}

IDebugCardInfo::Zone ZoneOfContainer(int conteinerIndex) {
    if (conteinerIndex == 0) return IDebugCardInfo::Zone::Deck;
    if (conteinerIndex >= 1 && conteinerIndex <= 4) return IDebugCardInfo::Zone::Foundation;
    if (conteinerIndex >= 5 && conteinerIndex <= 11) return IDebugCardInfo::Zone::Tableu;
    platform::Raise(kOutOfRangeZone);
}

// The deck is a single container, so its zone index tells face-up cards (1) from face-down ones
// (0). Elsewhere it counts from 0 within the zone: containers 3 and 7 both give 2, so the number
// identifies a place only together with the zone.
int ZoneIndexOfContainer(int conteinerIndex, bool isOpen) {
    if (conteinerIndex == 0) return isOpen ? 1 : 0;
    if (conteinerIndex >= 1 && conteinerIndex <= 4) return conteinerIndex - 1;
    if (conteinerIndex >= 5 && conteinerIndex <= 11) return conteinerIndex - 5;
    platform::Raise(kOutOfRangeZoneIndex);
}

} // namespace SolitaireEngine
