// The framework's own JSON reader over value maps: it never throws, and what it reads it writes back to text
// that reads as the same text again.
#include "framework/util/json.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto value = framework::Json::Deserialize(text);
    std::string written = framework::Json::Serialize(value);
    std::string again = framework::Json::Serialize(framework::Json::Deserialize(written));
    if (again != written) __builtin_trap();
    return 0;
}
