/*
 * Checks that position text and Layout agree in both directions. One test parses a fixed example
 * and inspects its fields, one writes 200 generated layouts with PositionText and reads them back
 * through ParsePositionText, and one feeds in broken texts and compares the complete error
 * message. SameLayout decides equality for the round trip.
 */
#include "engine/solver/position_text.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/solver/deal_maker.h"
#include "platform/error.h"

namespace {

using namespace SolitaireEngine::Pyramid;

// Dashes(3) gives "-,-,-": the comma goes before each entry except the first, so the result can
// follow "1," directly.
std::string Dashes(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += i ? ",-" : "-";
    return text;
}

bool SameLayout(const Layout& a, const Layout& b) {
    if (a.emptySlots != b.emptySlots || a.recyclesLeft != b.recyclesLeft) return false;
    for (int s = 0; s < kSlotCount; ++s) {
        // A generated layout keeps the old card in a slot it marks empty, while the text has only
        // a dash there. Comparing those cards would fail a correct round trip.
        if ((a.emptySlots >> s) & 1u) continue;
        if (a.pyramid[s].id != b.pyramid[s].id || a.pyramid[s].rank != b.pyramid[s].rank ||
            a.pyramid[s].suit != b.pyramid[s].suit)
            return false;
    }
    const auto ids = [](const std::vector<LaidCard>& cards) {
        std::vector<int> out;
        for (const LaidCard& c : cards) out.push_back(c.id);
        return out;
    };
    return ids(a.stock) == ids(b.stock) && ids(a.waste) == ids(b.waste);
}

TEST(PositionText, ReadsTheDocumentedExample) {
    const Layout layout = ParsePositionText("position pyramid=1," + Dashes(27) + " stock=25,40 waste=12 recycles=0");
    // Bits 1 to 27 are set and bit 0 is clear, so only the apex holds a card.
    EXPECT_EQ(layout.emptySlots, ((1u << kSlotCount) - 1) & ~1u);
    EXPECT_EQ(layout.pyramid[0].rank, 1);
    EXPECT_EQ(layout.pyramid[0].suit, 0);
    // ASSERT rather than EXPECT, because the lines below index into the list and must not run if
    // it is too short.
    ASSERT_EQ(layout.stock.size(), 2u);
    EXPECT_EQ(layout.stock[0].rank, 12); // 25 = suit 1, rank 12: drawn first
    EXPECT_EQ(layout.stock[0].suit, 1);
    EXPECT_EQ(layout.stock[1].rank, 1);
    ASSERT_EQ(layout.waste.size(), 1u);
    EXPECT_EQ(layout.waste[0].rank, 12);
    EXPECT_EQ(layout.recyclesLeft, 0);
}

// Positions a game can reach: a shuffled deck, the pyramid emptied from the base up at random, part of the
// deck removed and the rest split into stock and waste. Written and read back, every one is the same.
TEST(PositionText, EveryReachableShapeSurvivesWritingAndReading) {
    // Fixed seeds here and for the decks make a failing round come out the same on the next run.
    std::mt19937 random(77);
    for (int round = 0; round < 200; ++round) {
        const std::vector<LaidCard> deck = ShuffledDeck(static_cast<std::uint64_t>(round));
        Layout layout;
        // All 28 slots get a card first; emptying one later only sets its bit.
        for (int s = 0; s < kSlotCount; ++s) layout.pyramid[s] = deck[s];
        // Empty slots bottom up, each only when the two below it are empty.
        for (int s = kSlotCount - 1; s >= 0; --s) {
            // Counting down settles the covering slots before the slot they cover. Once they are
            // empty, a slot is emptied about two times in three.
            const std::uint32_t cover = SlotCoverMask(s);
            if ((layout.emptySlots & cover) == cover && random() % 3 != 0) layout.emptySlots |= 1u << s;
        }
        // The 24 cards outside the pyramid go one of three ways: 0 removes the card, 1 sends it to
        // the stock, 2 to the waste.
        for (int d = kSlotCount; d < 52; ++d) {
            const int where = static_cast<int>(random() % 3);
            if (where == 1) layout.stock.push_back(deck[d]);
            if (where == 2) layout.waste.push_back(deck[d]);
        }
        layout.recyclesLeft = static_cast<int>(random() % 4);
        const std::string text = PositionText(layout);
        EXPECT_TRUE(SameLayout(ParsePositionText(text), layout)) << text;
    }
}

TEST(PositionText, RefusesMalformedAndImpossiblePositionsWithTheReason) {
    // Uses up cards 1 to 28, so the cases must take stock and waste cards from 29 upwards unless
    // they mean to repeat one.
    const std::string full = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28";
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"position pyramid=" + full + " stock= waste=",
         "Position text needs pyramid=, stock=, waste= and recycles= fields, found 3 fields"},
        {"position pyramid=" + full + " waste= stock= recycles=0",
         "Position text needs pyramid=, stock=, waste= and recycles= fields, found \"waste=\""},
        {"position pyramid=1,2,3 stock= waste= recycles=0", "Position text needs 28 pyramid slots, found 3"},
        {"position pyramid=" + full + " stock=53 waste= recycles=0", "Position text names no card of the deck: \"53\""},
        {"position pyramid=" + full + " stock=x waste= recycles=0", "Position text names no card of the deck: \"x\""},
        {"position pyramid=" + full + " stock=30,, waste= recycles=0", "Position text names no card of the deck: \"\""},
        {"position pyramid=" + full + " stock=29 waste=29 recycles=0", "Position text repeats card 29"},
        {"position pyramid=" + full + " stock= waste= recycles=-1", "Position text has a bad recycle count: \"-1\""},
        {"position pyramid=" + full + " stock= waste= recycles=", "Position text has a bad recycle count: \"\""},
        // The apex emptied while the row below still holds cards.
        {"position pyramid=-" + full.substr(full.find(',')) + " stock= waste= recycles=0",
         "Position text has a card lying on emptied slot 0"},
    };
    for (const auto& c : cases) {
        try {
            ParsePositionText(c.text);
            // Records a failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const platform::GameError& error) {
            EXPECT_EQ(std::string(error.what()), c.error) << c.text;
        }
    }
}

} // namespace
