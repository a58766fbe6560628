#pragma once

// Plain records (settings, content) are read and written with nlohmann::json. The ordered flavour keeps
// members in the order they were written, so records come out in their declared member order.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

using Json = nlohmann::ordered_json;

// Deeper nesting of arrays and objects than this is refused (the error kJsonTooDeep): the reader and the
// copies made of its result recurse once per level.
inline constexpr size_t kMaxJsonDepth = 256;
inline constexpr const char* kJsonTooDeep = "nested deeper than 256 levels";

// Parses text; nullopt (and no exception) when it is not valid JSON or nests deeper than kMaxJsonDepth, with
// the reason in `error` when given.
std::optional<Json> ParseJson(std::string_view text, std::string* error = nullptr);
// Compact text: no spaces, members in order.
std::string WriteJson(const Json& value);

} // namespace platform
