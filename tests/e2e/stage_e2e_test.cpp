/*
 * Plays the game scene through a headless driver and judges it from outside, by the state lines
 * the run prints. Small helpers turn card ids and deals into script text, RunStage runs the script
 * in a temporary folder of its own, and the tests compare the parsed slots, piles, score, move
 * count and undo depth. A script asks for "idle" before "state" when the table must be at rest,
 * and counts frames instead when actions have to overlap. The exit code is asserted before any
 * state is read, so a broken script fails with its error text. Near the end the dealt layouts also
 * go through the exact solver, which must prove them winnable.
 */
#include "platform/json.h"
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::Json;
namespace fs = std::filesystem;

// The values are the suit numbers inside card ids, so their order fixes which ids belong to which
// suit: Diamonds 1 to 13, Hearts 14 to 26, Clubs 27 to 39, Spades 40 to 52.
constexpr int D = 0, H = 1, C = 2, S = 3; // suits: Diamonds, Hearts, Clubs, Spades
// Ids start at 1, which leaves 0 free to mean an empty slot in SlotIds. Ranks run from 1 (Ace) to
// 13 (King): Id(S, 12) is 3 * 13 + 12 = 51, the Queen of Spades.
constexpr int Id(int suit, int rank) { return suit * 13 + rank; }
// The id is lowered by one before the division so that a King stays in its own suit. Id 13 gives
// 12 % 13 + 1 = 13 here and 12 / 13 = 0 in SuitOf; a plain 13 % 13 would give rank 0 and 13 / 13
// the next suit.
constexpr int RankOf(int id) { return (id - 1) % 13 + 1; }
constexpr int SuitOf(int id) { return (id - 1) / 13; }

// Owns the temporary folder together with the results, so a test can still open files the program
// wrote after it has ended, as StoredStat does with the preferences.
struct StageRun : testsupport::ProgramRun {
    fs::path dataDir; // inside the run's folder: readable until the run goes
    testsupport::TempFolder folder;
};

// Runs the game scene on a script; every state line is parsed.
StageRun RunStage(const std::string& script, int seed = 1, const std::string& options = "") {
    // The braces follow the layout of StageRun: the ProgramRun base, dataDir, then the folder.
    // dataDir can be set only afterwards, since its path is built from the folder.
    StageRun run{{}, {}, testsupport::TempFolder("cardelia-e2e")};
    run.dataDir = run.folder / "data";
    // Assigning through the base reference replaces the program's results alone and leaves dataDir
    // and folder as they are. The seed is appended after the caller's options, so each run is
    // repeatable for the same script and seed.
    static_cast<testsupport::ProgramRun&>(run) = testsupport::RunHeadless(STAGE_DRIVER, run.folder.path(), script,
                                                                          options + " --seed " + std::to_string(seed));
    return run;
}

// A script that deals `slots` on the slots (base row first, apex last) and `stock` in the stock (bottom to
// top) as a random deal; cards not named fill the rest of the stock below, in id order.
std::string DealFor(const std::vector<int>& slots, std::vector<int> stock = {}) {
    return "deal \"" + testsupport::DealText(slots, std::move(stock)) + "\"\nnewgame random\nidle\n";
}

// Keeps the list's positions: an empty slot becomes 0 instead of being skipped, so index 6 is
// still the last card of the base row and index 27 the apex. Counting zeros tells how many slots
// are empty.
std::vector<int> SlotIds(const Json& state) {
    std::vector<int> ids;
    for (const Json& slot : state["slots"]) ids.push_back(slot["id"].is_null() ? 0 : slot["id"].get<int>());
    return ids;
}

// Reads a pile in the order the state line gives it, bottom to top for the stock, so back() is the
// card that is drawn next.
std::vector<int> Ints(const Json& list) { return list.get<std::vector<int>>(); }

// Rows from the base: A♠ Q♠ 2♠ J♠ 3♠ 10♠ K♠, then A♦ Q♦ 2♦ J♦ K♥ K♦ (K♦ lies under K♠ only).
const std::vector<int> kRowsDeal = {Id(S, 1), Id(S, 12), Id(S, 2), Id(S, 11), Id(S, 3),  Id(S, 10), Id(S, 13),
                                    Id(D, 1), Id(D, 12), Id(D, 2), Id(D, 11), Id(H, 13), Id(D, 13)};

// Waits until the board is at rest, so consecutive Tap calls never overlap. Tests that need a
// second action during a flight write the tap command out without the idle.
std::string Tap(int id) { return "tap " + std::to_string(id) + "\nidle\n"; }

// The deal text holds 52 records of the form id:rank:suit:0 joined by "*", here in id order.
// Dealing takes cards from the end of that list: slot 0 gets 52, slot 27 gets 52 - 27 = 25, and
// cards 1 to 24 stay in the stock.
TEST(StageEndToEnd, RandomDealLaysTheCardsInTheReverseOfTheStartingList) {
    std::string text;
    for (int id = 1; id <= 52; ++id)
        text += (id > 1 ? "*" : "") + std::to_string(id) + ":" + std::to_string(RankOf(id)) + ":" +
                std::to_string(SuitOf(id)) + ":0";
    StageRun run = RunStage("set stockRuns 3\ndeal \"" + text + "\"\nnewgame random\nidle\nstate\n");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 1u);
    const Json& s = run.states[0];
    for (int i = 0; i < 28; ++i) {
        EXPECT_EQ(s["slots"][i]["id"], 52 - i) << "slot " << i;
        EXPECT_TRUE(s["slots"][i]["open"].get<bool>());
        // Every card lies face up, but only the seven base slots, 0 to 6, have nothing on top of
        // them.
        EXPECT_EQ(s["slots"][i]["free"].get<bool>(), i < 7) << "slot " << i;
    }
    std::vector<int> stock;
    for (int id = 1; id <= 24; ++id) stock.push_back(id);
    EXPECT_EQ(Ints(s["stock"]), stock);
    EXPECT_EQ(s["slots"][0]["row"], 6);
    EXPECT_EQ(s["slots"][27]["row"], 0);
    // The first pass through the stock is already counted at the deal, so a setting of 3 leaves 2.
    EXPECT_EQ(s["stockRunsLeft"], 2);
    EXPECT_EQ(s["indexClearRow"], 6);
    EXPECT_EQ(s["moves"], 0);
    EXPECT_EQ(s["undo"], 0);
}

// True when the cards can be matched into pairs that add up to 13, as far as their numbers go: as
// many Aces as Queens, as many Twos as Jacks, and so on. Kings leave alone, so their count is
// ignored and callers check it themselves. The array has 14 entries so that a rank can index it
// directly.
bool Balanced(const std::vector<int>& ids) {
    std::array<int, 14> count{};
    for (int id : ids) ++count[RankOf(id)];
    for (int r = 1; r <= 12; ++r)
        if (count[r] != count[13 - r]) return false;
    return true;
}

// Checks the make-up of a winning deal over several seeds. The 27 slots below the apex hold three
// Kings and 24 other cards; if each suit gives cards from one half only, Ace to Six or Seven to
// Queen, each must give all six. Diamonds and Clubs give the same half, Hearts and Spades the
// other, which is what makes the pyramid pair up.
TEST(StageEndToEnd, WinningDealSplitsTheSuitHalvesAndLeavesOneKingInTheStock) {
    for (int seed : {1, 2, 3, 4}) {
        StageRun run = RunStage("newgame winning\nidle\nstate\n", seed);
        ASSERT_EQ(run.code, 0) << run.err;
        std::vector<int> slots = SlotIds(run.states.at(0));
        // The apex, slot 27, is left out here and counted with the stock below, which splits the
        // 52 cards into 27 and 25.
        std::vector<int> pyramid(slots.begin(), slots.begin() + 27);
        int kings = 0;
        std::array<std::set<bool>, 4> lowHalf; // per suit: whether its pyramid cards are Ace to Six
        for (int id : pyramid) {
            if (RankOf(id) == 13) ++kings;
            else lowHalf[SuitOf(id)].insert(RankOf(id) <= 6);
        }
        EXPECT_EQ(kings, 3) << "seed " << seed;
        // A set of bool with one element means the suit's pyramid cards were all low or all high;
        // two elements would mean a mix, and none that the suit is missing.
        for (int suit = 0; suit < 4; ++suit) EXPECT_EQ(lowHalf[suit].size(), 1u) << "seed " << seed << " suit " << suit;
        EXPECT_EQ(lowHalf[D], lowHalf[C]);
        EXPECT_EQ(lowHalf[H], lowHalf[S]);
        EXPECT_NE(lowHalf[D], lowHalf[H]);
        EXPECT_TRUE(Balanced(pyramid)) << "seed " << seed;
        std::vector<int> stockPart = Ints(run.states[0]["stock"]);
        stockPart.push_back(slots[27]);
        int stockKings = 0;
        for (int id : stockPart) stockKings += RankOf(id) == 13;
        EXPECT_EQ(stockKings, 1);
        EXPECT_TRUE(Balanced(stockPart));
    }
}

// Read from the top, the order is the apex with stock[23], then stock[22] with stock[21], and so
// on down to stock[2] with stock[1]. Those eleven pairs and the first one use every stock card but
// stock[0], which has to be the King that needs no partner.
TEST(StageEndToEnd, ClearAllWinningDealRunsTheStockInPairsEndingWithTheKing) {
    StageRun run = RunStage("set isClearAllMode true\nnewgame winning\nidle\nstate\n", 7);
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<int> stock = Ints(run.states.at(0)["stock"]); // bottom to top
    ASSERT_EQ(stock.size(), 24u);
    EXPECT_EQ(RankOf(stock[0]), 13);
    EXPECT_EQ(RankOf(SlotIds(run.states[0])[27]) + RankOf(stock[23]), 13);
    for (int k = 22; k >= 2; k -= 2) EXPECT_EQ(RankOf(stock[k]) + RankOf(stock[k - 1]), 13) << "stock " << k;
}

// An undo puts the card back but is itself a move and returns no points: moves goes 1, then 2, the
// undo depth goes 1, then 0, and the score stays at 50.
TEST(StageEndToEnd, KingRemovalScoresFiftyAndItsUndoKeepsThePoints) {
    StageRun run = RunStage("set isAutoTapMoveSet false\n" + DealFor(kRowsDeal) + Tap(Id(S, 13)) +
                            "state\nundo\nidle\nstate\n");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 2u);
    const Json& removed = run.states[0];
    EXPECT_TRUE(removed["slots"][6]["id"].is_null());
    EXPECT_EQ(Ints(removed["removed"]), std::vector<int>{Id(S, 13)});
    EXPECT_EQ(removed["score"], 50);
    EXPECT_EQ(removed["moves"], 1);
    EXPECT_EQ(removed["undo"], 1);
    // Slot 12 in the second row lies under slots 5 and 6 of the base row, so taking K♠ from slot 6
    // frees it by half only.
    EXPECT_FALSE(removed["slots"][12]["free"].get<bool>()) << "K♦ is still covered by 10♠";
    const Json& undone = run.states[1];
    EXPECT_EQ(undone["slots"][6]["id"], Id(S, 13));
    EXPECT_TRUE(undone["removed"].empty());
    EXPECT_EQ(undone["score"], 50);
    EXPECT_EQ(undone["moves"], 2);
    EXPECT_EQ(undone["undo"], 0);
}

// Every card of a state line, once each: the slots, the three piles.
std::multiset<int> AllCards(const Json& state) {
    // A multiset keeps duplicates, so comparing it with the ids 1 to 52 shows a card that is lost
    // as well as one that is listed on two piles at once.
    std::multiset<int> cards;
    for (const Json& slot : state["slots"])
        if (!slot["id"].is_null()) cards.insert(slot["id"].get<int>());
    for (const char* pile : {"stock", "waste", "removed"})
        for (const Json& id : state[pile]) cards.insert(id.get<int>());
    return cards;
}

TEST(StageEndToEnd, ACardOnItsWayOutIsListedAsMovingOnThePileItIsHeadingTo) {
    // A King alone, a pair by two taps and an automatic pair, each with a state line every few frames of its
    // flight.
    std::string watch;
    // One watch is 12 samples, 6 frames apart, so it follows the board for 72 frames after a tap.
    for (int i = 0; i < 12; ++i) watch += "frames 6\nstate\n";
    StageRun run = RunStage("set isAutoTapMoveSet false\n" + DealFor(kRowsDeal) + "tap " + std::to_string(Id(S, 13)) +
                            "\n" + watch + "idle\ntap " + std::to_string(Id(S, 1)) + "\nframes 2\ntap " +
                            std::to_string(Id(S, 12)) + "\n" + watch + "idle\nset isAutoTapMoveSet true\ntap " +
                            std::to_string(Id(S, 2)) + "\n" + watch + "idle\nstate\n");
    ASSERT_EQ(run.code, 0) << run.err;
    // Three watches of 12 state lines and the final one at rest make 37.
    ASSERT_EQ(run.states.size(), 37u);
    std::multiset<int> every;
    for (int id = 1; id <= 52; ++id) every.insert(id);
    std::set<int> seenMoving;
    for (size_t i = 0; i < run.states.size(); ++i) {
        const Json& state = run.states[i];
        // Holds in the middle of a flight too: a card on its way is already listed on the pile it
        // is heading to and no longer where it came from.
        EXPECT_EQ(AllCards(state), every) << "state " << i;
        std::vector<int> moving = Ints(state["moving"]);
        std::vector<int> removed = Ints(state["removed"]);
        // The moving cards are the top of the removed pile.
        ASSERT_GE(removed.size(), moving.size()) << "state " << i;
        // The size check above must be an ASSERT, because a moving list longer than the removed
        // pile would make this iterator point before the pile's beginning. The cast keeps the
        // offset a signed number.
        EXPECT_TRUE(std::equal(moving.begin(), moving.end(), removed.end() - static_cast<long>(moving.size())))
            << "state " << i;
        seenMoving.insert(moving.begin(), moving.end());
    }
    // Proves that the samples did catch the flights. Without it, a run whose moving lists were all
    // empty would pass the loop above.
    EXPECT_EQ(seenMoving, (std::set<int>{Id(S, 13), Id(S, 1), Id(S, 12), Id(S, 2), Id(S, 11)}));
    EXPECT_TRUE(run.states.back()["moving"].empty());
}

// With automatic pairing off, the player taps both cards and the pair earns nothing. With it on,
// one tap on 2♠ brings J♠ along and earns 50. The last undo returns that pair to slots 2 and 3,
// keeps the 50 points and counts as the third move.
TEST(StageEndToEnd, PairsByTwoTapsScoreNothingAndAutomaticPairsScoreFifty) {
    StageRun run = RunStage("set isAutoTapMoveSet false\n" + DealFor(kRowsDeal) + Tap(Id(S, 1)) + Tap(Id(S, 12)) +
                            "state\nset isAutoTapMoveSet true\n" + Tap(Id(S, 2)) + "state\nundo\nidle\nstate\n");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 3u);
    EXPECT_EQ(Ints(run.states[0]["removed"]), (std::vector<int>{Id(S, 1), Id(S, 12)}));
    EXPECT_EQ(run.states[0]["score"], 0);
    EXPECT_EQ(run.states[0]["moves"], 1);
    EXPECT_EQ(Ints(run.states[1]["removed"]), (std::vector<int>{Id(S, 1), Id(S, 12), Id(S, 2), Id(S, 11)}));
    EXPECT_EQ(run.states[1]["score"], 50);
    EXPECT_EQ(run.states[1]["moves"], 2);
    EXPECT_EQ(Ints(run.states[2]["removed"]), (std::vector<int>{Id(S, 1), Id(S, 12)}));
    EXPECT_EQ(run.states[2]["slots"][2]["id"], Id(S, 2));
    EXPECT_EQ(run.states[2]["slots"][3]["id"], Id(S, 11));
    EXPECT_EQ(run.states[2]["score"], 50);
    EXPECT_EQ(run.states[2]["moves"], 3);
}

// State 0 follows the pair, state 1 the taps on Q♠ and A♥, state 2 the King's removal, and states
// 3 and 4 a second tap on that King, with automatic pairing off and then on. Repeated taps must
// leave piles, score, moves and undo depth as they were.
TEST(StageEndToEnd, CardsOnTheRemovedPileTakeNoFurtherPart) {
    // Q♠ lies on top of the removed pile after its pair, A♥ on top of the stock would pair with it, and the
    // King that leaves next lies on the pile in its turn.
    StageRun run = RunStage("set isAutoTapMoveSet false\n" + DealFor(kRowsDeal, {Id(H, 1)}) + Tap(Id(S, 1)) +
                            Tap(Id(S, 12)) + "state\n" + Tap(Id(S, 12)) + Tap(Id(H, 1)) + "state\n" + Tap(Id(S, 13)) +
                            "state\n" + Tap(Id(S, 13)) + "state\nset isAutoTapMoveSet true\n" + Tap(Id(S, 13)) +
                            "state\n");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 5u);
    const Json& paired = run.states[0];
    const Json& afterRemovedTap = run.states[1];
    EXPECT_EQ(Ints(afterRemovedTap["removed"]), Ints(paired["removed"]));
    EXPECT_EQ(Ints(afterRemovedTap["stock"]), Ints(paired["stock"]));
    // A♥ is still the top of the stock. Had the tap on the removed Q♠ selected it, 1 + 12 = 13
    // would have taken A♥ away.
    EXPECT_EQ(Ints(afterRemovedTap["stock"]).back(), Id(H, 1));
    EXPECT_EQ(afterRemovedTap["moves"], 1);
    EXPECT_EQ(afterRemovedTap["undo"], 1);
    const Json& king = run.states[2];
    EXPECT_EQ(Ints(king["removed"]), (std::vector<int>{Id(S, 1), Id(S, 12), Id(S, 13)}));
    EXPECT_EQ(king["score"], 50);
    for (size_t i : {3u, 4u}) {
        const Json& again = run.states[i];
        EXPECT_EQ(Ints(again["removed"]), Ints(king["removed"])) << "state " << i;
        EXPECT_EQ(again["score"], 50) << "state " << i;
        EXPECT_EQ(again["moves"], king["moves"]) << "state " << i;
        EXPECT_EQ(again["undo"], king["undo"]) << "state " << i;
    }
}

// The stock is listed bottom to top, so 10♥ is drawn before 5♥. If the tap on 10♥ had selected it,
// the later tap on 3♠ would complete 10 + 3 = 13 and remove both; 3♠ still being in slot 4 shows
// that it did not.
TEST(StageEndToEnd, AWasteCardTappedWhileTheNextDrawFliesOntoItIsNotSelected) {
    // 10♥ is drawn first and would pair with 3♠; it is tapped while 5♥ is on its way onto it.
    StageRun run = RunStage("set isAutoTapMoveSet false\n" + DealFor(kRowsDeal, {Id(H, 5), Id(H, 10)}) +
                            "draw\nidle\ndraw\ntap " + std::to_string(Id(H, 10)) + "\nidle\n" + Tap(Id(S, 3)) +
                            "state\n");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 1u);
    const Json& s = run.states[0];
    EXPECT_TRUE(s["removed"].empty());
    EXPECT_EQ(Ints(s["waste"]), (std::vector<int>{Id(H, 10), Id(H, 5)}));
    EXPECT_EQ(s["slots"][4]["id"], Id(S, 3));
    // Problems the game logs during play need not change the exit code, so the error output is
    // searched as well.
    EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;
}

// Both cards are drawn, which leaves 2♥ above 10♥ on the waste. Removing 2♥ with J♠ uncovers 10♥
// for the selection, and the undo covers it again. The tap on 3♠ must then find no selected
// partner, although 10 + 3 is 13.
TEST(StageEndToEnd, ASelectedWasteCardCoveredByAnUndoIsNoLongerSelected) {
    // 10♥ is selected on the waste; the undo of the pair 2♥ + J♠ puts 2♥ back on top of it.
    StageRun run = RunStage("set isAutoTapMoveSet false\n" + DealFor(kRowsDeal, {Id(H, 2), Id(H, 10)}) +
                            "draw\nidle\ndraw\nidle\n" + Tap(Id(H, 2)) + Tap(Id(S, 11)) + Tap(Id(H, 10)) +
                            "undo\nidle\n" + Tap(Id(S, 3)) + "state\n");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 1u);
    const Json& s = run.states[0];
    EXPECT_TRUE(s["removed"].empty());
    EXPECT_EQ(Ints(s["waste"]), (std::vector<int>{Id(H, 10), Id(H, 2)}));
    EXPECT_EQ(s["slots"][4]["id"], Id(S, 3));
    EXPECT_EQ(s["slots"][3]["id"], Id(S, 11));
    EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;
}

// The draw takes 5♥ and leaves 10♥ as the stock's top. No idle separates the tap from the undo, so
// the undo arrives during the flight.
TEST(StageEndToEnd, AnUndoPressedWhileAPairIsOnItsWayDoesNothing) {
    // 10♥ on top of the stock pairs with 3♠ by itself; the undo comes while the two fly, and would put the
    // drawn 5♥ back on top of 10♥.
    StageRun run = RunStage(DealFor(kRowsDeal, {Id(H, 10), Id(H, 5)}) + "draw\nidle\ntap " + std::to_string(Id(H, 10)) +
                            "\nundo\nidle\nstate\n");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 1u);
    const Json& s = run.states[0];
    EXPECT_EQ(Ints(s["removed"]), (std::vector<int>{Id(H, 10), Id(S, 3)}));
    EXPECT_EQ(Ints(s["waste"]), std::vector<int>{Id(H, 5)});
    EXPECT_TRUE(s["slots"][4]["id"].is_null());
    // The draw and the pair are both still recorded; an undo that had worked would have left 1.
    EXPECT_EQ(s["undo"], 2);
    EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;
}

// Five frames after the draw Q♥ is still in flight, and none of the other base cards adds up to 13
// with the Ace. The draw and the pair are separate records, so one undo brings A♠ back to slot 0
// and Q♥ to the waste, not to the stock.
TEST(StageEndToEnd, AnAutomaticPairWithACardStillFlyingToTheWasteCompletesAndUndoes) {
    // A♠ is tapped while its only partner, Q♥, is on its way from the stock to the waste.
    std::vector<int> slots = {Id(S, 1), Id(S, 2), Id(S, 3), Id(S, 4), Id(S, 5), Id(S, 6), Id(H, 1)};
    StageRun run = RunStage(DealFor(slots, {Id(D, 5), Id(H, 12)}) + "draw\nframes 5\n" + Tap(Id(S, 1)) +
                            "state\nundo\nidle\nstate\n");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 2u);
    EXPECT_EQ(Ints(run.states[0]["removed"]), (std::vector<int>{Id(S, 1), Id(H, 12)}));
    EXPECT_EQ(run.states[0]["undo"], 2);
    EXPECT_TRUE(run.states[1]["removed"].empty());
    EXPECT_EQ(Ints(run.states[1]["waste"]), std::vector<int>{Id(H, 12)});
    EXPECT_EQ(run.states[1]["slots"][0]["id"], Id(S, 1));
    EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;
}

TEST(StageEndToEnd, AKingUncoveredOnTheStockByAnAutomaticPairStillFlyingIsUndoneBeforeThePair) {
    // Found by random play: 9♠ pairs by itself with 4♥ on top of the stock; while the two fly, K♣ under 4♥
    // is shown and tapped, and its shorter flight ends first. Undo then took back the pair before the King
    // and put 4♥ back onto K♣ on the removed pile ("Can't attach ..."), and every later undo failed.
    const int nine = Id(S, 9), four = Id(H, 4), king = Id(C, 13);
    // The base row has no Four, so 4♥ on top of the stock is the partner the tap on 9♠ finds.
    std::vector<int> slots = {nine, Id(S, 1), Id(S, 2), Id(S, 3), Id(S, 5), Id(S, 6), Id(S, 10)};
    // No idle stands between the two taps: 30 frames after the first, the pair is still flying
    // when the King is tapped. The two undos then have to run in the reverse order of the taps,
    // first the King, then the pair.
    StageRun run = RunStage(DealFor(slots, {king, four}) + "state\ntap " + std::to_string(nine) + "\nframes 30\ntap " +
                            std::to_string(king) + "\nidle\nstate\nundo\nidle\nstate\nundo\nidle\nstate\n");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 4u);
    EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;
    std::multiset<int> every;
    for (int id = 1; id <= 52; ++id) every.insert(id);
    for (const Json& state : run.states) EXPECT_EQ(AllCards(state), every);
    const std::vector<int> dealt = Ints(run.states[0]["stock"]);
    // Makes sure the deal did put 4♥ on top of the King. The rest of the test means nothing
    // otherwise, so it stops here if that fails.
    ASSERT_EQ(std::vector<int>(dealt.end() - 2, dealt.end()), (std::vector<int>{king, four}));
    EXPECT_EQ(Ints(run.states[1]["removed"]), (std::vector<int>{nine, four, king})) << "recorded in tap order";
    EXPECT_EQ(run.states[1]["undo"], 2);
    const Json& kingBack = run.states[2];
    EXPECT_EQ(Ints(kingBack["removed"]), (std::vector<int>{nine, four}));
    // After the first undo the King is the stock's top again and 4♥ is still removed, so the stock
    // is the dealt one without its last card.
    EXPECT_EQ(Ints(kingBack["stock"]), std::vector<int>(dealt.begin(), dealt.end() - 1));
    const Json& undone = run.states[3];
    EXPECT_TRUE(undone["removed"].empty());
    EXPECT_EQ(Ints(undone["stock"]), dealt);
    EXPECT_EQ(undone["slots"][0]["id"], nine);
    EXPECT_EQ(undone["undo"], 0);
}

// The base ranks are 1 to 6 and another Ace, so no two of them reach 13. The stock's 2♥ would need
// a Jack. Q♥ in slot 7 would fit the Aces, but it lies under slots 0 and 1, which never leave.
// Both ways of pairing are tried, and neither may count a move.
TEST(StageEndToEnd, AMissOrACoveredCardRemovesNothing) {
    // A base row without a pair, a covered Queen above it, and a stock top that pairs with none of them.
    std::vector<int> slots = {Id(S, 1), Id(S, 2), Id(S, 3), Id(S, 4), Id(S, 5), Id(S, 6), Id(H, 1), Id(H, 12)};
    StageRun run = RunStage("set isAutoTapMoveSet false\n" + DealFor(slots, {Id(H, 2)}) + Tap(Id(S, 1)) +
                            Tap(Id(S, 2)) + Tap(Id(H, 12)) + "state\nset isAutoTapMoveSet true\n" + Tap(Id(S, 3)) +
                            "state\n");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 2u);
    for (const Json& s : run.states) {
        EXPECT_TRUE(s["removed"].empty());
        EXPECT_EQ(s["moves"], 0);
        EXPECT_EQ(s["score"], 0);
        EXPECT_EQ(SlotIds(s)[7], Id(H, 12));
    }
}

// Each press waits for the card to land. A press on an empty stock turns the waste back if a run
// is left, which is why tests write Draws(24) to empty the stock and a further Draws(1) to try the
// recycle.
std::string Draws(int n) {
    std::string script;
    for (int i = 0; i < n; ++i) script += "draw\nidle\n";
    return script;
}

// passes is the number of rounds the script plays and may be smaller than stockRuns: {5, 2} stops
// with recycles left. It must not be larger, because the test expects 24 successful draws in every
// round.
struct StockRunsCase {
    int stockRuns;
    int passes; // passes through the stock the player gets
};

class DrawAndRecycle : public ::testing::TestWithParam<StockRunsCase> {};

// Each round gives two state lines, one after 24 draws and one after the press that follows. With
// three runs the moves go 24, 25, 49, 50, 74, 74: a recycle counts as a move, and the last press,
// with no run left, does not.
TEST_P(DrawAndRecycle, TheStockGoesRoundAsOftenAsTheSettingAllows) {
    const StockRunsCase c = GetParam();
    std::string script = "set stockRuns " + std::to_string(c.stockRuns) + "\n" + DealFor(kRowsDeal) + "state\n";
    for (int pass = 0; pass < c.passes; ++pass) script += Draws(24) + "state\n" + Draws(1) + "state\n";
    StageRun run = RunStage(script);
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 1u + 2 * c.passes);
    std::vector<int> stock = Ints(run.states[0]["stock"]);
    // Drawing moves cards from the top of the stock onto the waste, so the waste, read bottom to
    // top, is the stock reversed.
    std::vector<int> drawnOrder(stock.rbegin(), stock.rend());
    EXPECT_EQ(run.states[0]["stockRunsLeft"], c.stockRuns - 1);
    int moves = 0;
    for (int pass = 0; pass < c.passes; ++pass) {
        const Json& drawn = run.states[1 + 2 * pass];
        moves += 24;
        EXPECT_TRUE(drawn["stock"].empty()) << "pass " << pass;
        EXPECT_EQ(Ints(drawn["waste"]), drawnOrder) << "pass " << pass;
        EXPECT_EQ(drawn["moves"], moves);
        const Json& after = run.states[2 + 2 * pass];
        // A setting of n runs allows n - 1 recycles, since the first run needs none. With n = 3,
        // rounds 0 and 1 end in a recycle and round 2 does not.
        bool recycleLeft = pass < c.stockRuns - 1;
        if (recycleLeft) {
            ++moves;
            EXPECT_EQ(Ints(after["stock"]), stock) << "the first card drawn is again the first to draw";
            EXPECT_TRUE(after["waste"].empty());
            // Starts from stockRuns - 1 after the deal and loses one per recycle: with three runs,
            // 2 at first, then 1 after round 0 and 0 after round 1.
            EXPECT_EQ(after["stockRunsLeft"], c.stockRuns - 2 - pass);
        } else {
            EXPECT_TRUE(after["stock"].empty()) << "no recycle left: the press does nothing";
            EXPECT_EQ(Ints(after["waste"]), drawnOrder);
            EXPECT_EQ(after["stockRunsLeft"], 0);
        }
        EXPECT_EQ(after["moves"], moves);
    }
}

INSTANTIATE_TEST_SUITE_P(StockRuns, DrawAndRecycle,
                         ::testing::Values(StockRunsCase{1, 1}, StockRunsCase{3, 3}, StockRunsCase{5, 2}));

// The states are, in order: dealt, one card drawn, that draw undone, stock emptied, waste
// recycled, recycle undone. Undoing the recycle must also give back the run it used, so
// stockRunsLeft goes 2, 1, 2.
TEST(StageEndToEnd, UndoOfADrawAndOfARecycleGivesEverythingBack) {
    StageRun run = RunStage("set stockRuns 3\n" + DealFor(kRowsDeal) + "state\n" + Draws(1) +
                            "state\nundo\nidle\nstate\n" + Draws(24) + "state\n" + Draws(1) +
                            "state\nundo\nidle\nstate\n");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 6u);
    const Json& dealt = run.states[0];
    const Json& drawn = run.states[1];
    std::vector<int> stock = Ints(dealt["stock"]);
    EXPECT_EQ(Ints(drawn["waste"]), std::vector<int>{stock.back()});
    EXPECT_EQ(drawn["undo"], 1);
    const Json& undrawn = run.states[2];
    EXPECT_EQ(Ints(undrawn["stock"]), stock);
    EXPECT_TRUE(undrawn["waste"].empty());
    // The draw and its undo count one move each, though nothing is left on the undo record.
    EXPECT_EQ(undrawn["moves"], 2);
    EXPECT_EQ(undrawn["undo"], 0);
    const Json& beforeRecycle = run.states[3];
    const Json& recycled = run.states[4];
    EXPECT_EQ(recycled["stockRunsLeft"], 1);
    EXPECT_EQ(Ints(recycled["stock"]), stock);
    const Json& unrecycled = run.states[5];
    EXPECT_EQ(unrecycled["stockRunsLeft"], 2);
    EXPECT_EQ(Ints(unrecycled["waste"]), Ints(beforeRecycle["waste"]));
    EXPECT_TRUE(unrecycled["stock"].empty());
    EXPECT_EQ(unrecycled["moves"], beforeRecycle["moves"].get<int>() + 2) << "the recycle and its undo";
}

// The two final Kings are tapped without an idle between them, so the second row can be completed
// while the first is still being dealt with.
TEST(StageEndToEnd, RowBonusesAreAwardedOnceEvenForTwoRowsClearedInQuickSuccession) {
    // Clear the base row but its King and the next row but its King (which lies under the first), then
    // take both Kings without waiting: each row's bonus is awarded once.
    std::string play = Tap(Id(S, 1)) + Tap(Id(S, 12)) + Tap(Id(S, 2)) + Tap(Id(S, 11)) + Tap(Id(S, 3)) +
                       Tap(Id(S, 10)) + Tap(Id(D, 1)) + Tap(Id(D, 12)) + Tap(Id(D, 2)) + Tap(Id(D, 11)) +
                       Tap(Id(H, 13));
    StageRun run = RunStage("set isAutoTapMoveSet false\n" + DealFor(kRowsDeal) + play + "state\ntap " +
                            std::to_string(Id(S, 13)) + "\ntap " + std::to_string(Id(D, 13)) +
                            "\nidle\nstate\nundo\nidle\nstate\n" + Tap(Id(D, 13)) + "state\n");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 4u);
    EXPECT_EQ(run.states[0]["score"], 50);
    EXPECT_EQ(run.states[0]["indexClearRow"], 6);
    // The three Kings bring 50 each, 150 in all, and the two cleared rows add 75. The pairs tapped
    // by hand before them earn nothing, so the total is 225; a bonus paid twice would raise it.
    EXPECT_EQ(run.states[1]["score"], 50 + 50 + 25 + 50 + 50);
    // indexClearRow starts at 6 for the base row and goes down by one per cleared row, so two rows
    // bring it to 4.
    EXPECT_EQ(run.states[1]["indexClearRow"], 4);
    EXPECT_EQ(run.states[2]["indexClearRow"], 5) << "undo gives the row back";
    EXPECT_EQ(run.states[2]["score"], 225);
    EXPECT_EQ(run.states[2]["slots"][12]["id"], Id(D, 13));
    EXPECT_EQ(run.states[3]["score"], 225) << "a row and a King removed again after an undo pay nothing";
    EXPECT_EQ(run.states[3]["indexClearRow"], 4);
}

// Every row pairs up within itself, with a King on each odd row: a game won in 16 taps.
const std::vector<int> kWinDeal = {Id(S, 13), Id(S, 1),  Id(S, 12), Id(S, 2),  Id(S, 11), Id(S, 3),  Id(S, 10), // base
                                   Id(H, 1),  Id(H, 12), Id(H, 2),  Id(H, 11), Id(H, 3),  Id(H, 10),            // row 5
                                   Id(H, 13), Id(S, 4),  Id(S, 9),  Id(S, 5),  Id(S, 8),                        // row 4
                                   Id(H, 4),  Id(H, 9),  Id(H, 5),  Id(H, 8),                                   // row 3
                                   Id(D, 13), Id(S, 6),  Id(S, 7),                                              // row 2
                                   Id(H, 6),  Id(H, 7),                                                         // row 1
                                   Id(C, 13)};                                                                  // apex
// One tap per removal: 4 Kings and 12 pairs of which one card is named, which makes 16 taps for 28
// cards. It relies on automatic pairing, and the order matters: the lower rows go first because
// they cover the ones above.
const std::vector<int> kWinTaps = {Id(S, 13), Id(S, 1), Id(S, 2), Id(S, 3), Id(H, 1),  Id(H, 2), Id(H, 3), Id(H, 13),
                                   Id(S, 4),  Id(S, 5), Id(H, 4), Id(H, 5), Id(D, 13), Id(S, 6), Id(H, 6), Id(C, 13)};

// Digs one statistic out of the preferences the run left behind. JSON is nested as text here, so
// three parses are needed: the file, the StatsGame record in it, and the member of that record.
// The result is the first two numbers of the member's list, or {-1, -1} when a parse fails or the
// member is absent, values the tests never expect.
std::array<int, 2> StoredStat(const fs::path& dataDir, const std::string& member) {
    std::ifstream file(dataDir / "prefs.json");
    std::stringstream text;
    text << file.rdbuf();
    auto prefs = platform::ParseJson(text.str());
    if (!prefs) return {-1, -1};
    // The store keeps each value with its type; find the "StatsGame" text wherever the file keeps it.
    std::string record;
    // A std::function with a name lets the lambda call itself to walk nested objects and arrays.
    std::function<void(const Json&)> find = [&](const Json& j) {
        // The first record found wins; the rest of the tree is passed over.
        if (!record.empty()) return;
        if (j.is_object()) {
            for (auto it = j.begin(); it != j.end(); ++it) {
                // The value may be the text itself or an object that holds it under "string".
                // Anything else is searched further down.
                if (it.key() == "StatsGame" && it.value().is_string()) record = it.value().get<std::string>();
                else if (it.key() == "StatsGame" && it.value().is_object() && it.value().contains("string"))
                    record = it.value()["string"].get<std::string>();
                else find(it.value());
            }
        } else if (j.is_array()) {
            for (const Json& e : j) find(e);
        }
    };
    find(*prefs);
    auto stats = platform::ParseJson(record);
    if (!stats || !stats->contains(member)) return {-1, -1};
    // The member is again a string containing JSON, not an object, so it is parsed once more
    // before its list can be read.
    auto inner = platform::ParseJson((*stats)[member].get<std::string>());
    if (!inner) return {-1, -1};
    auto values = (*inner)["private_ad"].get<std::vector<int>>();
    return {values.at(0), values.at(1)};
}

TEST(StageEndToEnd, AWinIsDetectedOnceWithItsTimeBonusAndStatistics) {
    std::string play;
    for (int id : kWinTaps) play += Tap(id);
    // The second state comes after another five seconds, time in which a repeated completion check
    // or a running clock would show up in score and time.
    StageRun run = RunStage(DealFor(kWinDeal) + play + "state\nwait 5\nidle\nstate\n");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 2u);
    const Json& won = run.states[0];
    EXPECT_TRUE(won["complete"].get<bool>());
    EXPECT_TRUE(won["won"].get<bool>());
    // Row 0, the apex, is the last to be cleared, so the index ends one below it.
    EXPECT_EQ(won["indexClearRow"], -1);
    EXPECT_EQ(won["moves"], 16);
    int seconds = won["time"].get<int>();
    // Has to be an ASSERT, since the time is a divisor below.
    ASSERT_GT(seconds, 0);
    // What remains after 16 removals at 50 points, 800 in all, and the seven row bonuses, 1150 in
    // all, is the time bonus. The reported time is a whole number, so the bonus is held to a
    // range: at 40 seconds it may lie between 10000 / 41 = 243 and 10000 / 40 = 250.
    int bonus = won["score"].get<int>() - (16 * 50 + 500 + 250 + 150 + 100 + 75 + 50 + 25);
    EXPECT_LE(bonus, 10000 / seconds);
    EXPECT_GE(bonus, 10000 / (seconds + 1));
    EXPECT_EQ(run.states[1]["score"], won["score"]) << "the completion check fired once";
    EXPECT_EQ(run.states[1]["time"], seconds) << "the clock stops at the win";
    EXPECT_EQ(StoredStat(run.dataDir, "gamesWonData"), (std::array<int, 2>{1, 0}));
    EXPECT_EQ(StoredStat(run.dataDir, "gamesPlayedData"), (std::array<int, 2>{1, 0}));
    EXPECT_EQ(StoredStat(run.dataDir, "shortestTimeData"), (std::array<int, 2>{seconds, 0}));
    EXPECT_EQ(StoredStat(run.dataDir, "movesData")[0], 16);
    EXPECT_EQ(StoredStat(run.dataDir, "totalClearRowsData"), (std::array<int, 2>{7, 0}));
    EXPECT_EQ(StoredStat(run.dataDir, "highScoreData")[0], won["score"].get<int>());
}

TEST(StageEndToEnd, RestartDealsTheSameLayoutAgain) {
    // Tries a generated deal and a scripted one, since a restart must repeat the cards of both.
    for (const std::string& deal : {std::string("newgame winning\nidle\n"), DealFor(kRowsDeal)}) {
        // The three draws and the tap change the table before the restart; on an untouched table a
        // restart that did nothing would pass as well.
        StageRun run = RunStage(deal + "state\n" + Draws(3) + Tap(Id(S, 13)) + "restart\nidle\nstate\n", 3);
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(run.states.size(), 2u);
        const Json& first = run.states[0];
        const Json& again = run.states[1];
        EXPECT_EQ(SlotIds(again), SlotIds(first));
        EXPECT_EQ(again["stock"], first["stock"]);
        EXPECT_TRUE(again["waste"].empty());
        EXPECT_TRUE(again["removed"].empty());
        EXPECT_EQ(again["score"], 0);
        EXPECT_EQ(again["moves"], 0);
        EXPECT_EQ(again["undo"], 0);
        EXPECT_EQ(again["stockRunsLeft"], first["stockRunsLeft"]);
        EXPECT_EQ(again["indexClearRow"], 6);
    }
}

// A restart asked in the same frame as a new deal (before the new cards exist) lays out that new deal once,
// with nothing logged as an error; the table at rest is a whole fresh deal.
TEST(StageEndToEnd, ARestartInTheFrameOfANewDealLaysOutThatDeal) {
    for (const char* restart : {"restart", "key Backspace"}) {
        StageRun run = RunStage(std::string("idle\nnewgame winning\n") + restart + "\nidle\nlog\nstate\n", 3);
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(run.states.size(), 1u) << restart;
        // The log command prints into the run's output lines, so errors are looked for there.
        // rfind with position 0 tests just the start of the line, so "[error]" further inside a
        // line does not count.
        for (const std::string& line : run.lines)
            EXPECT_EQ(line.rfind("[error]", 0), std::string::npos) << restart << ": " << line;
        const Json& dealt = run.states[0];
        std::vector<int> slots = SlotIds(dealt);
        // SlotIds writes 0 for an empty slot, so a count of zero means the pyramid is full.
        EXPECT_EQ(std::count(slots.begin(), slots.end(), 0), 0) << restart << ": every slot holds a card";
        EXPECT_EQ(dealt["stock"].size(), 24u) << restart;
        EXPECT_EQ(dealt["undo"], 0) << restart;
        EXPECT_EQ(dealt["mode"], "Winnable deal") << restart;
    }
}

// The cards of the table by pile: every card id on the pyramid, the stock, the waste and the removed pile.
std::vector<int> CardsOnTable(const Json& state) {
    std::vector<int> ids;
    for (const Json& slot : state["slots"])
        if (!slot["id"].is_null()) ids.push_back(slot["id"].get<int>());
    for (const char* pile : {"stock", "waste", "removed"})
        for (const Json& id : state[pile]) ids.push_back(id.get<int>());
    // Sorted, the list can be compared with 1 to 52 in one step, and both a lost card and a
    // doubled one make it differ.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A draw pressed while a deal is still taking its cards from the stock does nothing: the deal lays out all
// its cards, and the table at rest is the dealt layout, whole.
TEST(StageEndToEnd, ADrawDuringTheDealDoesNothing) {
    std::vector<int> all(52);
    for (int i = 0; i < 52; ++i) all[static_cast<size_t>(i)] = i + 1;
    // Once the deal's input blocker is up the draw button cannot be reached, but the keys still can.
    struct Case {
        const char* deal;
        const char* press;
    };
    // The press comes 0, 2, 30 and 50 frames into the deal, to meet it at different stages. The
    // deal text may carry its own frames line, and the script adds the line break after it.
    for (const Case& c : {Case{"restart", "draw"}, Case{"newgame winning\nframes 2", "draw"},
                          Case{"newgame random\nframes 30", "key Space"}, Case{"restart\nframes 50", "key D"}}) {
        const std::string deal = std::string(c.deal) + " / " + c.press;
        StageRun run = RunStage(
            std::string("idle\nstate\n") + c.deal + "\n" + c.press + "\nidle\nstate\nundo\nidle\nstate\n", 3);
        ASSERT_EQ(run.code, 0) << deal << ": " << run.err;
        ASSERT_EQ(run.states.size(), 3u) << deal;
        for (const Json& state : run.states) EXPECT_EQ(CardsOnTable(state), all) << deal;
        const Json& dealt = run.states[1];
        std::vector<int> slots = SlotIds(dealt);
        EXPECT_EQ(std::count(slots.begin(), slots.end(), 0), 0) << deal << ": every slot holds a card";
        EXPECT_EQ(dealt["stock"].size(), 24u) << deal;
        EXPECT_TRUE(dealt["waste"].empty()) << deal;
        EXPECT_EQ(dealt["undo"], 0) << deal;
        // With the draw ignored there is nothing to undo, so the table after the undo must match
        // the one before it. A draw that had been recorded during the deal would show here.
        EXPECT_EQ(SlotIds(run.states[2]), slots) << deal;
        EXPECT_EQ(run.states[2]["stock"], dealt["stock"]) << deal;
    }
}

// A script that must be refused, with a part of the message expected for it.
struct ErrorCase {
    std::string script;
    std::string message;
};

class ScriptErrors : public ::testing::TestWithParam<ErrorCase> {};

// Exit code 2 marks a script the driver could not carry out. The message is searched for inside
// the error output, so other text around it does no harm.
TEST_P(ScriptErrors, AreReportedWithTheirLineAndExitTwo) {
    StageRun run = RunStage(GetParam().script);
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
}

// The first case fails on its second line and the DealFor case on its fourth, which shows that
// lines are counted from 1 through the whole script. Card 3 there is the Three of Diamonds, which
// exists but is not one of the cards named for the slots, unlike card 99, which does not exist at
// all.
INSTANTIATE_TEST_SUITE_P(
    Commands, ScriptErrors,
    ::testing::Values(ErrorCase{"state\nfly away\n", "script line 2: unknown command: fly"},
                      ErrorCase{"tap 99\n", "script line 1: no card 99 on the board"},
                      ErrorCase{"tap -300\n", "script line 1: no card -300 on the board"},
                      ErrorCase{"tap x\n", "script line 1: bad card id: x"},
                      ErrorCase{DealFor(kRowsDeal) + "tap 3\n", "script line 4: card 3 has no visible point"},
                      ErrorCase{"set isNothing true\n", "script line 1: unknown setting: isNothing"},
                      ErrorCase{"set stockRuns many\n", "script line 1: bad value for stockRuns: many"},
                      ErrorCase{"set randomDeal maybe\n", "script line 1: bad value for randomDeal: maybe"},
                      ErrorCase{"newgame sometimes\n", "script line 1: newgame takes random or winning: sometimes"},
                      ErrorCase{"deal \"1:1:0:0\"\n", "script line 1: Deal text needs 52 card records, found 1"},
                      ErrorCase{"undo now\n", "script line 1: undo takes 0 arguments"}));

} // namespace

#include "engine/solver/exact_solver.h"

namespace {

// The layout a state line shows, as the exact solver takes it.
SolitaireEngine::Pyramid::Layout LayoutOf(const Json& state) {
    using namespace SolitaireEngine::Pyramid;
    // State lines give ids alone, so rank and suit are worked out again with the helpers above.
    auto laid = [](int id) { return LaidCard{id, RankOf(id), SuitOf(id)}; };
    Layout layout;
    for (const Json& slot : state["slots"]) {
        // The solver's slot number comes from row and column, not from the position in the list,
        // so the two numberings need not agree.
        int s = SlotIndex(slot["row"].get<int>(), slot["col"].get<int>());
        // Empty slots are marked by one bit each; 28 slots fit into the 32 bits.
        if (slot["id"].is_null()) layout.emptySlots |= 1u << s;
        else layout.pyramid[s] = laid(slot["id"].get<int>());
    }
    std::vector<int> stock = Ints(state["stock"]); // bottom to top
    // The state lists the stock bottom to top, while the layout gets it turned round, with the
    // next card to draw first. The waste below keeps the state's order.
    for (auto it = stock.rbegin(); it != stock.rend(); ++it) layout.stock.push_back(laid(*it));
    for (int id : Ints(state["waste"])) layout.waste.push_back(laid(id));
    return layout;
}

// Lets the exact solver judge the game's own promise: six winning deals for each of the two goals,
// clearing the rows and clearing every card. The settings in the script and the options given to
// Solve must describe the same rules, so a change to one needs the same change in the other.
TEST(StageEndToEnd, WinningDealsAreProvenWinnableUnderTheChosenStockRunsAndMode) {
    using namespace SolitaireEngine::Pyramid;
    struct Case {
        const char* settings;
        Completion completion;
    } cases[] = {{"set stockRuns 1\n", Completion::Rows},
                 {"set stockRuns 1\nset isClearAllMode true\n", Completion::ClearAll}};
    for (const Case& c : cases) {
        std::string script = c.settings;
        for (int i = 0; i < 6; ++i) script += "newgame winning\nidle\nstate\n";
        StageRun run = RunStage(script, 5);
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(run.states.size(), 6u);
        for (const Json& state : run.states) {
            // Makes sure the deal is reported as a winnable one before it is solved. A state
            // without a mode member passes, because the fallback is the expected text.
            ASSERT_EQ(state.value("mode", std::string("Winnable deal")), "Winnable deal");
            SolveResult result = Solve(LayoutOf(state), {.stockRuns = 1, .completion = c.completion});
            EXPECT_EQ(result.verdict, Verdict::Winnable) << c.settings << platform::WriteJson(state["slots"]);
        }
    }
}

} // namespace

namespace {

// Draws once by key and then once by the button. The waste growing to two cards shows that the key
// press did not leave the button blocked.
TEST(StageEndToEnd, TheDrawKeysDrawLikeTheDrawButton) {
    for (const char* key : {"D", "Space"}) {
        StageRun run = RunStage(std::string("state\nkey ") + key + "\nidle\nstate\ndraw\nidle\nstate\n");
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(run.states.size(), 3u);
        std::vector<int> stock = Ints(run.states[0]["stock"]);
        EXPECT_EQ(Ints(run.states[1]["stock"]), std::vector<int>(stock.begin(), stock.end() - 1)) << key;
        EXPECT_EQ(Ints(run.states[1]["waste"]), std::vector<int>{stock.back()}) << key;
        EXPECT_EQ(run.states[1]["moves"], 1) << key;
        EXPECT_EQ(Ints(run.states[2]["waste"]).size(), 2u) << key;
    }
}

} // namespace

namespace {

TEST(StageEndToEnd, ADrawPressedWhileAKingIsOnItsWayOutDoesNothing) {
    const int king = Id(S, 13);
    // The draw comes five frames into the King's flight, and the state one frame later shows that
    // no card has left the stock. A single undo must then restore all three piles. Had the draw
    // been recorded after the King, that undo would have taken back the draw and left the King
    // removed.
    StageRun run = RunStage(DealFor({king}) + "state\ntap " + std::to_string(king) +
                            "\nframes 5\ndraw\nframes 1\nstate\nidle\nstate\nundo\nidle\nstate\n");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 4u);
    EXPECT_EQ(Ints(run.states[1]["stock"]), Ints(run.states[0]["stock"])) << "the draw was ignored";
    EXPECT_EQ(Ints(run.states[2]["removed"]), std::vector<int>{king});
    for (const char* pile : {"stock", "waste", "removed"})
        EXPECT_EQ(Ints(run.states[3][pile]), Ints(run.states[0][pile])) << pile;
    EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;
}

TEST(StageEndToEnd, PlayingOnWhileAHintRunsNeverLocksThePairing) {
    // Found by random play (seed 1 of the shipped list): undo twice while a hint plays, then an automatic
    // pair. The hint kept moving the partner, so the pairing never met it and every later action was ignored.
    const std::string play = "idle\ndraw\nframes 20\ntap 44\nframes 5\ntap 44\nframes 40\ndraw\nframes 1\n"
                             "tap 24\nframes 5\nidle\ntap 41\nframes 5\nhint\nframes 40\nidle\nhint\nundo\n"
                             "undo\nframes 1\ntap 47\nidle\n";
    std::string undos;
    // The script has two draws and five taps, so twelve undos are more than enough to empty the
    // record; the surplus ones must do nothing.
    for (int i = 0; i < 12; ++i) undos += "undo\nidle\n";
    StageRun run = RunStage("state\n" + play + "state\n" + undos + "state\n");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 3u);
    EXPECT_EQ(run.states[2]["undo"], 0) << "every action could be undone";
    EXPECT_EQ(SlotIds(run.states[2]), SlotIds(run.states[0]));
    EXPECT_EQ(Ints(run.states[2]["stock"]), Ints(run.states[0]["stock"]));
}

// --- taps, draws and undo while the board is busy ---

// The slots, stock and waste hold the 52 cards once each and the table is whole.
void ExpectWholeDeal(const Json& state, const std::string& what) {
    // With 28 filled slots, 24 cards in the stock and an empty waste, all 52 cards are placed, so
    // the removed pile must be empty too. The checks are EXPECTs, so one bad deal reports
    // everything that is wrong with it, and what names the combination.
    std::multiset<int> every;
    for (int id = 1; id <= 52; ++id) every.insert(id);
    EXPECT_EQ(AllCards(state), every) << what;
    for (const Json& slot : state["slots"]) EXPECT_FALSE(slot["id"].is_null()) << what;
    EXPECT_TRUE(state["waste"].empty()) << what;
    EXPECT_EQ(state["stock"].size(), 24u) << what;
}

TEST(StageEndToEnd, ADrawDuringTheDealIsIgnoredWhateverDealtTheCards) {
    const char* deals[] = {"restart\n", "key Backspace\n",  "key N\n",
                           "key R\n",   "newgame random\n", "press newgame\npress winning-deal\n"};
    // Combined with the six ways of dealing this makes 24 runs. The presses come by key and by
    // button, between 1 and 55 frames after the deal begins.
    struct Draw {
        const char* script;
        int frames; // frames into the deal
    } draws[] = {{"key Space\n", 1}, {"key D\n", 30}, {"draw\n", 1}, {"key Space\n", 55}};
    for (const char* deal : deals) {
        for (const Draw& draw : draws) {
            const std::string what = std::string(deal) + " then " + draw.script + " after " +
                                     std::to_string(draw.frames);
            // No ad is filled: an interstitial after a new game would hold game time (and the deal) until closed.
            StageRun run = RunStage("ads fill 0\nidle\n" + std::string(deal) + "frames " + std::to_string(draw.frames) +
                                        "\n" + draw.script + "idle\nstate\nundo\nidle\nstate\n",
                                    4);
            ASSERT_EQ(run.code, 0) << what << run.err;
            ASSERT_EQ(run.states.size(), 2u) << what;
            ExpectWholeDeal(run.states[0], what);
            EXPECT_EQ(run.states[0]["undo"], 0) << what;
            // Nothing to undo: the undo leaves the deal as it was.
            ExpectWholeDeal(run.states[1], what + ", undone");
            EXPECT_EQ(SlotIds(run.states[1]), SlotIds(run.states[0])) << what;
        }
    }
}

// The base row holds A♠ and two Queens; the rest is filled in id order.
const std::vector<int> kTwoQueensDeal = {Id(S, 1), Id(S, 12), Id(H, 12), Id(S, 5), Id(S, 6), Id(S, 7), Id(S, 8)};

// The tap on Q♥ follows the one on Q♠ without an idle, while A♠ and Q♠ are leaving. Q♥ would fit
// the Ace as well, but A♠ already has its partner and a card can be removed once only. One undo
// has to bring back exactly the two cards that left.
TEST(StageEndToEnd, AThirdTapWhileATwoTapPairLeavesStartsANewSelectionAndLosesNoCard) {
    StageRun run = RunStage("set isAutoTapMoveSet false\n" + DealFor(kTwoQueensDeal) + Tap(Id(S, 1)) + "tap " +
                            std::to_string(Id(S, 12)) + "\ntap " + std::to_string(Id(H, 12)) +
                            "\nidle\nstate\nundo\nidle\nstate\n");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 2u);
    EXPECT_EQ(run.err.find("Can't attach"), std::string::npos) << run.err;
    std::multiset<int> every;
    for (int id = 1; id <= 52; ++id) every.insert(id);
    const Json& paired = run.states[0];
    EXPECT_EQ(AllCards(paired), every);
    EXPECT_EQ(Ints(paired["removed"]), (std::vector<int>{Id(S, 1), Id(S, 12)}));
    EXPECT_EQ(paired["slots"][2]["id"], Id(H, 12)) << "Q♥ stays on the table";
    const Json& undone = run.states[1];
    EXPECT_EQ(AllCards(undone), every);
    EXPECT_TRUE(undone["removed"].empty());
    EXPECT_EQ(SlotIds(undone)[0], Id(S, 1));
    EXPECT_EQ(SlotIds(undone)[1], Id(S, 12));
}

// With a single run, the 24th draw leaves the button with nothing to do. The undo goes through the
// HUD's own button, by "press undo", and must make drawing possible again: the stock goes 0, 1, 0
// and the waste ends with 24 cards.
TEST(StageEndToEnd, TheHudsUndoOfTheLastDrawReleasesTheDrawButton) {
    std::string draws;
    for (int i = 0; i < 24; ++i) draws += "draw\nidle\n";
    StageRun run = RunStage("set stockRuns 1\n" + DealFor(kRowsDeal) + draws +
                            "state\npress undo\nidle\nstate\ndraw\nidle\nstate\n");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 3u);
    EXPECT_TRUE(run.states[0]["stock"].empty());
    EXPECT_EQ(run.states[1]["stock"].size(), 1u);
    EXPECT_TRUE(run.states[2]["stock"].empty()) << "the button draws the card the undo gave back";
    EXPECT_EQ(run.states[2]["waste"].size(), 24u);
}

TEST(StageEndToEnd, ARemovalOrARowClearedAgainAfterAnUndoPaysNothing) {
    // A♠ pairs with Q♠ by itself (50 points); undone and repeated it pays no more.
    std::string again;
    // Three rounds of undo and the same tap. If the repeats were paid, the score would reach 200
    // instead of 50.
    for (int i = 0; i < 3; ++i) again += "undo\nidle\n" + Tap(Id(S, 1));
    StageRun pair = RunStage(DealFor(kRowsDeal) + Tap(Id(S, 1)) + "state\n" + again + "state\n");
    ASSERT_EQ(pair.code, 0) << pair.err;
    ASSERT_EQ(pair.states.size(), 2u);
    EXPECT_EQ(pair.states[0]["score"], 50);
    EXPECT_EQ(pair.states[1]["score"], 50);
    EXPECT_EQ(Ints(pair.states[1]["removed"]), (std::vector<int>{Id(S, 1), Id(S, 12)}));
    // The base row cleared, undone by its last removal and cleared again: the row's bonus and the King's
    // points are paid once.
    StageRun row = RunStage(DealFor(kRowsDeal) + Tap(Id(S, 1)) + Tap(Id(S, 2)) + Tap(Id(S, 3)) + Tap(Id(S, 13)) +
                            "state\nundo\nidle\n" + Tap(Id(S, 13)) + "state\n");
    ASSERT_EQ(row.code, 0) << row.err;
    ASSERT_EQ(row.states.size(), 2u);
    EXPECT_EQ(row.states[0]["indexClearRow"], 5);
    EXPECT_EQ(row.states[1]["indexClearRow"], 5);
    // Three automatic pairs and the King make 4 * 50 = 200, so anything above that comes from the
    // row.
    EXPECT_GT(row.states[0]["score"].get<int>(), 4 * 50) << "the row's bonus was paid";
    EXPECT_EQ(row.states[1]["score"], row.states[0]["score"]);
    // A different pair after an undo is a new removal and pays.
    StageRun other = RunStage(DealFor(kRowsDeal) + Tap(Id(S, 1)) + "undo\nidle\n" + Tap(Id(S, 2)) + "state\n");
    ASSERT_EQ(other.code, 0) << other.err;
    // The undone pair keeps its 50 points and 2♠ with J♠ adds 50 more, so points are withheld for
    // a repeated removal and not for every removal that follows an undo.
    EXPECT_EQ(other.states.back()["score"], 100);
}

// Mixes the kinds of action that move cards in one long game while the driver runs with
// --cross-check, and then looks for its complaints in the error output, since the exit code alone
// might not show them.
TEST(StageEndToEnd, TheCrossCheckFindsNothingInAGameOfPairsDrawsRecyclesUndosAndARestart) {
    std::string play;
    for (int i = 0; i < 3; ++i) play += "draw\nidle\n";
    play += "undo\nidle\nundo\nidle\n";
    for (size_t i = 0; i < 10; ++i) play += Tap(kWinTaps[i]);
    // The two undos take back the last two of the ten taps, so the pyramid is again as it was
    // before kWinTaps[8], which can be played once more.
    play += "undo\nidle\nundo\nidle\n" + Tap(kWinTaps[8]);
    // The stock never holds more than 24 cards, so 25 presses are enough to empty it and turn the
    // waste back.
    for (int i = 0; i < 25; ++i) play += "draw\nidle\n"; // through the stock and back
    play += "restart\nidle\ndraw\nidle\n" + Tap(Id(S, 13));
    StageRun run = RunStage("set stockRuns 3\n" + DealFor(kWinDeal) + "wait 2.5\n" + play + "state\n", 1,
                            "--cross-check");
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.states.size(), 1u);
    EXPECT_EQ(run.err.find("Cross-check"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Cards not equal"), std::string::npos) << run.err;
}

} // namespace
