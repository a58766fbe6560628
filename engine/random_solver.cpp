/*
 * Plays a deal forward on a working copy, one random hint at a time, and logs each step as it is
 * made. SolveAndBuild drives the search: card moves until no hint is left, then deck draws, then
 * an exchange of cards when a whole pass of draws brings no move. The step log must follow the
 * working deal in order, since it becomes the solution. Exchanges are not logged; they go into
 * both the working deal and the kept starting deal.
 */
#include "engine/random_solver.h"

#include "platform/log.h"

#include <algorithm>

namespace SolitaireEngine {

using Model::Card;
using Model::ContractCommand;
using State = ContractCommand::State;

// Members are built in declaration order, so `data` must stay declared before `dataOriginal` and
// `logic`, which are made from it.
Solver::Solver(const Data& given, bool oneCardSet, bool autocomplete)
    : data(given.Copy()), isOneCardSet(oneCardSet), isAutocomplete(autocomplete), dataOriginal(data.Copy()),
      logic(data) {}

// False means either that no hint was found or that the budget is spent; SolveAndBuild asks
// BudgetSpent afterwards to tell the two apart.
bool Solver::DeckAndCommunityMove() {
    if (BudgetSpent()) return false;
    std::vector<ContractCommand> hints = logic.GetHints();
    if (hints.empty()) return false;
    ContractCommand hint = utils.RandomElement(hints);
    // Only card moves count against the budget; draws are bounded by the deck size in
    // SolveAndBuild.
    ++movesMade_;
    // The turned card is looked up and logged before the move, so a replay meets TurnCard first
    // and the move second.
    int open = logic.ShouldOpenDownCard(hint.idFrom);
    if (open != Data::NULL_CARD) {
        data.TurnCard(open);
        commandStream.emplace_back(State::TurnCard, open, -1);
    }
    platform::Log::Info("Move Game 3");
    data.Move(hint.idFrom, hint.idTo);
    commandStream.push_back(hint);
    return true;
}

bool Solver::DeckMove() {
    const auto& deck = data.Holder()[Data::DECK_INDEX].element;
    if (!isOneCardSet) {
        if (deck.size() >= 3 && data.IsDeckThreeCardsFinished()) {
            logic.ReverseDeck(false);
            commandStream.emplace_back(State::ReverseDeck);
        }
        // With two cards left k is 2: two single draws, logged as one ShiftDeckTwice. With none
        // left nothing is logged, but a hint is still tried below.
        int k = std::min(logic.DeckRestCardsCount(), THREE_CARD_DEAL);
        for (int i = 0; i < k; ++i) logic.GetNextDeckCard();
        if (k == 1) commandStream.emplace_back(State::ShiftDeckOnece);
        if (k == 2) commandStream.emplace_back(State::ShiftDeckTwice);
        if (k == 3) commandStream.emplace_back(State::ShiftDeckThird);
    } else {
        if (!deck.empty() && data.IsDeckOneCardFinished()) {
            logic.ReverseDeck(false);
            commandStream.emplace_back(State::ReverseDeck);
        }
        logic.GetNextDeckCard();
        commandStream.emplace_back(State::ShiftDeckOnece);
    }
    return DeckAndCommunityMove();
}

std::vector<int> Solver::FindAllCloseCardsInCommunity() const {
    std::vector<int> ids;
    for (int c = Data::COMMUNITY_MIN_INDEX; c <= Data::COMMUNITY_MAX_INDEX; ++c)
        for (const Card& card : data.Holder()[c].element)
            if (!card.isOpened) ids.push_back(card.id);
    return ids;
}

bool Solver::SplitTrick() {
    const auto& deck = data.Holder()[Data::DECK_INDEX].element;
    if (deck.empty()) return false;
    std::vector<int> closed = FindAllCloseCardsInCommunity();
    // Fixed before the loop because `closed` shrinks by one each round, so that a face-down card
    // is exchanged at most once. With 24 deck cards and 21 closed ones, 21 pairs are exchanged.
    size_t k = std::min(deck.size(), closed.size());
    for (size_t i = 0; i < k; ++i) {
        int deckCard = data.Holder()[Data::DECK_INDEX].element[i].id;
        int pick = utils.random.Next(0, static_cast<int>(closed.size()));
        int tableauCard = closed[static_cast<size_t>(pick)];
        closed.erase(closed.begin() + pick);
        // Exchanged by id, because play may have moved the cards to other places than they have in
        // the starting deal.
        data.ChangeTwoCards(deckCard, tableauCard);
        dataOriginal.ChangeTwoCards(deckCard, tableauCard);
    }
    return true;
}

bool Solver::IsAllGameOkSolved() const {
    if (!data.Holder()[Data::DECK_INDEX].element.empty()) return false;
    for (int c = Data::COMMUNITY_MIN_INDEX; c <= Data::COMMUNITY_MAX_INDEX; ++c)
        if (!data.Holder()[c].element.empty()) return false;
    return true;
}

bool Solver::SolveAndBuild() {
    int attempts = 0;
    for (;;) {
        bool moved = false;
        while (!IsAllGameOkSolved() && DeckAndCommunityMove()) moved = true;
        // Solved before spent: a deal cleared by the budget's last move is solved.
        if (IsAllGameOkSolved()) return true;
        if (BudgetSpent()) return false;
        if (moved) attempts = 0;
        const int n = static_cast<int>(data.Holder()[Data::DECK_INDEX].element.size());
        if (isOneCardSet ? n == 0 : n < 4) return false;
        bool helped = false;
        // Stops at the first draw that leads to a move, so the tableau is tried again before more
        // cards are drawn.
        for (int i = 0; i < n && !helped; ++i) helped = DeckMove();
        if (IsAllGameOkSolved()) return true;
        if (BudgetSpent()) return false;
        if (helped) {
            attempts = 0;
            continue;
        }
        if (!SplitTrick()) return false;
        // The first exchange makes this 1 and play resumes; a second one with no move in between
        // makes it 2 and ends the search. Any move sets it back to 0.
        if (++attempts >= CARDS_TRICK_ATTEMPS) return false;
    }
}

std::vector<ContractCommand> Solver::AutocompleteFilter(std::vector<ContractCommand> hints) const {
    hints.erase(std::remove_if(hints.begin(), hints.end(),
                               [this](const ContractCommand& h) {
                                   IdResult r = data.IdAnalizator(h.idTo);
                                   return !(r.isFind && r.isCard && r.isInThron);
                               }),
                hints.end());
    return hints;
}

} // namespace SolitaireEngine
