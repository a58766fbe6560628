#include "platform/json.h"

namespace platform {

std::optional<Json> ParseJson(std::string_view text) {
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::string WriteJson(const Json& value) { return value.dump(); }

} // namespace platform
