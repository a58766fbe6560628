/*
 * Holds the card model of one game: the deck, the thron piles and the community rows, side by side
 * in one array of containers. A constructor fixes the pile ids, fills the containers by dealing or
 * by copying, and keeps a second copy in fixHolder as the starting position. From then on changes
 * go to holder only. Most operations first turn an id into a container and element position
 * through IdAnalizator, then edit the card or pile found there. FindCardItem is the exception and
 * asks the board on screen.
 */
#include "engine/data.h"

#include "engine/board_view.h"
#include "platform/error.h"

#include <algorithm>

namespace SolitaireEngine {

using Model::Card;
using Model::Conteiner;

Data::Data() {
    SetPivots();
    SetDeck(CreateTotalDeck());
    // Taken after the deal, so the starting position already has the last card of each row face
    // up.
    fixHolder = holder;
}

Data::Data(std::vector<Card> deck) {
    SetPivots();
    SetDeck(std::move(deck));
    fixHolder = holder;
}

// Takes the containers as they are: nothing is dealt, opened or checked. They keep their own ids,
// so these have to agree with the pivots for GetStackHolderId to describe them.
Data::Data(const HolderArray& given) {
    SetPivots();
    holder = given;
    fixHolder = given;
}

void Data::SetPivots() {
    DECK_PIVOT = -100;
    // Pile ids are negative to stay apart from card ids. Four thron piles take -101 to -104, just
    // before the community range, which runs from -105 to -132.
    for (int i = 0; i < THRON_SLOTS_COUNT; ++i) THRON_PIVOTS[i] = -101 - i;
    for (int i = 0; i < 28; ++i) COMMUNITY_PIVOTS[i] = -105 - i;
}

std::vector<Card> Data::CreateTotalDeck() { return CreateTotalDeck(utils); }

std::vector<Card> Data::CreateTotalDeck(Utility::Utils& utils) {
    std::vector<Card> deck;
    deck.reserve(kCardCount);
    // Ids are handed out before the shuffle, in suit and rank order. The shared numbering id =
    // suit * 13 + rank therefore depends on the generator counting up from 1: suit 1, rank 3 is
    // the 16th call and needs id 16.
    for (int suit = 0; suit < kSuitCount; ++suit)
        for (int rank = 1; rank <= kRanksPerSuit; ++rank) deck.emplace_back(utils.GenerateUniqueID(), rank, suit);
    utils.ShuffleList(deck);
    return deck;
}

void Data::SetDeck(std::vector<Card> deck) {
    // The size is checked first because the dealing below indexes the deck without a bounds check.
    if (deck.size() < static_cast<std::size_t>(kCommunityCardCount)) platform::Raise(kTooFewCardsToDeal);
    // The rows must be dealt before the deck is moved away; what they leave behind becomes the
    // deck pile.
    auto community = CreateCommunityList(deck);
    SetConteiners(std::move(deck), CreateThronList(), std::move(community));
    OpenAllCommunityLastCard();
}

// Row 0 takes one card, row 1 two and so on, from the front of the deck: indexes 0, then 1 and 2,
// then 3 to 5. The dealt cards are removed from the caller's deck.
std::array<std::vector<Card>, Data::COMMUNITY_SLOTS_COUNT> Data::CreateCommunityList(std::vector<Card>& deck) {
    std::array<std::vector<Card>, COMMUNITY_SLOTS_COUNT> rows;
    std::size_t taken = 0;
    for (int row = 0; row < COMMUNITY_SLOTS_COUNT; ++row)
        for (int i = 0; i <= row; ++i) rows[row].push_back(deck[taken++].Copy());
    deck.erase(deck.begin(), deck.begin() + static_cast<std::ptrdiff_t>(taken));
    return rows;
}

std::array<std::vector<Card>, Data::THRON_SLOTS_COUNT> Data::CreateThronList() { return {}; }

void Data::SetConteiners(std::vector<Card> deck, std::array<std::vector<Card>, THRON_SLOTS_COUNT> thron,
                         std::array<std::vector<Card>, COMMUNITY_SLOTS_COUNT> community) {
    holder[DECK_INDEX] = Conteiner(DECK_PIVOT, std::move(deck));
    for (int i = 0; i < THRON_SLOTS_COUNT; ++i)
        holder[THRON_MIN_INDEX + i] = Conteiner(THRON_PIVOTS[i], std::move(thron[i]));
    for (int i = 0; i < COMMUNITY_SLOTS_COUNT; ++i)
        holder[COMMUNITY_MIN_INDEX + i] = Conteiner(COMMUNITY_PIVOTS[i], std::move(community[i]));
}

void Data::OpenAllCommunityLastCard() {
    for (int c = COMMUNITY_MIN_INDEX; c <= COMMUNITY_MAX_INDEX; ++c)
        if (!holder[c].element.empty()) holder[c].element.back().isOpened = true;
}

// Looks among the thron and community pile ids first, then among the cards of all containers. When
// nothing matches, isFind stays false and the positions mean nothing.
IdResult Data::IdAnalizator(int id) const {
    IdResult result;
    for (int c = THRON_MIN_INDEX; c <= THRON_MAX_INDEX; ++c) {
        if (holder[c].id != id) continue;
        result.id = id;
        result.isFind = result.isBase = result.isInThronBase = true;
        result.conteinerIndex = c;
        return result;
    }
    for (int c = COMMUNITY_MIN_INDEX; c <= COMMUNITY_MAX_INDEX; ++c) {
        if (holder[c].id != id) continue;
        result.id = id;
        result.isFind = result.isBase = result.isInCommunityBase = true;
        result.conteinerIndex = c;
        return result;
    }
    for (int c = 0; c < CONTAINER_COUNT; ++c) {
        const auto& element = holder[c].element;
        for (std::size_t e = 0; e < element.size(); ++e) {
            if (element[e].id != id) continue;
            result.id = id;
            result.isFind = result.isCard = true;
            result.card = element[e];
            result.conteinerIndex = c;
            result.elementIndex = static_cast<int>(e);
            result.isInDeck = c == DECK_INDEX;
            result.isInThron = c >= THRON_MIN_INDEX && c <= THRON_MAX_INDEX;
            result.isInCommunity = c >= COMMUNITY_MIN_INDEX && c <= COMMUNITY_MAX_INDEX;
            result.isFirst = e == 0;
            result.isLast = e + 1 == element.size();
            // The parent is the card directly below, or the pile's own id for the bottom card.
            result.parentId = result.isFirst ? holder[c].id : element[e - 1].id;
            return result;
        }
    }
    return result;
}

int Data::GetCountElementsInHolder(int column) const {
    if (column < 0 || column >= CONTAINER_COUNT) platform::Raise(kContainerIndexOutOfRange);
    return static_cast<int>(holder[column].element.size());
}

// Lists the rows before the deck, which is the order SetDeck deals in, so a game dealt from this
// list gets the same layout again.
std::vector<Card> Data::GetStartingCards() const {
    std::vector<Card> cards;
    for (int c = COMMUNITY_MIN_INDEX; c <= COMMUNITY_MAX_INDEX; ++c)
        cards.insert(cards.end(), fixHolder[c].element.begin(), fixHolder[c].element.end());
    cards.insert(cards.end(), fixHolder[DECK_INDEX].element.begin(), fixHolder[DECK_INDEX].element.end());
    return cards;
}

std::vector<int> Data::GetStartingCardsId() const {
    std::vector<int> ids;
    for (const Card& card : GetStartingCards()) ids.push_back(card.id);
    return ids;
}

Model::ConstantContainer Data::GetStackHolderId() const {
    return Model::ConstantContainer(NULL_CARD, DECK_PIVOT, THRON_PIVOTS, COMMUNITY_PIVOTS);
}

Conteiner Data::GetDeck() const { return holder[DECK_INDEX].Copy(); }

// These point into the live holder, so writing through them changes the game; they must not
// outlive this object.
std::array<Conteiner*, Data::THRON_SLOTS_COUNT> Data::GetThron() {
    std::array<Conteiner*, THRON_SLOTS_COUNT> thron{};
    for (int i = 0; i < THRON_SLOTS_COUNT; ++i) thron[i] = &holder[THRON_MIN_INDEX + i];
    return thron;
}

// Returns copies of the rows as they were at the start, not as they stand now. Taking everything
// up to the end relies on the community rows being the last containers.
std::vector<Conteiner> Data::GetCommunity() const {
    const HolderArray dealt = fixHolder;
    return std::vector<Conteiner>(dealt.begin() + COMMUNITY_MIN_INDEX, dealt.end());
}

bool Data::IsDeckOpen() const {
    const auto& deck = holder[DECK_INDEX].element;
    return !deck.empty() && deck.back().isOpened;
}

bool Data::IsDeckOneCardFinished() const {
    const auto& deck = holder[DECK_INDEX].element;
    return !deck.empty() && deck.front().isOpened;
}

bool Data::IsDeckThreeCardsFinished() const {
    const auto& deck = holder[DECK_INDEX].element;
    return deck.size() >= 3 && deck.front().isOpened;
}

IdResult Data::FindCardItem(int id) const {
    IdResult result;
    result.id = id;
    // Negative ids stand for piles and are answered without asking the board.
    if (id < 0) {
        result.isInCommunityBase = true;
        result.isCard = true;
        result.isInCommunity = false;
        return result;
    }
    IBoardView* board = BoardView();
    if (!board) return result;
    const auto slots = board->SlotRoots();
    for (IBoardCardItem* item : board->CardItems()) {
        if (!item || item->Id() != id) continue;
        // Slot roots are passed over, so only an object that is not a slot can match.
        if (std::find(slots.begin(), slots.end(), item) != slots.end()) continue;
        result.isCard = true;
        result.isInCommunity = true;
        result.card.id = id;
        result.card.rank = item->Rank();
        result.card.suit = item->Suit();
        return result;
    }
    return result;
}

// The pointer is good only until the pile's vector changes. The result has to come from
// IdAnalizator, because FindCardItem sets isCard without filling in a position.
Card* Data::CardAt(const IdResult& result) {
    if (!result.isCard) return nullptr;
    return &holder[result.conteinerIndex].element[static_cast<std::size_t>(result.elementIndex)];
}

// Moves the card and all cards above it to the top of the pile that holds idTo, whichever card of
// that pile was named. Moving 9 from [5, 9, 12] onto [20, 3] leaves [5] and [20, 3, 9, 12]. Faces
// are not turned.
bool Data::Move(int idFrom, int idTo) {
    const IdResult from = IdAnalizator(idFrom);
    const IdResult to = IdAnalizator(idTo);
    if (!from.isFind || !to.isFind || idFrom == idTo || !from.isCard) return false;
    auto& source = holder[from.conteinerIndex].element;
    const auto first = source.begin() + from.elementIndex;
    // The run is copied out before the erase, which would invalidate it. This also covers a move
    // within one pile, where source and target are the same vector.
    std::vector<Card> moved(first, source.end());
    source.erase(first, source.end());
    auto& target = holder[to.conteinerIndex].element;
    target.insert(target.end(), moved.begin(), moved.end());
    return true;
}

// Brings a card to the top of its own pile: 7 in [4, 7, 9] gives [4, 9, 7].
bool Data::MoveToEndList(int id) {
    const IdResult found = IdAnalizator(id);
    if (!found.isCard) return false;
    auto& element = holder[found.conteinerIndex].element;
    const Card card = element[static_cast<std::size_t>(found.elementIndex)];
    element.erase(element.begin() + found.elementIndex);
    element.push_back(card);
    return true;
}

// The counterpart of MoveToEndList, putting the card at the bottom: 7 in [4, 7, 9] gives [7, 4,
// 9].
bool Data::MoveToHomeList(int id) {
    const IdResult found = IdAnalizator(id);
    if (!found.isCard) return false;
    auto& element = holder[found.conteinerIndex].element;
    const Card card = element[static_cast<std::size_t>(found.elementIndex)];
    element.erase(element.begin() + found.elementIndex);
    std::vector<Card> list{card};
    list.insert(list.end(), element.begin(), element.end());
    holder[found.conteinerIndex].SetElement(std::move(list));
    return true;
}

void Data::TurnCard(int id) {
    // An id that is not found toggles only the lookup's placeholder, which is thrown away.
    if (Card* card = CardAt(IdAnalizator(id))) card->isOpened = !card->isOpened;
}

bool Data::SetOpenCard(int id, bool value) {
    Card* card = CardAt(IdAnalizator(id));
    if (!card) return false;
    card->isOpened = value;
    return true;
}

bool Data::SetThronCardMove(int id, bool isMoved) {
    Card* card = CardAt(IdAnalizator(id));
    if (!card) return false;
    card->isMovedToThron = isMoved;
    return true;
}

bool Data::SetCommunityCardMove(int id, bool isMoved) {
    Card* card = CardAt(IdAnalizator(id));
    if (!card) return false;
    card->isMovedToCommunity = isMoved;
    return true;
}

bool Data::ChangeTwoCards(int id1, int id2) {
    Card* first = CardAt(IdAnalizator(id1));
    Card* second = CardAt(IdAnalizator(id2));
    if (!first || !second) return false;
    // Both cards are copied before either is overwritten. Identities trade places while each
    // position keeps its face up or down, and both move flags are reset to false.
    const Card a = *first;
    const Card b = *second;
    *first = Card(b.id, b.rank, b.suit, a.isOpened);
    *second = Card(a.id, a.rank, a.suit, b.isOpened);
    return true;
}

Card Data::TakeRandomCard(std::vector<Card>& list) {
    if (list.empty()) platform::Raise(Utility::kRandomElementOfEmptyList);
    // The upper bound passed is the list's size, so the index relies on Next staying below it.
    const auto index = static_cast<std::ptrdiff_t>(utils.random.Next(0, static_cast<int>(list.size())));
    const Card card = list[static_cast<std::size_t>(index)];
    list.erase(list.begin() + index);
    return card;
}

} // namespace SolitaireEngine
