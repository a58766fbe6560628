#pragma once

// Plain records (settings, content) are read and written with nlohmann::json. The ordered flavour keeps
// members in the order they were written, so records come out in their declared member order.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

using Json = nlohmann::ordered_json;

// Parses text; nullopt (and no exception) when it is not valid JSON.
std::optional<Json> ParseJson(std::string_view text);
// Compact text: no spaces, members in order.
std::string WriteJson(const Json& value);

} // namespace platform
