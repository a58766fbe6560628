#pragma once

#include "engine/board_view.h"
#include "engine/contract_command.h"
#include "engine/data.h"
#include "engine/utils.h"

#include <vector>

namespace SolitaireEngine {

// The rules over one Data: which model card a move uncovers, how the deck is cycled, the deck and tableau
// queries, the hint search and the placement rules. The hint search and the placement rules read the board
// (BoardView()), which knows the pyramid's layout; the model does not.
class Logic {
public:
    explicit Logic(Data& data) : data(&data) {}

    Data* data;
    Utility::Utils utils;

    // The model parent of `id` when it is a face-down Community card, else NULL_CARD.
    int ShouldOpenDownCard(int id) const;
    bool Move(int idFrom, int idTo) { return data->Move(idFrom, idTo); }
    void TurnCard(int id) { data->TurnCard(id); }
    bool SetOpenCard(int id, bool value) { return data->SetOpenCard(id, value); }

    // Draws one card: the deck's bottom card goes on top, face up. Returns its id, or NULL_CARD when the
    // deck is empty.
    int GetNextDeckCard();
    // Puts the drawn top card back under the deck, face down.
    void UndoShiftDeck();
    void ReverseDeck(bool isOpenCard);

    bool IsComplete() const;
    bool IsCommunityHasAllOpenCard() const;
    bool IsDeckEmpty() const;
    int DeckTotalCardsCount() const;
    bool IsDeckOpenedAllCards() const;
    // The topmost face-down deck card, or the deck container's id when every card is face up.
    int GetLastClosedCardInDeck() const;
    // Cards still to draw: the index of the topmost face-down card + 1, or 0.
    int DeckRestCardsCount() const;

    // Deck hints (a free slot for the waste's top card), then at most one pyramid hint (a King or a pair).
    std::vector<Model::ContractCommand> GetHints();
    std::vector<Model::ContractCommand> GetDeckCardHints();
    std::vector<Model::ContractCommand> GetFirstAndLastOpenCommunityCardHints();
    bool HasHintInDeck(bool isOneCardSet);

    // --- placement rules (drag-and-drop play) ---
    bool CanPutCardToCommunityBase(int idFrom, int idTo) const;
    bool CanPutCardToThronBase(int idFrom, int idTo) const;
    bool CanPutCardToCommunityCards(int idFrom, int idTo) const;
    bool CanPutCardToThronCards(int idFrom, int idTo);
    bool CanAttach(int idFrom, int idTo);
    bool CardToCommunityBase(int idTo) const;

    // --- place searches ---
    std::vector<int> FindAllPlaces(int id);
    std::vector<int> FindPlacesInThronBase(int id);
    std::vector<int> FindPlacesInThron(int id) const;
    std::vector<int> FindPlacesInCommunity(int id) const;
    std::vector<int> FindPlacesInFreeCell(int id) const;
    std::vector<int> FindPlacesInCommunityBase(int id) const;
    std::vector<int> FindUserPlace(int id);
    bool HasBetterPlace(int id);
    int GetBetterPlace(int id);
    // One empty pyramid slot chosen at random, or nothing.
    std::vector<int> FindSolverPlace(int id);

private:
    // The board object with this id that is not a slot root, or null.
    IBoardCardItem* BoardCard(int id) const;
    std::vector<int> EmptySlotIds() const;
};

} // namespace SolitaireEngine
