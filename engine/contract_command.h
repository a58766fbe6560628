#pragma once

namespace SolitaireEngine::Model {

// One step of play: a card move, a card turn, a deck draw of one to three cards or a turn of the whole deck.
// Hints, the recorded solutions of the deal lists and the solver's play are lists of these.
struct ContractCommand {
    enum class State : int {
        Nothing = 0,
        Move = 1,           // move card idFrom onto idTo
        TurnCard = 2,       // turn card idFrom
        ShiftDeckOnece = 3, // draw one card
        ShiftDeckTwice = 4, // draw two cards
        ShiftDeckThird = 5, // draw three cards
        ReverseDeck = 6,    // turn the drawn deck back over
    };
    static constexpr int kLastState = 6;

    State action = State::Nothing;
    int idFrom = -1;
    int idTo = -1;

    ContractCommand() = default;
    explicit ContractCommand(State action) : action(action) {}
    ContractCommand(State action, int idFrom) : action(action), idFrom(idFrom) {}
    ContractCommand(State action, int idFrom, int idTo) : action(action), idFrom(idFrom), idTo(idTo) {}

    State Action() const { return action; }
    int IdFrom() const { return idFrom; }
    int IdTo() const { return idTo; }
    ContractCommand Copy() const { return *this; }

    bool operator==(const ContractCommand&) const = default;
};

} // namespace SolitaireEngine::Model
