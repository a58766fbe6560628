/*
 * Checks the path of a deal from shuffled cards to text and back, and the reading of deal lists
 * that pair a deal line with a solution line. Seeded Utils generators supply the shuffles, Data
 * deals the cards, CalendarParser reads the texts, and SolutionAsset hands out pairs. Failures are
 * compared by their exact message through RaisedText, or through a LogCapture where a random
 * shuffle takes the place of a bad deal. The global seed is shared by the whole process, so the
 * test that sets it also clears it.
 */
#include "engine/data.h"
#include "engine/deal_text.h"
#include "engine/solution_asset.h"
#include "engine/utils.h"
#include "platform/content.h"
#include "platform/error.h"
#include "platform/log.h"
#include "tests/engine/engine_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using SolitaireEngine::CalendarParser;
using SolitaireEngine::Data;
using SolitaireEngine::DealTexts;
using SolitaireEngine::SolutionAsset;
using SolitaireEngine::Model::Card;
using SolitaireEngine::Model::ContractCommand;
using SolitaireEngine::Utility::Utils;

// Returns the message of a GameError so a test can compare it with plain text. Other exception
// types pass through and fail the test, and the fixed text at the end makes a missing error show
// up as a mismatch.
std::string RaisedText(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::GameError& error) {
        return error.what();
    }
    return "(nothing raised)";
}

TEST(Utils, ShuffleListStaysAPermutation) {
    Utils utils(7);
    // Covers the empty list, a single element, and odd as well as even lengths, where splitting a
    // list in halves leaves unequal parts.
    for (int size : {0, 1, 2, 3, 10, 52, 101}) {
        std::vector<int> list(static_cast<std::size_t>(size));
        for (int i = 0; i < size; ++i) list[static_cast<std::size_t>(i)] = i;
        for (int round = 0; round < 20; ++round) {
            // The list is not reset between rounds, so each shuffle starts from the previous
            // result, and a lost or doubled value would stay visible.
            utils.ShuffleList(list);
            std::vector<int> sorted = list;
            std::sort(sorted.begin(), sorted.end());
            for (int i = 0; i < size; ++i) ASSERT_EQ(sorted[static_cast<std::size_t>(i)], i) << "size " << size;
        }
    }
}

TEST(Utils, ShuffleListMovesEveryCardSomewhere) {
    // Over many shuffles of 52 cards, each card visits many positions; a broken merge would pin cards.
    Utils utils(11);
    std::vector<int> list(52);
    for (int i = 0; i < 52; ++i) list[static_cast<std::size_t>(i)] = i;
    // Indexed by card value; each set collects the positions where that card has been seen.
    std::vector<std::set<int>> seenAt(52);
    for (int round = 0; round < 200; ++round) {
        utils.ShuffleList(list);
        for (int p = 0; p < 52; ++p) seenAt[static_cast<std::size_t>(list[static_cast<std::size_t>(p)])].insert(p);
    }
    // With 200 even shuffles a card would be expected at about 51 of the 52 positions, so more
    // than 20 is a loose bound that still catches a card confined to a small region.
    for (const auto& positions : seenAt) EXPECT_GT(positions.size(), 20u);
}

TEST(Utils, SmallHelpers) {
    Utils utils(3);
    // A list of one leaves a single possible result, so this holds for any seed.
    EXPECT_EQ(utils.RandomElement(std::vector<int>{42}), 42);
    EXPECT_EQ(RaisedText([&] { utils.RandomElement(std::vector<int>{}); }),
              SolitaireEngine::Utility::kRandomElementOfEmptyList);
    std::vector<int> to{1};
    // The first list is appended behind the second, so the order of the arguments matters.
    EXPECT_EQ(utils.AddTo(std::vector<int>{2, 3}, to), (std::vector<int>{1, 2, 3}));
    // Ids count up from 1 within a Utils object, so the exact values rely on this one being newly
    // made.
    EXPECT_EQ(utils.GenerateUniqueID(), 1);
    EXPECT_EQ(utils.GenerateUniqueID(), 2);
    for (int i = 0; i < 1000; ++i) {
        const int value = utils.random.Next(0, 100);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 100);
    }
    // The upper bound is exclusive, yet equal bounds give that bound back instead of failing.
    EXPECT_EQ(utils.random.Next(5, 5), 5);
}

TEST(Utils, GlobalSeedReplaysEveryGenerator) {
    // Draws alternate between the two generators, so even indexes belong to a and odd ones to b.
    // The comparison at the end of the test relies on this: element 0 is a's first draw and
    // element 1 is b's.
    auto run = [] {
        std::vector<int> draws;
        Utils a, b;
        for (int i = 0; i < 5; ++i) {
            draws.push_back(a.random.Next(0, 1000000));
            draws.push_back(b.random.Next(0, 1000000));
        }
        return draws;
    };
    Utils::SetGlobalSeed(1234);
    const auto first = run();
    // Setting the same seed again restarts the sequence from which new generators are seeded;
    // without it the second pair would not repeat the first.
    Utils::SetGlobalSeed(1234);
    const auto second = run();
    Utils::SetGlobalSeed(99);
    const auto other = run();
    // The seed is static state, so leaving it set would make generators in later tests predictable
    // too.
    Utils::ClearGlobalSeed();
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
    // Two generators made one after the other do not share a sequence.
    EXPECT_NE(std::vector<int>(first.begin(), first.begin() + 1),
              std::vector<int>(first.begin() + 1, first.begin() + 2));
}

TEST(TotalDeck, NumbersSuitBySuitThenShuffles) {
    Utils utils(5);
    const auto deck = Data::CreateTotalDeck(utils);
    ASSERT_EQ(deck.size(), 52u);
    // The counter holds the last id given out, so 52 means that exactly the ids 1 to 52 were used.
    EXPECT_EQ(utils.uniqueID, 52);
    std::vector<Card> sorted = deck;
    // Sorting by id undoes the shuffle, so the numbering can be checked apart from the random
    // order. Id 14, for instance, must be rank 1 of suit 1.
    std::sort(sorted.begin(), sorted.end(), [](const Card& a, const Card& b) { return a.id < b.id; });
    for (int i = 0; i < 52; ++i)
        EXPECT_EQ(sorted[static_cast<std::size_t>(i)], cardelia_test::OrderedDeck()[static_cast<std::size_t>(i)]);
    // The fixed seed keeps this from failing by chance on a shuffle that happens to change
    // nothing.
    EXPECT_NE(deck, sorted) << "shuffled";
}

TEST(DealText, RoundTripThroughTheParser) {
    const Data data; // a random deal
    const auto cards = data.GetStartingCards();
    const std::string text = SolitaireEngine::ConvertDeckToString(cards);
    // The star stands between records and not after the last, so 52 cards need 51.
    EXPECT_EQ(std::count(text.begin(), text.end(), '*'), 51);
    EXPECT_EQ(CalendarParser::DeckParse(text), cards);
    EXPECT_EQ(Data(CalendarParser::DeckParse(text)).holder, data.holder) << "dealing the text again gives the deal";
    const int opened = static_cast<int>(
        std::count_if(cards.begin(), cards.end(), [](const Card& c) { return c.isOpened; }));
    // One face-up card ends each of the seven community columns, which take 1 + 2 + ... + 7 = 28
    // cards; the other 24 stay closed in the deck.
    EXPECT_EQ(opened, 7);
}

TEST(DealText, ExactTextForms) {
    // A card record is id, rank, suit and an opened flag of 1 or 0, so the Card without a fourth
    // argument ends in 0.
    EXPECT_EQ(SolitaireEngine::ConvertDeckToString({Card(1, 1, 0, true), Card(14, 1, 1)}), "1:1:0:1*14:1:1:0");
    const std::vector<ContractCommand> steps = {ContractCommand(ContractCommand::State::Move, 5, 8),
                                                ContractCommand(ContractCommand::State::ReverseDeck)};
    // A step is the numeric action, then from and to. Ids that are not given are written as -1, as
    // in the ReverseDeck step, so reordering the State values would change the meaning of stored
    // solutions.
    EXPECT_EQ(SolitaireEngine::ConvertSolutionToString(steps), "1:5:8*6:-1:-1");
    EXPECT_EQ(CalendarParser::SolutionCommandsParse("1:5:8*6:-1:-1"), steps);
    EXPECT_EQ(CalendarParser::SolutionCommandsParse("0:-1:-1"), std::vector<ContractCommand>{ContractCommand()});
    EXPECT_TRUE(CalendarParser::SolutionCommandsParse("").empty());
    EXPECT_EQ(SolitaireEngine::ConvertSolutionToString({}), "");
}

TEST(DealText, OpenedOnlyWhenTheFieldIsOne) {
    std::string text = SolitaireEngine::ConvertDeckToString(cardelia_test::OrderedDeck());
    // Exactly the seven characters of the first record are replaced, so the record count and the
    // other 51 cards stay valid. A 2 is accepted as a number but does not open the card.
    text.replace(0, 7, "1:1:0:2"); // first record "1:1:0:0" -> opened field 2
    EXPECT_FALSE(CalendarParser::DeckParse(text).front().isOpened);
}

TEST(DealText, MalformedTextsAreRefusedWithTheRecord) {
    const std::string good = SolitaireEngine::ConvertDeckToString(cardelia_test::OrderedDeck());
    // Swaps only the first record and keeps the other 51, so the count check passes and the parser
    // reaches the check under test.
    auto withFirst = [&](const std::string& record) { return record + good.substr(good.find('*')); };
    struct Case {
        std::string text;
        std::string message;
    };
    // The cases go from record count to record shape, then to rank and suit ranges, then to
    // repeats. A number too large for an int counts as malformed. A repeat is reported at the
    // later record: a first record "2:2:0:0" is accepted and the genuine second one is named.
    const Case cases[] = {
        {good.substr(0, good.rfind('*')), "Deal text needs 52 card records, found 51"},
        {good + "*1:1:0:0", "Deal text needs 52 card records, found 53"},
        {"", "Deal text needs 52 card records, found 1"},
        {withFirst("1:1:0"), "Deal text has a malformed card record #1 \"1:1:0\""},
        {withFirst("1:x:0:0"), "Deal text has a malformed card record #1 \"1:x:0:0\""},
        {withFirst(" 1:1:0:0"), "Deal text has a malformed card record #1 \" 1:1:0:0\""},
        {withFirst("1:1:0:0\r"), "Deal text has a malformed card record #1 \"1:1:0:0\r\""},
        {withFirst("99999999999:1:0:0"), "Deal text has a malformed card record #1 \"99999999999:1:0:0\""},
        {withFirst("0:1:0:0"), "Deal text names no card of the deck in record #1 \"0:1:0:0\""},
        {withFirst("1:14:0:0"), "Deal text names no card of the deck in record #1 \"1:14:0:0\""},
        {withFirst("1:1:4:0"), "Deal text names no card of the deck in record #1 \"1:1:4:0\""},
        {withFirst("2:2:0:0"), "Deal text repeats a card in record #2 \"2:2:0:0\""}, // id 2 twice
        {withFirst("1:2:0:0"), "Deal text repeats a card in record #2 \"2:2:0:0\""}, // the Two of suit 0 twice
    };
    for (const Case& c : cases) EXPECT_EQ(RaisedText([&] { CalendarParser::DeckParse(c.text); }), c.message);

    // A trailing star opens a second record with nothing in it, which is refused. Action 6 is
    // valid, as the text forms above show, so 7 and -1 probe just outside the range.
    const Case steps[] = {
        {"1:5", "Solution text has a malformed step record #1 \"1:5\""},
        {"1:5:8*", "Solution text has a malformed step record #2 \"\""},
        {"1:5:8*3:-1:x", "Solution text has a malformed step record #2 \"3:-1:x\""},
        {"7:-1:-1", "Solution text has an unknown action in record #1 \"7:-1:-1\""},
        {"-1:-1:-1", "Solution text has an unknown action in record #1 \"-1:-1:-1\""},
    };
    for (const Case& c : steps)
        EXPECT_EQ(RaisedText([&] { CalendarParser::SolutionCommandsParse(c.text); }), c.message);
}

// Builds a list of random deals whose solution lines carry the pair's number: pair k gets the step
// "1:k+1:-1". A test can therefore tell from the solution alone which deal line must come with it.
std::string ListOf(int deals, const std::string& lineEnd) {
    std::string text;
    for (int k = 0; k < deals; ++k) {
        const Data data;
        text += SolitaireEngine::ConvertDeckToString(data.GetStartingCards()) + lineEnd;
        text += "1:" + std::to_string(k + 1) + ":-1" + lineEnd;
    }
    return text;
}

TEST(SolutionAsset, CountsAndStripsCarriageReturns) {
    SolutionAsset asset(ListOf(1000, "\r\n"), "Test");
    EXPECT_EQ(asset.Count(), 1000);
    // Get without an index picks the pair itself, so several draws are checked rather than one.
    for (int i = 0; i < 20; ++i) {
        const DealTexts texts = asset.Get();
        EXPECT_EQ(texts.deal.find('\r'), std::string::npos);
        EXPECT_EQ(texts.solution.find('\r'), std::string::npos);
        EXPECT_EQ(CalendarParser::DeckParse(texts.deal).size(), 52u);
        const auto solution = CalendarParser::SolutionCommandsParse(texts.solution);
        ASSERT_EQ(solution.size(), 1u);
        EXPECT_EQ(texts.dealLine, 2 * (solution[0].idFrom - 1) + 1) << "the pair belongs together";
    }
}

TEST(SolutionAsset, LineCountEdgeCases) {
    struct Case {
        std::string text;
        int count;
    };
    // Only lines closed by a line feed count, and two of them make a pair. "a\r\nb" has one closed
    // line and gives 0; three closed lines give 1, with the odd one ignored.
    const Case cases[] = {
        {"", 0}, {"a\r\n", 0}, {"a\r\nb\r\n", 1}, {"a\r\nb", 0}, {"a\r\nb\r\nc\r\n", 1}, {"a\r\nb\r\nc\r\nd\r\n", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(SolutionAsset(c.text, "T").Count(), c.count) << c.text;
    const DealTexts texts = SolutionAsset("d1\r\ns1\r\nd2\r\ns2\r\n", "T").Get(1);
    EXPECT_EQ(texts.deal, "d2");
    EXPECT_EQ(texts.solution, "s2");
    EXPECT_EQ(texts.dealLine, 3);
}

// Removing the line end may drop a character only if it really is a carriage return. Otherwise the
// last digit would go: "1:2:-1" would become "1:2:-", and a deal would lose its last opened flag.
TEST(SolutionAsset, BareLineFeedsKeepTheirLastCharacter) {
    const std::string list = ListOf(2, "\n");
    SolutionAsset asset(list, "Test");
    ASSERT_EQ(asset.Count(), 2);
    EXPECT_EQ(CalendarParser::DeckParse(asset.Get(0).deal).size(), 52u);
    EXPECT_EQ(asset.Get(1).solution, "1:2:-1");
}

TEST(SolutionAsset, EmptyListRaisesAndDrawingFallsBackToAShuffle) {
    SolutionAsset asset("only one line\r\n", "OneCardData");
    // Get raises when there is no pair to give, and the message carries the list name passed to
    // the constructor.
    EXPECT_EQ(RaisedText([&] { asset.Get(); }), "Deal list holds no deal: OneCardData");
    platform::LogCapture log;
    // The same failure is caught here and turned into a log line and a shuffled deal without a
    // solution, so the caller still gets 52 cards.
    const auto deal = SolitaireEngine::DrawDealOrShuffle(asset);
    EXPECT_TRUE(deal.isRandomShuffle);
    EXPECT_EQ(deal.deck.size(), 52u);
    EXPECT_TRUE(deal.solution.empty());
    EXPECT_TRUE(log.Contains("Deal list holds no deal: OneCardData; dealing a random shuffle instead"));
}

TEST(SolutionAsset, DamagedPairNamesListLineAndRecord) {
    const std::string good = SolitaireEngine::ConvertDeckToString(cardelia_test::OrderedDeck());
    const std::string list = good + "\r\n0:-1:-1\r\n" + good + "\r\n1:2:3*9:9\r\n";
    SolutionAsset asset(list, "ThreeCardsData");
    ASSERT_EQ(asset.Count(), 2);
    EXPECT_EQ(SolitaireEngine::ParseDealTexts(asset.Get(0)).deck, CalendarParser::DeckParse(good));
    EXPECT_EQ(RaisedText([&] { SolitaireEngine::ParseDealTexts(asset.Get(1)); }),
              "Deal list ThreeCardsData, line 4: Solution text has a malformed step record #2 \"9:9\"");

    // This deal comes from no list file, so dealLine is -1 and the message says "deal text" where
    // a line number would stand.
    DealTexts calendar{.deal = "1:1:0:0", .solution = "", .listName = "calendar 2026-12-23", .dealLine = -1};
    platform::LogCapture log;
    const auto deal = SolitaireEngine::ParseOrShuffle(calendar);
    EXPECT_TRUE(deal.isRandomShuffle);
    EXPECT_EQ(deal.deck.size(), 52u);
    EXPECT_TRUE(log.Contains("Deal list calendar 2026-12-23, deal text: Deal text needs 52 card records, found 1; "
                             "dealing a random shuffle instead"));
}

TEST(SolutionAsset, ShippedListsParseAndWriteBackByteForByte) {
    for (bool isOneCard : {true, false}) {
        SolutionAsset asset(isOneCard);
        // Without a minimum, an empty list would pass the loops below without checking anything.
        ASSERT_GE(asset.Count(), 100) << asset.ListName();
        std::vector<DealTexts> deals;
        for (int k = 0; k < asset.Count(); ++k) deals.push_back(asset.Get(k));
        // Compares the whole file text, so separators, line ends and number forms must match as
        // well as the values.
        EXPECT_EQ(SolutionAsset::Write(deals), platform::Content::LoadText(asset.ListName()));
        for (int k = 0; k < asset.Count(); ++k) {
            const auto deal = SolitaireEngine::ParseDealTexts(asset.Get(k));
            ASSERT_EQ(deal.deck.size(), 52u);
            const Data dealt(deal.deck);
            // Dealing the cards out and collecting them again must give the same sequence, which
            // ties the order in the text to the order in which Data deals.
            ASSERT_EQ(dealt.GetStartingCards(), deal.deck) << asset.ListName() << " deal " << k;
        }
    }
}

} // namespace
