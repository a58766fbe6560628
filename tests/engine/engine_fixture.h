#pragma once

#include "engine/card.h"
#include "engine/data.h"

#include <ostream>
#include <vector>

// Readable failure output for model values.
namespace SolitaireEngine::Model {
inline void PrintTo(const Card& card, std::ostream* out) { *out << card.ToString(); }
inline void PrintTo(const Conteiner& conteiner, std::ostream* out) {
    *out << "Conteiner " << conteiner.id << " [";
    for (const Card& card : conteiner.element)
        *out << " " << card.id << (card.isOpened ? "+" : "-") << (card.isMovedToThron ? "T" : "")
             << (card.isMovedToCommunity ? "C" : "");
    *out << " ]";
}
} // namespace SolitaireEngine::Model

namespace cardelia_test {

// The 52 cards in creation order (ids 1 to 52, closed), unshuffled, so tests know where each card lands.
inline std::vector<SolitaireEngine::Model::Card> OrderedDeck() {
    std::vector<SolitaireEngine::Model::Card> deck;
    for (int suit = 0; suit < 4; ++suit)
        for (int rank = 1; rank <= 13; ++rank) deck.emplace_back(SolitaireEngine::CardIdOf(suit, rank), rank, suit);
    return deck;
}

} // namespace cardelia_test
