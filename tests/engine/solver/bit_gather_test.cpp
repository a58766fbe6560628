#include "engine/solver/bit_gather.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace SolitaireEngine::Pyramid;

// Bit by bit, as the definition reads.
std::uint64_t Reference(std::uint64_t value, std::uint64_t mask) {
    std::uint64_t out = 0;
    int next = 0;
    for (int bit = 0; bit < 64; ++bit) {
        if (((mask >> bit) & 1u) == 0) continue;
        out |= ((value >> bit) & 1u) << next++;
    }
    return out;
}

struct Case {
    std::uint64_t value;
    std::uint64_t mask;
    std::uint64_t gathered;
};

// A table of cases worked out by hand, then random ones against the bit-by-bit definition; the instruction
// where this processor has a fast one, and always the plain code and GatherBits as the solver calls it.
TEST(GatherBits, PacksTheBitsUnderTheMaskIntoTheLowBitsInOrder) {
    const Case cases[] = {
        {0, 0, 0},
        {~std::uint64_t{0}, 0, 0},
        {0xf0f0, 0xff00, 0xf0},
        {0b101101, 0b111000, 0b101},
        {0b101101, 0b100101, 0b111},
        {std::uint64_t{1} << 63, std::uint64_t{1} << 63, 1},
        {~std::uint64_t{0}, 0x8000'0000'0000'0001, 0b11},
        {0x5555'5555'5555'5555, ~std::uint64_t{0}, 0x5555'5555'5555'5555},
        {0x0123'4567'89ab'cdef, 0xffff'0000'0000'0000, 0x0123},
    };
    const bool instruction = GatherInstructionFast();
    for (const Case& c : cases) {
        EXPECT_EQ(GatherBitsPlain(c.value, c.mask), c.gathered) << c.value << " " << c.mask;
        EXPECT_EQ(GatherBits(c.value, c.mask), c.gathered) << c.value << " " << c.mask;
        if (instruction) {
            EXPECT_EQ(GatherBitsInstruction(c.value, c.mask), c.gathered) << c.value << " " << c.mask;
        }
    }
    std::mt19937_64 random(77);
    for (int round = 0; round < 20'000; ++round) {
        const std::uint64_t value = random();
        // Sparse masks as well as dense ones, like a rank class's few cards among 52.
        const std::uint64_t mask = round % 2 ? random() : random() & random() & random();
        const std::uint64_t expected = Reference(value, mask);
        ASSERT_EQ(GatherBitsPlain(value, mask), expected) << value << " " << mask;
        if (instruction) {
            ASSERT_EQ(GatherBitsInstruction(value, mask), expected) << value << " " << mask;
        }
    }
}

// The instruction is used where it is fast, and can be switched off and on again (the solver's tests run
// both ways); GatherBits follows the switch.
TEST(GatherBits, TheInstructionIsUsedWhereFastUnlessSwitchedOff) {
    EXPECT_EQ(UsingGatherInstruction(), GatherInstructionFast());
    EXPECT_FALSE(UseGatherInstruction(false));
    EXPECT_FALSE(UsingGatherInstruction());
    EXPECT_EQ(GatherBits(0b101101, 0b100101), 0b111u);
    EXPECT_EQ(UseGatherInstruction(true), GatherInstructionFast());
    EXPECT_EQ(UsingGatherInstruction(), GatherInstructionFast());
    EXPECT_EQ(GatherBits(0b101101, 0b100101), 0b111u);
}

} // namespace
