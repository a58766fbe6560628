// One line of a game script split into its words (JSON string literals for words with spaces).
#include "platform/script.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size);
    try {
        platform::SplitScriptLine(line);
    } catch (const platform::ScriptError&) {
    }
    return 0;
}
