/*
 * Finds out through cpuid whether the processor gathers bits quickly in hardware, and keeps the
 * answer in a flag that GatherBits reads on each call. Other targets and compilers get false and
 * use the plain code.
 */
#include "engine/solver/bit_gather.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#endif

namespace SolitaireEngine::Pyramid {

bool GatherInstructionFast() {
#if defined(__x86_64__) && defined(__GNUC__)
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0 || (ebx & (1u << 8)) == 0) return false; // no BMI2
    unsigned vendor[3] = {};
    // The vendor text is spread over ebx, edx, ecx in that order, hence the swapped last two
    // arguments.
    if (__get_cpuid(0, &eax, &vendor[0], &vendor[2], &vendor[1]) == 0) return false;
    // "AuthenticAMD" and "HygonGenuine" (registers ebx, edx, ecx): their families before 0x19 are slow.
    const bool amd = vendor[0] == 0x68747541u && vendor[1] == 0x69746e65u && vendor[2] == 0x444d4163u;
    const bool hygon = vendor[0] == 0x6f677948u && vendor[1] == 0x6e65476eu && vendor[2] == 0x656e6975u;
    if (!amd && !hygon) return true;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
    unsigned family = (eax >> 8) & 0xfu;
    // The extended field counts only when the base family is 0xf: 0xf + 0xa gives 0x19.
    if (family == 0xfu) family += (eax >> 20) & 0xffu;
    return family >= 0x19u;
#else
    return false;
#endif
}

namespace detail {
std::atomic<bool> gUseGatherInstruction{GatherInstructionFast()};
}

bool UseGatherInstruction(bool use) {
    const bool used = use && GatherInstructionFast();
    // Relaxed order is enough: the flag guards no other data.
    detail::gUseGatherInstruction.store(used, std::memory_order_relaxed);
    return used;
}

} // namespace SolitaireEngine::Pyramid
