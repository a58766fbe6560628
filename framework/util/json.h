#pragma once

#include "framework/services/value.h"

#include <string>
#include <string_view>

namespace framework {

// The framework's own JSON reader and writer over value maps and lists. Reading never throws: malformed
// text gives none. Objects keep their member order; numbers without "." are 64-bit integers, with "."
// doubles.
class Json {
public:
    enum class TOKEN {
        NONE = 0,
        CURLY_OPEN = 1,
        CURLY_CLOSE = 2,
        SQUARED_OPEN = 3,
        SQUARED_CLOSE = 4,
        COLON = 5,
        COMMA = 6,
        STRING = 7,
        NUMBER = 8,
        TRUE = 9,
        FALSE = 10,
        NULL_ = 11, // NULL is a macro
    };
    static constexpr std::string_view WORD_BREAK = "{}[],:\"";
    // Arrays and objects nested deeper than this are not read (the reader recurses once per level); the
    // text reads as none and kTooDeep is logged.
    static constexpr size_t kMaxDepth = 256;
    static constexpr const char* kTooDeep = "JSON nested deeper than 256 levels; not read";

    static Value Deserialize(std::string_view json);
    // Compact text, no spaces. Texts are written as ASCII: characters outside 32..126 become \uXXXX
    // (or \b \f \n \r \t). Floats and doubles in the shortest form that reads back the same; values that
    // are not finite become null, which is all JSON can say of them.
    static std::string Serialize(const Value& value);
};

} // namespace framework
