#pragma once

#include "engine/card.h"

#include <array>
#include <vector>

namespace SolitaireEngine::Model {

// A pile of cards of the model: index 0 is the bottom card, the last index the top card.
struct Conteiner {
    int id = -1;
    std::vector<Card> element;

    Conteiner() = default;
    Conteiner(int id, std::vector<Card> element) : id(id), element(std::move(element)) {}

    int Id() const { return id; }
    std::vector<Card>& Element() { return element; }
    const std::vector<Card>& Element() const { return element; }
    void SetElement(std::vector<Card> list) { element = std::move(list); }
    Conteiner Copy() const { return *this; } // cards are values, so this is a deep copy

    bool operator==(const Conteiner&) const = default;
};

// The reserved ids the board gives its piles.
struct ConstantContainer {
    int nullCard = -1;
    int deckStackHolder = -100;
    std::array<int, 4> foundationStackHolder{};
    std::array<int, 28> tableauStackHolder{};

    ConstantContainer() = default;
    ConstantContainer(int nullCard, int deckStackHolder, const std::array<int, 4>& foundation,
                      const std::array<int, 28>& tableau)
        : nullCard(nullCard), deckStackHolder(deckStackHolder), foundationStackHolder(foundation),
          tableauStackHolder(tableau) {}

    int NULL_CARD() const { return nullCard; }
    int DECK_STACK_HOLDER() const { return deckStackHolder; }
    const std::array<int, 4>& FOUNDATION_STACK_HOLDER() const { return foundationStackHolder; }
    const std::array<int, 28>& TABLEAU_STACK_HOLDER() const { return tableauStackHolder; }
};

} // namespace SolitaireEngine::Model
