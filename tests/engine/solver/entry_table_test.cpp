#include "engine/solver/entry_table.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using SolitaireEngine::Pyramid::EntryTable;

// Distinct keys below 2^52 for i below 2^20, spread over the whole key, with a record above the key.
std::uint64_t Key(std::uint64_t i) { return i * 2654435761u; }
std::uint64_t Entry(std::uint64_t i, int keyBits) { return Key(i) | ((i % 31) << keyBits); }

struct Fill {
    int keyBits;
    std::size_t firstCapacity;
    std::uint64_t count; // entries put in, then taken out by Clear
};

// Entries put in past many widenings of the table are all found again with their records, keys never put in
// are not, a second Slot for a key hands back the entry already there, and after Clear (either way of
// emptying: slot by slot when few slots are used, one sweep when many are) none of the old entries is left,
// while the table takes a new set of entries as if it were new.
TEST(EntryTable, EveryEntryIsFoundThroughWideningAndNoneIsLeftAfterClearing) {
    const Fill fills[] = {
        {52, 1024, 90},         // few slots used: Clear empties them one by one
        {52, 1024, 400},        // many slots used, no widening: one sweep
        {57, 16, 5000},         // widened ten times
        {63, 1 << 16, 300'000}, // the solver's first size, widened four times
    };
    for (const Fill& fill : fills) {
        SCOPED_TRACE(fill.count);
        EntryTable table(fill.keyBits, fill.firstCapacity);
        for (int round = 0; round < 2; ++round) {
            // The second round puts in other keys, so nothing of the first one may answer for them.
            const std::uint64_t first = round * fill.count;
            for (std::uint64_t i = first; i < first + fill.count; ++i) {
                bool made = false;
                table.Slot(Key(i), Entry(i, fill.keyBits), made);
                ASSERT_TRUE(made) << i;
            }
            for (std::uint64_t i = first; i < first + fill.count; ++i) {
                const std::uint64_t* found = table.Find(Key(i));
                ASSERT_NE(found, nullptr) << i;
                ASSERT_EQ(*found, Entry(i, fill.keyBits)) << i;
                bool made = true;
                const std::uint64_t& again = table.Slot(Key(i), 0, made);
                ASSERT_FALSE(made) << i;
                ASSERT_EQ(again, Entry(i, fill.keyBits)) << i;
            }
            for (std::uint64_t i = first + fill.count; i < first + fill.count + 100; ++i)
                ASSERT_EQ(table.Find(Key(i)), nullptr) << i;
            table.Clear();
            for (std::uint64_t i = first; i < first + fill.count; ++i) ASSERT_EQ(table.Find(Key(i)), nullptr) << i;
        }
    }
}

// An entry's record can be changed in place through the reference Slot hands back, and the change is what a
// later Find sees, also after the table has widened since.
TEST(EntryTable, ARecordChangedInPlaceOutlastsWidening) {
    EntryTable table(52, 16);
    bool made = false;
    std::uint64_t& slot = table.Slot(Key(7), Entry(7, 52), made);
    slot = Key(7) | (std::uint64_t{29} << 52);
    for (std::uint64_t i = 100; i < 2100; ++i) table.Slot(Key(i), Entry(i, 52), made);
    const std::uint64_t* found = table.Find(Key(7));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(*found >> 52, 29u);
}

} // namespace
