#pragma once

#include <atomic>
#include <cstdint>

// Gathering scattered bits into a row: the bits of a value that lie at the set bits of a mask, packed into
// the low bits in the mask's order. x86 processors with BMI2 do it in one instruction (pext); the build
// targets plain x86-64, so the instruction is used only where the processor is found to have a fast one at
// run time, and plain code everywhere else.
namespace SolitaireEngine::Pyramid {

constexpr std::uint64_t GatherBitsPlain(std::uint64_t value, std::uint64_t mask) {
    std::uint64_t out = 0;
    for (std::uint64_t bit = 1; mask != 0; mask &= mask - 1, bit <<= 1)
        if ((value & mask & (0 - mask)) != 0) out |= bit;
    return out;
}

// The instruction itself; only to be run where GatherInstructionFast() holds.
inline std::uint64_t GatherBitsInstruction(std::uint64_t value, std::uint64_t mask) {
#if defined(__x86_64__) && defined(__GNUC__)
    std::uint64_t out;
    asm("pextq %2, %1, %0" : "=r"(out) : "r"(value), "rm"(mask));
    return out;
#else
    return GatherBitsPlain(value, mask);
#endif
}

// Whether this processor has BMI2 with a fast pext (the AMD processors before Zen 3 run it as slow
// microcode, one step per bit).
bool GatherInstructionFast();

namespace detail {
extern std::atomic<bool> gUseGatherInstruction;
}

// Whether GatherBits runs the instruction: where it is fast, unless switched off.
inline bool UsingGatherInstruction() { return detail::gUseGatherInstruction.load(std::memory_order_relaxed); }

// false: plain code from now on; true: the instruction again, where it is fast. For tests, which compare the
// two; returns whether the instruction is used now.
bool UseGatherInstruction(bool use);

inline std::uint64_t GatherBits(std::uint64_t value, std::uint64_t mask) {
    return UsingGatherInstruction() ? GatherBitsInstruction(value, mask) : GatherBitsPlain(value, mask);
}

} // namespace SolitaireEngine::Pyramid
