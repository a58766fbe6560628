// The JSON reader every content file and prefs.json go through: text that reads writes back to text that
// reads as the same value.
#include "platform/json.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto value = platform::ParseJson(text);
    if (!value) return 0;
    std::string written = platform::WriteJson(*value);
    auto again = platform::ParseJson(written);
    if (!again || *again != *value) __builtin_trap();
    return 0;
}
