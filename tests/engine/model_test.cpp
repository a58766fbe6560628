/*
 * Checks the engine's card, command and container model, and the debug snapshot built on it. The
 * container tests work from an ordered deck of 52 known ids, so expected positions can be computed
 * by hand. Data keeps two states: holder, which moves and flag setters change, and fixHolder, the
 * deal it was built with, to which Restart returns. Tests compare holder with fixHolder or with an
 * earlier copy to show that a refused or undone change left no trace. The snapshot test goes
 * through the Solitaire facade and reads cards by zone, zone index and place in the stack.
 */
#include "engine/card.h"
#include "engine/contract_command.h"
#include "engine/data.h"
#include "engine/debug_card_info.h"
#include "engine/solitaire.h"
#include "platform/error.h"
#include "tests/engine/engine_fixture.h"

#include <gtest/gtest.h>

namespace {

using SolitaireEngine::Data;
using SolitaireEngine::IdResult;
using SolitaireEngine::IDebugCardInfo;
using SolitaireEngine::Model::Card;
using SolitaireEngine::Model::ContractCommand;
using cardelia_test::OrderedDeck;

// With the ordered deck, row r of the pyramid (container 5 + r) holds ids r(r+1)/2 + 1 to (r+1)(r+2)/2 and
// the deck holds ids 29 to 52.
int FirstIdOfRow(int row) { return row * (row + 1) / 2 + 1; }

TEST(Card, TextAndColour) {
    const Card queen(25, 12, 1, true);
    EXPECT_EQ(queen.ToString(), "[Card: Id=25, Rank=12, Suit=1, IsOpened=True, IsRed=True, IsAce=False, IsKing=False]");
    EXPECT_FALSE(Card(40, 1, 2).IsRed());
    EXPECT_TRUE(Card(40, 1, 2).IsAce());
    // The last two arguments are the move flags. They start as true so that the comparison below
    // can tell kept flags from cleared ones.
    Card flagged(1, 1, 0, false, true, true);
    flagged.SetCard(13, 13, 3, true);
    EXPECT_EQ(flagged, Card(13, 13, 3, true, true, true)) << "SetCard keeps the move flags";
}

TEST(ContractCommand, ConstructorsAndCopy) {
    const ContractCommand copy = ContractCommand(ContractCommand::State::Move, 5, 7).Copy();
    EXPECT_EQ(copy.Action(), ContractCommand::State::Move);
    EXPECT_EQ(copy.IdFrom(), 5);
    EXPECT_EQ(copy.IdTo(), 7);
    EXPECT_EQ(ContractCommand(ContractCommand::State::TurnCard, 9).IdTo(), -1);
    EXPECT_EQ(ContractCommand(), ContractCommand(ContractCommand::State::Nothing, -1, -1));
}

TEST(CardIds, MappingMatchesCreationOrder) {
    // With id = suit * 13 + rank, the round trip alone would also accept rank 0 of suit 1 for id
    // 13. The fixed checks after the loop rule that out: ranks run from 1 to 13, and the suit
    // first changes at id 14.
    for (int id = 1; id <= 52; ++id)
        EXPECT_EQ(SolitaireEngine::CardIdOf(SolitaireEngine::SuitOfCardId(id), SolitaireEngine::RankOfCardId(id)), id);
    EXPECT_EQ(SolitaireEngine::RankOfCardId(13), 13);
    EXPECT_EQ(SolitaireEngine::SuitOfCardId(14), 1);
}

TEST(Data, FreshDealLayout) {
    const Data data(OrderedDeck());
    // The seven rows take 1 + 2 + ... + 7 = 28 cards, which leaves 24 of the 52 for container 0.
    EXPECT_EQ(data.GetCountElementsInHolder(0), 24);
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(data.GetCountElementsInHolder(c), 0);
    for (int row = 0; row < 7; ++row) {
        const auto& element = data.holder[5 + row].element;
        ASSERT_EQ(element.size(), static_cast<std::size_t>(row + 1));
        EXPECT_EQ(element.front().id, FirstIdOfRow(row));
        for (std::size_t e = 0; e < element.size(); ++e) EXPECT_EQ(element[e].isOpened, e + 1 == element.size());
    }
    // Container ids are -100 minus the index, so 0 to 11 give -100 to -111. The pivot ids run on
    // past the containers: -105 - 27 = -132.
    EXPECT_EQ(data.holder[0].id, -100);
    EXPECT_EQ(data.holder[1].id, -101);
    EXPECT_EQ(data.holder[11].id, -111);
    EXPECT_EQ(data.COMMUNITY_PIVOTS[27], -132);
    EXPECT_EQ(data.holder[0].element.front().id, 29);
    EXPECT_FALSE(data.holder[0].element.front().isOpened);
}

TEST(Data, DealingTooFewCardsRaises) {
    std::vector<Card> deck = OrderedDeck();
    deck.resize(27);
    try {
        Data data(deck);
        FAIL() << "dealt 27 cards";
    } catch (const platform::GameError& error) {
        EXPECT_STREQ(error.what(), SolitaireEngine::kTooFewCardsToDeal);
    }
}

TEST(Data, LookupsOfReservedIdsAndCards) {
    const Data data(OrderedDeck());
    // Expected answer for one id, with -1 where an index or parent doesn't apply. A card's parent
    // is the card under it, or the container's id for the bottom card: 3 has parent 2, and 2 has
    // parent -106.
    struct Case {
        int id;
        bool isFind, isBase, isInThronBase, isInCommunityBase, isCard, isInDeck, isInCommunity;
        int conteinerIndex, elementIndex, parentId;
    };
    const Case cases[] = {
        {-100, false, false, false, false, false, false, false, -1, -1, -1}, // the deck's own id is not matched
        {-101, true, true, true, false, false, false, false, 1, -1, -1},
        {-104, true, true, true, false, false, false, false, 4, -1, -1},
        {-105, true, true, false, true, false, false, false, 5, -1, -1},
        {-111, true, true, false, true, false, false, false, 11, -1, -1},
        {-112, false, false, false, false, false, false, false, -1, -1, -1}, // a pivot no container carries
        {-1, false, false, false, false, false, false, false, -1, -1, -1},
        {1, true, false, false, false, true, false, true, 5, 0, -105}, // bottom of container 5
        {2, true, false, false, false, true, false, true, 6, 0, -106},
        {3, true, false, false, false, true, false, true, 6, 1, 2},     // second card of container 6
        {29, true, false, false, false, true, true, false, 0, 0, -100}, // deck bottom
        {52, true, false, false, false, true, true, false, 0, 23, 51},
        {53, false, false, false, false, false, false, false, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const IdResult r = data.IdAnalizator(c.id);
        EXPECT_EQ(r.isFind, c.isFind);
        EXPECT_EQ(r.isBase, c.isBase);
        EXPECT_EQ(r.isInThronBase, c.isInThronBase);
        EXPECT_EQ(r.isInCommunityBase, c.isInCommunityBase);
        EXPECT_EQ(r.isCard, c.isCard);
        EXPECT_EQ(r.isInDeck, c.isInDeck);
        EXPECT_EQ(r.isInCommunity, c.isInCommunity);
        EXPECT_EQ(r.conteinerIndex, c.conteinerIndex);
        EXPECT_EQ(r.elementIndex, c.elementIndex);
        EXPECT_EQ(r.parentId, c.parentId);
        // An id that isn't found must come with the placeholder card, so a leftover card can't be
        // taken for a match.
        if (!c.isFind) {
            EXPECT_EQ(r.card, Card(-1, -1, -1));
        }
    }
    const IdResult top = data.IdAnalizator(3);
    EXPECT_TRUE(top.isLast);
    EXPECT_FALSE(top.isFirst);
    EXPECT_EQ(top.card, Card(3, 3, 0, true));
}

TEST(Data, RefusedMovesLeaveAllContainersUnchanged) {
    Data data(OrderedDeck());
    // A copy by value, taken before the first attempt. The cases share one Data, so each refusal
    // has to leave it intact for the next case to start from the dealt position.
    const Data::HolderArray before = data.holder;
    const std::pair<int, int> refused[] = {
        {3, 3},       // onto itself
        {-105, -106}, // a container is not a card
        {3, 999},     // unknown destination
        {999, -105},  // unknown card
        {3, -100},    // the deck's id is not a destination
        {3, -99},     // board pile ids are unknown to the model
        {3, -300},
    };
    for (const auto& [from, to] : refused) {
        SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
        EXPECT_FALSE(data.Move(from, to));
        EXPECT_EQ(data.holder, before);
    }
}

// Move transfers cards without judging the rules of the game: a 7 goes onto an empty foundation
// here, and face-down cards travel along with it. Whether a move is legal has to be decided
// elsewhere.
TEST(Data, MoveCarriesTheCardsAbove) {
    Data data(OrderedDeck());
    // Bottom card of container 8 (ids 7 to 10) onto the Thron container -101: the whole container goes.
    ASSERT_TRUE(data.Move(7, -101));
    EXPECT_TRUE(data.holder[8].element.empty());
    ASSERT_EQ(data.holder[1].element.size(), 4u);
    EXPECT_EQ(data.holder[1].element.front().id, 7);
    EXPECT_EQ(data.holder[1].element.back().id, 10);
    // A card id names the container holding it: the second card of container 6 goes on top of container 5.
    ASSERT_TRUE(data.Move(3, 1));
    EXPECT_EQ(data.holder[5].element.size(), 2u);
    EXPECT_EQ(data.holder[6].element.size(), 1u);
    EXPECT_EQ(data.IdAnalizator(3).parentId, 1);
}

TEST(Data, RestartAndStartingCardsIgnoreLaterMoves) {
    Data data(OrderedDeck());
    const auto dealt = data.GetStartingCards();
    ASSERT_EQ(dealt.size(), 52u);
    for (int i = 0; i < 52; ++i) EXPECT_EQ(dealt[i].id, i + 1);
    ASSERT_TRUE(data.Move(7, -101));
    data.TurnCard(29);
    data.SetThronCardMove(1, true);
    EXPECT_EQ(data.GetStartingCards(), dealt);
    // Index 3 is container 8, which the move above emptied in holder, so the four cards seen here
    // can't come from the live state.
    EXPECT_EQ(data.GetCommunity()[3].element.size(), 4u) << "the Community copies are the dealt ones";
    data.Restart();
    EXPECT_EQ(data.holder, data.fixHolder);
    EXPECT_EQ(data.GetStartingCardsId().front(), 1);
    EXPECT_EQ(data.GetStartingCardsId().back(), 52);
}

TEST(Data, CopyDealsTheCurrentState) {
    Data data(OrderedDeck());
    ASSERT_TRUE(data.Move(7, -101));
    Data copy = data.Copy();
    EXPECT_EQ(copy.holder, data.holder);
    // The copy takes the current position as its own deal. Its Restart therefore returns to the
    // moment of copying, with container 8 still empty, and not to the deal of the source.
    EXPECT_EQ(copy.fixHolder, data.holder);
    copy.Restart();
    EXPECT_TRUE(copy.holder[8].element.empty());
}

TEST(Data, SmallMutations) {
    Data data(OrderedDeck());
    // Deck ids 29..52, bottom first.
    ASSERT_TRUE(data.MoveToEndList(29));
    EXPECT_EQ(data.holder[0].element.back().id, 29);
    EXPECT_EQ(data.holder[0].element.front().id, 30);
    ASSERT_TRUE(data.MoveToHomeList(29));
    EXPECT_EQ(data.holder, data.fixHolder);
    EXPECT_FALSE(data.MoveToEndList(-105));
    EXPECT_FALSE(data.MoveToHomeList(77));

    data.TurnCard(999); // unknown: nothing changes
    EXPECT_EQ(data.holder, data.fixHolder);
    // TurnCard flips the flag, so id 1, dealt face up, becomes face down. SetOpenCard sets the
    // value it is given and reports whether the id was a card.
    data.TurnCard(1);
    EXPECT_FALSE(data.holder[5].element[0].isOpened);
    EXPECT_TRUE(data.SetOpenCard(2, true));
    EXPECT_FALSE(data.SetOpenCard(-105, true));

    data.SetThronCardMove(4, true);
    data.SetCommunityCardMove(4, true);
    // Both cards lie face down, 4 at the bottom of its row and 30 second in the deck. Id, rank and
    // suit change places together: container 7 receives 30 with rank 4 and suit 2, as 2 * 13 + 4 =
    // 30. The flags were set on 4 beforehand so that their clearing shows.
    ASSERT_TRUE(data.ChangeTwoCards(4, 30));
    const Card& at4 = data.holder[7].element[0]; // container 7 holds 4, 5, 6
    const Card& at30 = data.holder[0].element[1];
    EXPECT_EQ(at4, Card(30, 4, 2, false)) << "the position keeps its open flag, the move flags clear";
    EXPECT_EQ(at30, Card(4, 4, 0, false));
    EXPECT_FALSE(data.ChangeTwoCards(4, 999));

    std::vector<Card> list = {Card(1, 1, 0), Card(2, 2, 0)};
    const Card taken = data.TakeRandomCard(list);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_NE(list.front().id, taken.id);
}

TEST(Data, DeckStateQueries) {
    Data data(OrderedDeck());
    EXPECT_FALSE(data.IsDeckOpen());
    EXPECT_FALSE(data.IsDeckOneCardFinished());
    data.holder[0].element.back().isOpened = true;
    EXPECT_TRUE(data.IsDeckOpen());
    data.holder[0].element.front().isOpened = true;
    EXPECT_TRUE(data.IsDeckOneCardFinished());
    EXPECT_TRUE(data.IsDeckThreeCardsFinished());
    // Cutting the deck to two cards keeps 29, which is open, and 30, which is closed. That is
    // still finished for one-card drawing but not for three-card drawing.
    data.holder[0].element.resize(2);
    EXPECT_TRUE(data.IsDeckOneCardFinished());
    EXPECT_FALSE(data.IsDeckThreeCardsFinished());
    data.holder[0].element.clear();
    EXPECT_FALSE(data.IsDeckOpen());
    const auto ids = data.GetStackHolderId();
    EXPECT_EQ(ids.NULL_CARD(), -1);
    EXPECT_EQ(ids.DECK_STACK_HOLDER(), -100);
    EXPECT_EQ(ids.FOUNDATION_STACK_HOLDER()[3], -104);
    EXPECT_EQ(ids.TABLEAU_STACK_HOLDER()[27], -132);
}

TEST(DebugSnapshot, FacadeCardsAndTexts) {
    SolitaireEngine::Solitaire solitaire(OrderedDeck(), {});
    // GetThron reaches the live container, so the card pushed here shows up in the snapshot and
    // brings the total to 52 + 1 = 53.
    solitaire.GetThron()[1]->element.push_back(Card(99, 1, 3, true)); // a card in Thron container 2
    // Draw two: the deck's top two cards are face up.
    solitaire.ShiftDeck();
    solitaire.ShiftDeck();
    const auto cards = solitaire.GetAllCards();
    ASSERT_EQ(cards.size(), 53u);
    // Deck first: 22 closed (zone index 0), then the two drawn (zone index 1), each counted within its part.
    EXPECT_EQ(cards[0].zone, IDebugCardInfo::Zone::Deck);
    EXPECT_EQ(cards[0].zoneIndex, 0);
    EXPECT_EQ(cards[21].cardIndexInStack, 21);
    EXPECT_EQ(cards[22].zoneIndex, 1);
    EXPECT_EQ(cards[22].cardIndexInStack, 0);
    EXPECT_EQ(cards[23].cardIndexInStack, 1);
    EXPECT_EQ(cards[24].zone, IDebugCardInfo::Zone::Foundation);
    EXPECT_EQ(cards[24].zoneIndex, 1);
    // The 28 row cards fill indexes 25 to 52, so the last one is the top of container 11: zone
    // index 11 - 5 = 6 and id 28. As 28 = 2 * 13 + 2, it is the Two of suit 2.
    EXPECT_EQ(cards[52].zone, IDebugCardInfo::Zone::Tableu);
    EXPECT_EQ(cards[52].zoneIndex, 6);
    EXPECT_EQ(cards[52].cardIndexInStack, 6);
    EXPECT_EQ(cards[52].ToString(),
              "Card Id: 28 Open: True Rank: Two Suit: Clubs Zone: Tableu ZoneIndex: 6 InStackIndex: 6");
    EXPECT_EQ(cards[24].ToString(),
              "Card Id: 99 Open: True Rank: Ace Suit: Spades Zone: Foundation ZoneIndex: 1 InStackIndex: 0");
}

TEST(DebugSnapshot, ZoneHelpersRefuseIndexesOutsideTheHolder) {
    for (int index : {-1, 12}) {
        try {
            SolitaireEngine::ZoneOfContainer(index);
            FAIL() << index;
        } catch (const platform::GameError& error) {
            EXPECT_STREQ(error.what(), "Out of raange zone");
        }
        try {
            SolitaireEngine::ZoneIndexOfContainer(index, true);
            FAIL() << index;
        } catch (const platform::GameError& error) {
            EXPECT_STREQ(error.what(), "Out of range zone index");
        }
    }
    // Zone indexes count from the first container of the zone: 4 - 1 = 3 for foundations and 5 - 5
    // = 0 for rows. The open flag separates drawn from undrawn deck cards; a face-up row card
    // still gets 0.
    EXPECT_EQ(SolitaireEngine::ZoneIndexOfContainer(0, false), 0);
    EXPECT_EQ(SolitaireEngine::ZoneIndexOfContainer(4, false), 3);
    EXPECT_EQ(SolitaireEngine::ZoneIndexOfContainer(5, true), 0);
}

} // namespace
