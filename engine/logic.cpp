/*
 * Applies the game's rules to one Data and the board. The deck methods treat container 0 as a
 * ring, with the next card to draw at the front and the last drawn card at the back. The hint and
 * placement methods mostly ask the board which slots are empty and which cards lie where, and
 * those that do so find nothing when there is no board. Some of the checks and searches also hide
 * a card, so they are not free of side effects.
 */
#include "engine/logic.h"

#include <algorithm>

namespace SolitaireEngine {

using Model::Card;
using Model::ContractCommand;

namespace {
bool IsRedSuit(int suit) { return suit <= Card::RED_SUIT_RANGE; }
} // namespace

// Only reports the card; opening it is left to the caller.
int Logic::ShouldOpenDownCard(int id) const {
    const int parent = data->IdAnalizator(id).parentId;
    const IdResult found = data->IdAnalizator(parent);
    if (found.isCard && found.isInCommunity && !found.card.isOpened) return parent;
    return Data::NULL_CARD;
}

int Logic::GetNextDeckCard() {
    auto& deck = data->holder[Data::DECK_INDEX].element;
    const auto count = deck.size();
    if (count < 1) return Data::NULL_CARD;
    // The id must be read before the move, since another card is at the front afterwards. With
    // cards 7, 8, 9 the draw gives 8, 9, 7, opens 7 and returns 7; a single card is just opened in
    // place.
    const int first = deck.front().id;
    if (count > 1) data->MoveToEndList(first);
    data->holder[Data::DECK_INDEX].element.back().isOpened = true;
    return first;
}

void Logic::UndoShiftDeck() {
    auto& deck = data->holder[Data::DECK_INDEX].element;
    if (deck.empty()) return;
    // The card is closed first because back() names another card once it has moved.
    deck.back().isOpened = false;
    data->MoveToHomeList(deck.back().id);
}

void Logic::ReverseDeck(bool isOpenCard) {
    for (Card& card : data->holder[Data::DECK_INDEX].element) card.isOpened = isOpenCard;
}

bool Logic::IsComplete() const {
    IBoardView* board = BoardView();
    return board && board->Complete();
}

// Empty containers pass, so a cleared tableau counts as all open.
bool Logic::IsCommunityHasAllOpenCard() const {
    for (int c = Data::COMMUNITY_MIN_INDEX; c <= Data::COMMUNITY_MAX_INDEX; ++c)
        for (const Card& card : data->holder[c].element)
            if (!card.isOpened) return false;
    return true;
}

bool Logic::IsDeckEmpty() const { return data->holder[Data::DECK_INDEX].element.empty(); }

int Logic::DeckTotalCardsCount() const { return static_cast<int>(data->holder[Data::DECK_INDEX].element.size()); }

bool Logic::IsDeckOpenedAllCards() const {
    const auto& deck = data->holder[Data::DECK_INDEX].element;
    return std::all_of(deck.begin(), deck.end(), [](const Card& card) { return card.isOpened; });
}

int Logic::GetLastClosedCardInDeck() const {
    const auto& deck = data->holder[Data::DECK_INDEX].element;
    for (auto it = deck.rbegin(); it != deck.rend(); ++it)
        if (!it->isOpened) return it->id;
    return data->DECK_PIVOT;
}

int Logic::DeckRestCardsCount() const {
    const auto& deck = data->holder[Data::DECK_INDEX].element;
    // The test i-- > 0 lets the unsigned index run down to 0 without wrapping inside the body. If
    // the topmost face-down card is at index 4, the answer is 5, whatever lies below it.
    for (std::size_t i = deck.size(); i-- > 0;)
        if (!deck[i].isOpened) return static_cast<int>(i) + 1;
    return 0;
}

std::vector<ContractCommand> Logic::GetHints() {
    std::vector<ContractCommand> hints = GetDeckCardHints();
    const auto pyramid = GetFirstAndLastOpenCommunityCardHints();
    hints.insert(hints.end(), pyramid.begin(), pyramid.end());
    return hints;
}

std::vector<ContractCommand> Logic::GetDeckCardHints() {
    const auto& deck = data->holder[Data::DECK_INDEX].element;
    if (deck.empty() || !deck.back().isOpened) return {};
    std::vector<ContractCommand> hints;
    // The hint carries the slot's id first and -1 second; the drawn card itself is not named.
    for (int place : FindSolverPlace(deck.back().id)) hints.emplace_back(ContractCommand::State::Nothing, place, -1);
    return hints;
}

std::vector<ContractCommand> Logic::GetFirstAndLastOpenCommunityCardHints() {
    IBoardView* board = BoardView();
    if (!board) return {};
    std::vector<IBoardCardItem*> cards = board->CardsCanClick();
    for (IBoardCardItem* top : {board->GetLastStockCardFrom(), board->GetLastStockCardTo()})
        if (top && !top->isRoot()) cards.push_back(top);
    // The first candidate that yields anything wins, so with ranks 5, 8 and King in this order the
    // pair 5 and 8 is returned, not the King. A King stands alone, shown by its id given twice; a
    // pair's ranks must add up to 13.
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (cards[i]->Rank() == Card::KING)
            return {ContractCommand(ContractCommand::State::Nothing, cards[i]->Id(), cards[i]->Id())};
        for (std::size_t j = 0; j < cards.size(); ++j)
            if (j != i && cards[i]->Rank() + cards[j]->Rank() == Card::KING)
                return {ContractCommand(ContractCommand::State::Nothing, cards[i]->Id(), cards[j]->Id())};
    }
    return {};
}

bool Logic::HasHintInDeck(bool isOneCardSet) {
    if (!isOneCardSet || IsDeckEmpty()) return false;
    const auto deck = data->holder[Data::DECK_INDEX].element;
    // FindSolverPlace ignores the id, so for a non-empty deck this comes down to whether some slot
    // is empty.
    for (const Card& card : deck)
        if (!FindSolverPlace(card.id).empty()) return true;
    return false;
}

IBoardCardItem* Logic::BoardCard(int id) const {
    IBoardView* board = BoardView();
    if (!board) return nullptr;
    const auto slots = board->SlotRoots();
    for (IBoardCardItem* item : board->CardItems())
        if (item && item->Id() == id && std::find(slots.begin(), slots.end(), item) == slots.end()) return item;
    return nullptr;
}

std::vector<int> Logic::EmptySlotIds() const {
    std::vector<int> ids;
    IBoardView* board = BoardView();
    if (!board) return ids;
    for (IBoardCardItem* slot : board->SlotRoots())
        if (slot && !slot->ChildCard()) ids.push_back(slot->Id());
    return ids;
}

bool Logic::CanPutCardToCommunityBase(int, int) const { return false; }

bool Logic::CanPutCardToThronBase(int idFrom, int idTo) const {
    const IBoardCardItem* target = BoardCard(idTo);
    if (!target || target->ChildCard()) return false;
    const IdResult from = data->FindCardItem(idFrom);
    if (from.card.rank != Card::ACE) return false;
    // Each of these ids takes the Ace of one suit, -103 only that of suit 2; any other id counts
    // as suit 0.
    const int suit = idTo == -102 ? 1 : idTo == -103 ? 2 : idTo == -104 ? 3 : 0;
    return from.card.suit == suit;
}

bool Logic::CanPutCardToCommunityCards(int idFrom, int idTo) const {
    const IdResult from = data->FindCardItem(idFrom);
    const IdResult to = data->FindCardItem(idTo);
    return IsRedSuit(from.card.suit) != IsRedSuit(to.card.suit) && to.card.rank == from.card.rank + 1;
}

bool Logic::CanPutCardToThronCards(int idFrom, int idTo) {
    IBoardCardItem* fromItem = BoardCard(idFrom);
    if (!fromItem || fromItem->ChildCard()) return false;
    const IdResult from = data->FindCardItem(idFrom);
    const IdResult to = data->FindCardItem(idTo);
    if (from.card.suit != to.card.suit || from.card.rank != to.card.rank + 1) return false;
    // A positive answer also hides the card, so calling this as a mere test changes the board.
    fromItem->SetHide(true);
    return true;
}

// The order matters: the last check hides the card when it passes, and it runs only after the
// first two have failed.
bool Logic::CanAttach(int idFrom, int idTo) {
    return CanPutCardToThronBase(idFrom, idTo) || CanPutCardToCommunityCards(idFrom, idTo) ||
           CanPutCardToThronCards(idFrom, idTo);
}

bool Logic::CardToCommunityBase(int idTo) const {
    IBoardView* board = BoardView();
    if (!board) return false;
    for (IBoardCardItem* slot : board->SlotRoots())
        if (slot && slot->Id() == idTo) return !slot->ChildCard();
    return false;
}

std::vector<int> Logic::FindAllPlaces(int id) {
    IBoardCardItem* item = id > 0 ? BoardCard(id) : nullptr;
    if (!item) return {};
    if (item->Rank() == Card::ACE) return FindPlacesInThronBase(id);
    // All four searches run before the loop starts, and the first non-empty result is returned, so
    // cards to build on come before empty slots.
    for (auto places :
         {FindPlacesInThron(id), FindPlacesInCommunity(id), FindPlacesInFreeCell(id), FindPlacesInCommunityBase(id)})
        if (!places.empty()) return places;
    return {};
}

std::vector<int> Logic::FindPlacesInThronBase(int id) {
    IBoardCardItem* item = BoardCard(id);
    if (!item) return {};
    item->SetHide(true);
    // The clamp keeps a suit outside 0 to 3 from reading past the pivots.
    const int suit = std::clamp(item->Suit(), 0, Data::THRON_SLOTS_COUNT - 1);
    return {data->THRON_PIVOTS[static_cast<std::size_t>(suit)]};
}

std::vector<int> Logic::FindPlacesInThron(int) const { return {}; }

std::vector<int> Logic::FindPlacesInCommunity(int id) const {
    const IBoardCardItem* item = BoardCard(id);
    IBoardView* board = BoardView();
    if (!item || !board) return {};
    std::vector<int> places;
    for (IBoardCardItem* slot : board->SlotRoots()) {
        for (IBoardCardItem* card = slot ? slot->ChildCard() : nullptr; card; card = card->ChildCard()) {
            // Only the end of a slot's chain can take a card, and hidden cards are passed over.
            if (card->isRoot() || card->ChildCard() || card->Hide()) continue;
            if (card->Rank() == item->Rank() + 1 && IsRedSuit(card->Suit()) != IsRedSuit(item->Suit()))
                places.push_back(card->Id());
        }
    }
    return places;
}

std::vector<int> Logic::FindPlacesInFreeCell(int) const { return {}; }

std::vector<int> Logic::FindPlacesInCommunityBase(int id) const {
    const IBoardCardItem* item = BoardCard(id);
    if (!item || item->ChildCard()) return {};
    return EmptySlotIds();
}

std::vector<int> Logic::FindUserPlace(int id) {
    std::vector<int> places = FindAllPlaces(id);
    return utils.ShuffleList(places);
}

// The full search runs, so asking about an Ace hides it on the board.
bool Logic::HasBetterPlace(int id) { return !FindUserPlace(id).empty(); }

int Logic::GetBetterPlace(int id) {
    const std::vector<int> places = FindUserPlace(id);
    return places.empty() ? Data::NULL_CARD : utils.RandomElement(places);
}

// The pick is random, so two calls on the same board may name different slots.
std::vector<int> Logic::FindSolverPlace(int) {
    const std::vector<int> empty = EmptySlotIds();
    if (empty.empty()) return {};
    return {utils.RandomElement(empty)};
}

} // namespace SolitaireEngine
