/*
 * Runs the rules of Solitaire and Logic against a known deal and checks queries, deck turns,
 * hints, placements and the solver hook. The unshuffled OrderedDeck fixes where the cards land:
 * ids 1 to 28 go to the community columns and 29 to 52 to the deck. Rules about the pyramid read
 * the current board instead, so those tests build a FakeBoard, which registers itself until it
 * leaves scope. The two sources are separate, and a card put on the board does not move in the
 * Data holder.
 */
#include "engine/logic.h"
#include "engine/solitaire.h"
#include "platform/log.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/fake_board.h"

#include <gtest/gtest.h>

namespace {

using SolitaireEngine::Data;
using SolitaireEngine::Logic;
using SolitaireEngine::Solitaire;
using SolitaireEngine::Model::Card;
using SolitaireEngine::Model::ContractCommand;
using cardelia_test::FakeBoard;
using cardelia_test::OrderedDeck;

// Hints carry the action Nothing and only name two ids. The same id twice marks a King, which
// needs no partner.
ContractCommand Hint(int from, int to) { return ContractCommand(ContractCommand::State::Nothing, from, to); }

TEST(Logic, ShouldOpenDownCardOnlyForAFaceDownCommunityParent) {
    Solitaire solitaire(OrderedDeck(), {});
    // Container 6 holds 2 (face down) and 3 (face up).
    EXPECT_EQ(solitaire.ShouldOpenDownCard(3), 2);
    EXPECT_EQ(solitaire.ShouldOpenDownCard(2), -1) << "the parent is the container";
    // Card 30 lies on the face-down card 29, but in the deck, so nothing is to be opened.
    EXPECT_EQ(solitaire.ShouldOpenDownCard(30), -1) << "a deck parent";
    solitaire.TurnCard(2);
    EXPECT_EQ(solitaire.ShouldOpenDownCard(3), -1) << "a face-up parent";
    EXPECT_EQ(solitaire.ShouldOpenDownCard(999), -1);
    // The first card of a column has the column's base as its parent, and bases have negative ids.
    EXPECT_EQ(solitaire.GetParentID(1), -105);
    EXPECT_EQ(solitaire.GetParentID(3), 2);
}

TEST(Logic, DrawingAndUndoingTheDeck) {
    Solitaire solitaire(OrderedDeck(), {});
    const auto dealtDeck = solitaire.GetDeck();
    EXPECT_EQ(solitaire.DeckRestCardsCount(), 24);
    // Drawing takes the front card, opens it and puts it at the back. The deck 29, 30, ..., 52
    // becomes 30, ..., 52, 29, so 52 is now the last closed card.
    EXPECT_EQ(solitaire.ShiftDeck(), 29);
    // A reference to the live container, so the checks see the state after the draw.
    const auto& deck = solitaire.data.holder[0].element;
    EXPECT_EQ(deck.back().id, 29);
    EXPECT_TRUE(deck.back().isOpened);
    EXPECT_EQ(std::count_if(deck.begin(), deck.end(), [](const Card& c) { return !c.isOpened; }), 23);
    EXPECT_EQ(solitaire.DeckRestCardsCount(), 23);
    EXPECT_EQ(solitaire.GetLastClosedCardInDeck(), 52);
    // Moves the opened card from the back to the front and closes it, which restores the dealt
    // order exactly.
    solitaire.UndoShiftDeck();
    EXPECT_EQ(solitaire.GetDeck(), dealtDeck);

    // The draw that was undone no longer counts, so 24 draws open the whole deck and bring 29 to
    // the front again.
    for (int i = 0; i < 24; ++i) solitaire.ShiftDeck();
    // With no closed card left, the answer is the id of the deck base, not -1.
    EXPECT_EQ(solitaire.GetLastClosedCardInDeck(), -100);
    EXPECT_EQ(solitaire.DeckRestCardsCount(), 0);
    EXPECT_TRUE(solitaire.IsDeckOpenedAllCards());
    EXPECT_EQ(solitaire.GetDeck().element.front().id, 29) << "a full pass keeps the order";
    // Closes the cards again for the next pass; since a full pass kept the order, the deck equals
    // the dealt one.
    solitaire.ReverseDeck(false);
    EXPECT_EQ(solitaire.GetDeck(), dealtDeck);
    EXPECT_EQ(solitaire.DeckTotalCardsCount(), 24);
}

TEST(Logic, DeckEdgeCases) {
    Solitaire solitaire(OrderedDeck(), {});
    auto& deck = solitaire.data.holder[0].element;
    // Leaves only card 29, so front and back are the same element.
    deck.resize(1);
    EXPECT_EQ(solitaire.ShiftDeck(), 29);
    EXPECT_TRUE(deck.front().isOpened) << "a single card is turned in place";
    solitaire.UndoShiftDeck();
    EXPECT_FALSE(deck.front().isOpened);
    deck.clear();
    // An empty deck gives -1 instead of a card id, and the undo that follows must leave it empty.
    EXPECT_EQ(solitaire.ShiftDeck(), -1);
    solitaire.UndoShiftDeck(); // nothing to put back
    EXPECT_TRUE(solitaire.IsDeckEmpty());
    // Holds for an empty deck as well, because it has no closed card.
    EXPECT_TRUE(solitaire.IsDeckOpenedAllCards());
    EXPECT_EQ(solitaire.GetLastClosedCardInDeck(), -100);
    EXPECT_FALSE(solitaire.HasHintInDeck(true));
}

TEST(Logic, CommunityAndCompletionQueries) {
    Solitaire solitaire(OrderedDeck(), {});
    EXPECT_FALSE(solitaire.IsCommunityHasAllOpenCard());
    // Containers 5 to 11 are the seven community columns. The deck still holds closed cards, so
    // the result below shows that only the columns count.
    for (int c = 5; c <= 11; ++c) solitaire.data.holder[c].element.clear();
    EXPECT_TRUE(solitaire.IsCommunityHasAllOpenCard());
    EXPECT_FALSE(solitaire.IsComplete()) << "no board";
    // From here on a board is registered, and IsComplete takes its answer from there rather than
    // from the dealt cards.
    FakeBoard board;
    board.complete = true;
    EXPECT_TRUE(solitaire.IsComplete()) << "the board decides";
    EXPECT_TRUE(solitaire.IsIdInThronOrThronBase(-101));
    EXPECT_FALSE(solitaire.IsIdInThronOrThronBase(1));
    // The seven community bases run from -105 to -111, so this is the last one.
    EXPECT_TRUE(solitaire.IsIdInCommunityOrCommunityBase(-111));
}

TEST(Logic, MoveFlagsThroughTheFacade) {
    Solitaire solitaire(OrderedDeck(), {});
    // The two flags are kept apart for the same card: setting one must not show in the other, and
    // Restart clears what was set.
    solitaire.SetThronCardMove(3, true);
    EXPECT_TRUE(solitaire.GetThronCardMove(3));
    EXPECT_FALSE(solitaire.GetCommunityCardMove(3));
    solitaire.SetCommunityCardMove(3, true);
    EXPECT_TRUE(solitaire.GetCommunityCardMove(3));
    solitaire.Restart();
    EXPECT_FALSE(solitaire.GetThronCardMove(3));
}

// A board with a free King, further on a pair, and cards on the stock and waste.
struct HintBoard : FakeBoard {
    // The filler cards are Aces with ids 100 to 120. An Ace needs a 12 to reach 13 and no case has
    // one, so the fillers add no hint even where they are uncovered.
    HintBoard() {
        // Bottom row: slots 21 to 27. Only those are free while the rows above are full.
        for (int slot = 0; slot < 21; ++slot) PutOnSlot(slot, 100 + slot, 1, 0);
    }
};

TEST(Hints, PyramidHintTable) {
    struct Case {
        const char* name;
        // Needs seven entries, because the loop below reads indexes 0 to 6.
        std::vector<int> bottomRanks; // ranks on slots 21.. (0: slot empty)
        int stockRank, wasteRank;     // 0: pile empty
        std::vector<ContractCommand> expected;
    };
    // Card ids: slot 21 + i holds id 21 + i; the stock's top is 60, the waste's top 61.
    const std::vector<Case> cases = {
        {"King first wins over a later pair", {13, 6, 7, 1, 1, 1, 1}, 0, 0, {Hint(21, 21)}},
        {"lowest i, then lowest j", {2, 6, 11, 7, 1, 1, 1}, 0, 0, {Hint(21, 23)}},
        {"a pair before a later King", {6, 7, 13, 1, 1, 1, 1}, 0, 0, {Hint(21, 22)}},
        {"pyramid card with the stock top", {4, 1, 1, 1, 1, 1, 1}, 9, 0, {Hint(21, 60)}},
        {"stock with waste", {1, 1, 1, 1, 1, 1, 1}, 5, 8, {Hint(60, 61)}},
        {"King on the waste", {1, 1, 1, 1, 1, 1, 1}, 0, 13, {Hint(61, 61)}},
        {"nothing sums to 13", {1, 1, 1, 1, 1, 1, 1}, 2, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new board for each case, so no card is carried over and the board is unregistered when
        // the round ends.
        HintBoard board;
        for (int i = 0; i < 7; ++i)
            if (c.bottomRanks[static_cast<std::size_t>(i)])
                board.PutOnSlot(21 + i, 21 + i, c.bottomRanks[static_cast<std::size_t>(i)], 0);
        // Rank 0 puts no card down, so the pile's top is its root, whose rank of -1 cannot reach
        // 13 with any card.
        if (c.stockRank) board.Put(board.stock, 60, c.stockRank, 1);
        if (c.wasteRank) board.Put(board.waste, 61, c.wasteRank, 1);
        Solitaire solitaire(OrderedDeck(), {}); // the deck's top is face down: no deck hints
        EXPECT_EQ(solitaire.GetHints(), c.expected);
    }
}

TEST(Hints, DeckHintPointsAtAFreeSlot) {
    HintBoard board; // slots 0 to 20 full, the bottom row empty
    Solitaire solitaire(OrderedDeck(), {});
    EXPECT_TRUE(solitaire.logic.GetDeckCardHints().empty()) << "top card face down";
    // Opens card 29 at the back of the deck, which is what makes a deck hint possible.
    solitaire.ShiftDeck();
    for (int round = 0; round < 10; ++round) {
        const auto hints = solitaire.logic.GetDeckCardHints();
        ASSERT_EQ(hints.size(), 1u);
        // Slots 21 to 27 have the ids -126 to -132. The test accepts any of these seven over ten
        // rounds instead of relying on one particular slot.
        EXPECT_LE(hints[0].idFrom, -126);
        EXPECT_GE(hints[0].idFrom, -132);
        EXPECT_EQ(hints[0].idTo, -1);
    }
    EXPECT_TRUE(solitaire.HasHintInDeck(true));
    EXPECT_FALSE(solitaire.HasHintInDeck(false));
    // With the bottom row filled as well, the open deck card has nowhere to go and the hint
    // disappears.
    for (int i = 0; i < 7; ++i) board.PutOnSlot(21 + i, 21 + i, 1, 0);
    EXPECT_TRUE(solitaire.logic.GetDeckCardHints().empty()) << "no free slot";
    EXPECT_FALSE(solitaire.HasHintInDeck(true));
}

TEST(Placement, RulesOverTheBoardsCards) {
    FakeBoard board;
    board.PutOnSlot(27, 5, 5, 0);                       // red Five
    auto* blackSix = board.PutOnSlot(26, 19, 6, 1 + 1); // black Six (suit 2)
    auto* redSix = board.PutOnSlot(25, 6, 6, 0);        // red Six
    auto* ace = board.PutOnSlot(24, 40, 1, 3);          // Ace of suit 3
    // Added straight to the items and not to slots, so the board knows this root by id but does
    // not list it as a pyramid slot.
    auto& thronRoot = board.items.emplace_back(-104, -1, -1, true);
    Solitaire solitaire(OrderedDeck(), {});
    Logic& logic = solitaire.logic;

    EXPECT_FALSE(logic.CanPutCardToCommunityBase(5, -105));
    EXPECT_TRUE(logic.CanPutCardToCommunityCards(5, 19)) << "colour differs, rank one more";
    EXPECT_FALSE(logic.CanPutCardToCommunityCards(5, 6)) << "same colour";
    EXPECT_TRUE(logic.CanPutCardToThronBase(40, -104));
    EXPECT_FALSE(logic.CanPutCardToThronBase(40, -105)) << "a slot root is no Thron object";
    // Puts a Two on the root that has just accepted the Ace, so the same question now gets the
    // opposite answer.
    board.Put(&thronRoot, 41, 2, 3);
    EXPECT_FALSE(logic.CanPutCardToThronBase(40, -104)) << "the target holds a card";
    EXPECT_FALSE(redSix->hide);
    // Not a pure query: when the move is allowed it also sets hide on the moved card, as the
    // checks on either side show. Later results depend on this, so the order of these calls
    // matters.
    EXPECT_TRUE(logic.CanPutCardToThronCards(6, 5)) << "same suit, one rank up";
    EXPECT_TRUE(redSix->hide);
    EXPECT_FALSE(logic.CanPutCardToThronCards(19, 5));
    // The first card goes onto the second, so swapping the ids changes the answer.
    EXPECT_TRUE(logic.CanAttach(5, 19));
    EXPECT_FALSE(logic.CanAttach(19, 5));
    // True for slot 0, which is empty. Slot 27 is refused because it holds the Five, and -300
    // because no slot has that id.
    EXPECT_TRUE(logic.CardToCommunityBase(-105));
    EXPECT_FALSE(logic.CardToCommunityBase(-132));
    EXPECT_FALSE(logic.CardToCommunityBase(-300));

    EXPECT_EQ(logic.FindAllPlaces(40), std::vector<int>{-104});
    EXPECT_TRUE(ace->hide);
    EXPECT_EQ(logic.FindAllPlaces(5), std::vector<int>{19}) << "the hidden red Six is no place; the black one is";
    // Hiding the other Six leaves no card as a target, so the search turns to empty slots: 28 less
    // the four filled ones, 24 to 27, makes 24.
    blackSix->hide = true;
    EXPECT_EQ(logic.FindAllPlaces(5).size(), 24u) << "then the 24 empty slots";
    EXPECT_TRUE(logic.FindAllPlaces(999).empty());
    EXPECT_TRUE(logic.HasBetterPlace(5));
    const int place = logic.GetBetterPlace(5);
    // Slot ids start at -105 and go down, so the check holds whichever slot is picked.
    EXPECT_LE(place, -105);
    // Put climbs to the top of the chain, so card 77 lands on the Five. A card that carries
    // another has no places, and GetBetterPlace then returns -1.
    board.Put(board.slots[27], 77, 9, 0); // the Five now carries a card
    EXPECT_TRUE(logic.FindAllPlaces(5).empty());
    EXPECT_EQ(logic.GetBetterPlace(5), -1);
}

TEST(Placement, NoBoardMeansNoPlaces) {
    Solitaire solitaire(OrderedDeck(), {});
    EXPECT_TRUE(solitaire.logic.FindAllPlaces(1).empty());
    EXPECT_TRUE(solitaire.logic.FindSolverPlace(1).empty());
    EXPECT_TRUE(solitaire.GetHints().empty());
    EXPECT_FALSE(solitaire.logic.CardToCommunityBase(-105));
    // Card 3 is in the dealt data, yet without a board it is not found. A base id such as -105 is
    // recognised on its own and is marked as a base, not as a card in the community.
    const auto found = solitaire.data.FindCardItem(3);
    EXPECT_FALSE(found.isCard);
    const auto base = solitaire.data.FindCardItem(-105);
    EXPECT_TRUE(base.isCard);
    EXPECT_TRUE(base.isInCommunityBase);
    EXPECT_FALSE(base.isInCommunity);
}

TEST(Placement, FindCardItemReadsTheBoardObject) {
    FakeBoard board;
    // In the dealt data card 30 lies in the deck, so finding it in the community shows that its
    // place is read from the board.
    board.PutOnSlot(3, 30, 4, 2);
    Solitaire solitaire(OrderedDeck(), {});
    const auto found = solitaire.data.FindCardItem(30);
    EXPECT_TRUE(found.isCard);
    EXPECT_TRUE(found.isInCommunity);
    EXPECT_EQ(found.card.rank, 4);
    EXPECT_EQ(found.card.suit, 2);
}

} // namespace

namespace {

TEST(SolverHook, SolvableDealsAndCurrentSolutionGoThroughTheRegisteredSolver) {
    using SolitaireEngine::SolvedDeal;
    // Must run before a solver is registered. Constructing a solvable game without one raises an
    // error.
    EXPECT_EQ(
        []() -> std::string {
            try {
                Solitaire solitaire(true, true);
            } catch (const platform::GameError& error) {
                return error.what();
            }
            return "(nothing raised)";
        }(),
        "No solver is linked for solvable deals");
    {
        platform::LogCapture log;
        // Asking for the current solution without a solver does not raise; it logs the same text
        // and returns no steps.
        EXPECT_TRUE(Solitaire(false, true).GetCurrentSolution(true).empty());
        EXPECT_TRUE(log.Contains("No solver is linked for solvable deals"));
    }

    int calls = 0;
    std::vector<int> seenCardOneContainer;
    // The function records the container of card 1 in each position it is given. Returning nullopt
    // twice makes the constructor try further deals, and the third call supplies both a deal and
    // its solution. The step moves card 1 or card 2 depending on isOneCardSet, which lets the test
    // see that the flag was passed on.
    SolitaireEngine::Solitaire::SetSolveFunction([&](const Data& position,
                                                     bool isOneCardSet) -> std::optional<SolvedDeal> {
        seenCardOneContainer.push_back(position.IdAnalizator(1).conteinerIndex);
        if (++calls < 3) return std::nullopt; // stuck on the first two deals
        Data solved(OrderedDeck());
        return SolvedDeal{solved.holder, {ContractCommand(ContractCommand::State::Move, isOneCardSet ? 1 : 2, -101)}};
    });
    Solitaire solvable(true, true);
    EXPECT_EQ(calls, 3);
    // The game starts from the deal returned by the solver, not from the position that was handed
    // to it.
    EXPECT_EQ(solvable.GetStartingCards(), Data(OrderedDeck()).GetStartingCards());
    EXPECT_EQ(solvable.GetSolution(),
              std::vector<ContractCommand>{ContractCommand(ContractCommand::State::Move, 1, -101)});

    solvable.ShiftDeck();
    solvable.Move(1, -101);
    // Passing false gives the step for card 2, and the solver sees card 1 in container 1, where
    // the Move above put it.
    const auto current = solvable.GetCurrentSolution(false);
    EXPECT_EQ(current, std::vector<ContractCommand>{ContractCommand(ContractCommand::State::Move, 2, -101)});
    EXPECT_EQ(seenCardOneContainer.back(), 1) << "the solver saw the current position, card 1 moved to Thron";
    // The function is static and refers to local variables of this test, so it must be removed
    // before they go out of scope.
    SolitaireEngine::Solitaire::SetSolveFunction(nullptr);
}

} // namespace
