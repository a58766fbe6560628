#pragma once

#include <filesystem>
#include <optional>

namespace platform {

// The free fonts the game draws with (Debian's fonts-dejavu-core and fonts-liberation2).
enum class FontFace { Sans, SansBold, Serif, SerifBold, Mono };

// The file of a face; nullopt when none of its candidates is installed.
std::optional<std::filesystem::path> FindFont(FontFace face);

} // namespace platform
