#pragma once

#include "engine/contract_command.h"
#include "engine/data.h"
#include "engine/logic.h"
#include "engine/utils.h"

#include <vector>

namespace SolitaireEngine {

// Plays a deal forward with random choices until the tableau and the deck are empty, recording every step.
// When it gets stuck it may swap deck cards into the face-down tableau positions of the deal itself (the
// split trick), so that the deal it hands back (GetData) is one its own play solves.
//
// Its next move comes from the hint search, which reads the board on screen rather than this copy of the
// deal, so the same hint can come back after every move. A search is therefore bounded: after
// kMoveBudget moves it gives up and reports the deal unsolved. For proving pyramid deals winnable the game
// uses the exact solver instead (engine/solver/); this one is kept for its recorded play.
class Solver {
public:
    static constexpr int CARDS_TRICK_ATTEMPS = 2;
    static constexpr int THREE_CARD_DEAL = 3;
    static constexpr int VEGAS_MODE_TURN_DECK_LIMIT = 3; // declared for the Vegas rules; unused
    static constexpr int kMoveBudget = 400;              // moves one search may make before it gives up

    Solver(const Data& data, bool isOneCardSet, bool isAutocomplete);
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    // True when the play emptied the tableau and the deck.
    bool SolveAndBuild();
    std::vector<Model::ContractCommand> GetSolution() const { return commandStream; }
    // The position the solver was given, with the split trick's exchanges applied.
    Data GetData() const { return dataOriginal.Copy(); }
    // Keeps only the records whose destination is a card lying in a foundation (Thron) container.
    std::vector<Model::ContractCommand> AutocompleteFilter(std::vector<Model::ContractCommand> hints) const;

    // The steps of the search, public so each can be checked on its own.
    bool DeckAndCommunityMove();
    bool DeckMove();
    bool SplitTrick();
    bool IsAllGameOkSolved() const;
    bool BudgetSpent() const { return movesMade_ >= kMoveBudget; }

    Data data;
    bool isOneCardSet;
    bool isAutocomplete; // stored; no step reads it
    Data dataOriginal;
    Logic logic;
    Utility::Utils utils;
    std::vector<Model::ContractCommand> commandStream;

private:
    std::vector<int> FindAllCloseCardsInCommunity() const;
    int movesMade_ = 0;
};

} // namespace SolitaireEngine
