#pragma once

#include "engine/card.h"
#include "engine/data.h"

#include <vector>

namespace cardelia_test {

// The 52 cards in creation order (ids 1 to 52, closed), unshuffled, so tests know where each card lands.
inline std::vector<SolitaireEngine::Model::Card> OrderedDeck() {
    std::vector<SolitaireEngine::Model::Card> deck;
    for (int suit = 0; suit < 4; ++suit)
        for (int rank = 1; rank <= 13; ++rank) deck.emplace_back(SolitaireEngine::CardIdOf(suit, rank), rank, suit);
    return deck;
}

} // namespace cardelia_test
