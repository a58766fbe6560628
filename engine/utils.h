#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace SolitaireEngine::Utility {

// A small pseudo-random generator (xoshiro256**) with the one draw the game needs. The same seed gives the
// same numbers on every machine.
class Random {
public:
    explicit Random(std::uint64_t seed);
    // Uniform in [minValue, maxValue); minValue when the range is empty.
    int Next(int minValue, int maxValue);
    std::uint64_t NextBits();

private:
    std::uint64_t state_[4]{};
};

// The random helper every engine object carries: its own generator, seeded from the clock, or, once a global
// seed is set (the --seed option), from that seed and the number of helpers made before it, so a whole run
// replays exactly.
class Utils {
public:
    Utils();
    explicit Utils(std::uint64_t seed);

    // Makes every Utils created from now on derive its seed from `seed` (the n-th one made after this call
    // always gets the same generator). Call it once at start-up, before the first deal.
    static void SetGlobalSeed(std::uint64_t seed);
    // Back to clock seeding (tests).
    static void ClearGlobalSeed();

    Random random;
    int uniqueID = 0;

    // Shuffles in place by sorting with a comparison that is a fair coin each time it is asked. The sort is
    // a merge sort, which stays within the list and ends in a permutation whatever the comparison answers.
    template <typename T> std::vector<T>& ShuffleList(std::vector<T>& list);
    // The element at a uniformly drawn index; the list must not be empty.
    template <typename T> const T& RandomElement(const std::vector<T>& list);
    template <typename T> std::vector<T>& AddTo(const std::vector<T>& from, std::vector<T>& to);
    int GenerateUniqueID() { return ++uniqueID; }

private:
    // Answers "less" (true) or "greater" (false) for the coin-flip comparison.
    bool CoinSaysLess() { return random.Next(0, 100) < 50; }
    template <typename T>
    void MergeSort(std::vector<T>& list, std::vector<T>& scratch, std::size_t begin, std::size_t end);
    [[noreturn]] static void RaiseEmptyList();
};

// --- template implementations ---

template <typename T> std::vector<T>& Utils::ShuffleList(std::vector<T>& list) {
    std::vector<T> scratch(list.begin(), list.end());
    MergeSort(list, scratch, 0, list.size());
    return list;
}

template <typename T>
void Utils::MergeSort(std::vector<T>& list, std::vector<T>& scratch, std::size_t begin, std::size_t end) {
    if (end - begin < 2) return;
    const std::size_t middle = begin + (end - begin) / 2;
    MergeSort(list, scratch, begin, middle);
    MergeSort(list, scratch, middle, end);
    std::size_t left = begin, right = middle, out = begin;
    while (left < middle && right < end) {
        // The comparison is asked about (right, left): "less" takes the right element first.
        if (CoinSaysLess()) scratch[out++] = list[right++];
        else scratch[out++] = list[left++];
    }
    while (left < middle) scratch[out++] = list[left++];
    while (right < end) scratch[out++] = list[right++];
    for (std::size_t i = begin; i < end; ++i) list[i] = scratch[i];
}

template <typename T> const T& Utils::RandomElement(const std::vector<T>& list) {
    if (list.empty()) RaiseEmptyList();
    return list[static_cast<std::size_t>(random.Next(0, static_cast<int>(list.size())))];
}

template <typename T> std::vector<T>& Utils::AddTo(const std::vector<T>& from, std::vector<T>& to) {
    to.insert(to.end(), from.begin(), from.end());
    return to;
}

inline constexpr const char* kRandomElementOfEmptyList = "Can't take a random element of an empty list";

} // namespace SolitaireEngine::Utility
