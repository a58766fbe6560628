#pragma once

#include "engine/card.h"
#include "engine/conteiner.h"
#include "engine/id_result.h"
#include "engine/utils.h"

#include <array>
#include <vector>

namespace SolitaireEngine {

// One deal as twelve containers: index 0 the deck (stock and waste at once: unseen cards at the bottom,
// drawn cards on top), 1 to 4 the Thron containers, 5 to 11 the Community containers, which hold the
// pyramid rows 0 to 6. `fixHolder` keeps the deal as dealt for restart and the starting lists.
class Data {
public:
    static constexpr int THRON_SLOTS_COUNT = 4;
    static constexpr int COMMUNITY_SLOTS_COUNT = 7;
    static constexpr int DECK_INDEX = 0;
    static constexpr int THRON_MIN_INDEX = 1;
    static constexpr int THRON_MAX_INDEX = 4;
    static constexpr int COMMUNITY_MIN_INDEX = 5;
    static constexpr int COMMUNITY_MAX_INDEX = 11;
    static constexpr int CONTAINER_COUNT = 12;
    static constexpr int NULL_CARD = -1;
    // A deal fills the seven pyramid rows first; the rest is the deck.
    static constexpr int kCommunityCardCount = 28;

    using HolderArray = std::array<Model::Conteiner, CONTAINER_COUNT>;

    // A random deal: the total deck, shuffled.
    Data();
    // Deals the given cards: the first 28 fill the rows in order, the rest become the deck. Raises
    // kTooFewCardsToDeal for fewer than 28 cards.
    explicit Data(std::vector<Model::Card> deck);
    // The given state becomes both the live state and the dealt state.
    explicit Data(const HolderArray& holder);

    int DECK_PIVOT = -100;
    std::array<int, THRON_SLOTS_COUNT> THRON_PIVOTS{};
    std::array<int, 28> COMMUNITY_PIVOTS{};
    HolderArray holder;
    HolderArray fixHolder;
    Utility::Utils utils;

    int DeckIndex() const { return DECK_INDEX; }
    int ThronMin() const { return THRON_MIN_INDEX; }
    int ThronMax() const { return THRON_MAX_INDEX; }
    int CommunityMin() const { return COMMUNITY_MIN_INDEX; }
    int CommunityMax() const { return COMMUNITY_MAX_INDEX; }
    HolderArray& Holder() { return holder; }
    const HolderArray& Holder() const { return holder; }

    // A copy whose dealt state is this one's current state.
    Data Copy() const { return Data(holder); }

    // The 52 cards, ids 1 to 52 from `utils.uniqueID`, suit by suit and rank by rank, then shuffled.
    std::vector<Model::Card> CreateTotalDeck();
    static std::vector<Model::Card> CreateTotalDeck(Utility::Utils& utils);

    // --- queries ---
    IdResult IdAnalizator(int id) const;
    int GetCountElementsInHolder(int column) const;
    // The deal as dealt: Community containers 5 to 11 bottom to top, then the deck.
    std::vector<Model::Card> GetStartingCards() const;
    std::vector<int> GetStartingCardsId() const;
    Model::ConstantContainer GetStackHolderId() const;
    Model::Conteiner GetDeck() const;
    // The live Thron containers.
    std::array<Model::Conteiner*, THRON_SLOTS_COUNT> GetThron();
    // Copies of the seven Community containers as dealt.
    std::vector<Model::Conteiner> GetCommunity() const;
    bool IsDeckOpen() const;
    bool IsDeckOneCardFinished() const;
    bool IsDeckThreeCardsFinished() const;
    // The board's card object with this id (not a slot root), read into a lookup result: `id`, `isCard`,
    // `isInCommunity` and the card's rank and suit. A negative id gives `id`, `isInCommunityBase` and
    // `isCard`. An id the board does not know gives a result with `isCard` false.
    IdResult FindCardItem(int id) const;

    // --- mutations ---
    bool Move(int idFrom, int idTo);
    bool MoveToEndList(int id);
    bool MoveToHomeList(int id);
    void TurnCard(int id);
    bool SetOpenCard(int id, bool value);
    bool SetThronCardMove(int id, bool isMoved);
    bool SetCommunityCardMove(int id, bool isMoved);
    bool ChangeTwoCards(int id1, int id2);
    // Removes a random card from the list and returns it; the list must not be empty.
    Model::Card TakeRandomCard(std::vector<Model::Card>& list);
    void Restart() { holder = fixHolder; }

private:
    void SetPivots();
    void SetDeck(std::vector<Model::Card> deck);
    std::array<std::vector<Model::Card>, COMMUNITY_SLOTS_COUNT> CreateCommunityList(std::vector<Model::Card>& deck);
    std::array<std::vector<Model::Card>, THRON_SLOTS_COUNT> CreateThronList();
    void SetConteiners(std::vector<Model::Card> deck, std::array<std::vector<Model::Card>, THRON_SLOTS_COUNT> thron,
                       std::array<std::vector<Model::Card>, COMMUNITY_SLOTS_COUNT> community);
    void OpenAllCommunityLastCard();
    Model::Card* CardAt(const IdResult& result);
};

inline constexpr const char* kTooFewCardsToDeal = "Can't deal fewer than 28 cards";
inline constexpr const char* kContainerIndexOutOfRange = "Container index out of range";

} // namespace SolitaireEngine
