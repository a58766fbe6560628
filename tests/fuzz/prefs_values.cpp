// The number and date texts of the framework's preferences file store.
#include "storage/player_prefs.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Offers the same bytes to the number and the date parser; a value either one accepts must come
// back equal after being written as text and parsed again, or the process traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto number = Quorvel::Decimal::Parse(text)) {
        auto again = Quorvel::Decimal::Parse(number->ToString());
        if (!again || !(*again == *number)) __builtin_trap();
        (void)number->ToDouble();
    }
    if (auto date = Quorvel::DateTime::ParseText(text)) {
        auto again = Quorvel::DateTime::ParseText(date->ToText());
        // Ticks are compared, so a text form that rounded the time would trap here.
        if (!again || again->ticks != date->ticks) __builtin_trap();
        (void)Quorvel::DateTime::FromBinary(date->ToBinary());
    }
    (void)Quorvel::PlayerPrefs::DateFromString(text);
    return 0;
}
