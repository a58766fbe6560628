/*
 * Seeds and runs the pseudo-random generator behind the random helpers. Default-constructed
 * helpers take their seed from one process-wide source under a mutex, while helpers given a seed
 * bypass it. The seed is expanded into four state words, and bounded draws reduce the raw 64-bit
 * output without bias.
 */
#include "engine/utils.h"

#include "platform/error.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>

namespace SolitaireEngine::Utility {
namespace {

// Advances x by a fixed step and returns a scrambled copy, so repeated calls on the same variable
// give a sequence.
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// k must stay within 1 to 63, since a shift by 64 is undefined; the callers pass 7 and 45.
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

struct SeedSource {
    std::mutex mutex;
    std::optional<std::uint64_t> global;
    std::uint64_t made = 0; // helpers seeded since the global seed was set (or since start)
};

SeedSource& Source() {
    static SeedSource source;
    return source;
}

std::uint64_t NextSeed() {
    SeedSource& source = Source();
    std::lock_guard lock(source.mutex);
    const std::uint64_t index = source.made++;
    std::uint64_t mix;
    if (source.global) {
        // Index 0 leaves the global seed unchanged; later helpers get different inputs, so
        // creation order decides which generator each receives.
        mix = *source.global ^ (index * 0xD1B54A32D192ED03ull);
    } else {
        // Two helpers made in the same clock tick still differ by their index.
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count() ^
                           std::chrono::system_clock::now().time_since_epoch().count();
        mix = static_cast<std::uint64_t>(ticks) ^ (index * 0xD1B54A32D192ED03ull);
    }
    return SplitMix(mix);
}

} // namespace

Random::Random(std::uint64_t seed) {
    // SplitMix changes the local seed each time, so the words differ and cannot all be zero, a
    // state the generator would never leave.
    for (auto& word : state_) word = SplitMix(seed);
}

std::uint64_t Random::NextBits() {
    const std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
}

int Random::Next(int minValue, int maxValue) {
    if (maxValue <= minValue) return minValue;
    // Widened before subtracting, because a span such as INT_MIN to INT_MAX overflows int.
    const std::uint64_t range = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxValue) - minValue);
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % range;
    // For range 100, UINT64_MAX % 100 is 15, so the top 15 values and the limit itself are
    // redrawn.
    std::uint64_t bits;
    do bits = NextBits();
    while (bits >= limit);
    return static_cast<int>(minValue + static_cast<std::int64_t>(bits % range));
}

Utils::Utils() : random(NextSeed()) {}
Utils::Utils(std::uint64_t seed) : random(seed) {}

void Utils::SetGlobalSeed(std::uint64_t seed) {
    SeedSource& source = Source();
    std::lock_guard lock(source.mutex);
    source.global = seed;
    source.made = 0;
}

void Utils::ClearGlobalSeed() {
    SeedSource& source = Source();
    std::lock_guard lock(source.mutex);
    source.global.reset();
}

void Utils::RaiseEmptyList() { platform::Raise(kRandomElementOfEmptyList); }

} // namespace SolitaireEngine::Utility
