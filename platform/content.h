#pragma once

#include "platform/json.h"

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// Content records shipped with the game, loaded by resource name from the content folder. A name is
// looked up as given and then with ".json" and ".txt" appended ("GameSettings" -> content/GameSettings.json).
// Names are relative to the content folder; a name that climbs out of it ("..") is treated as missing.
class Content {
public:
    static constexpr const char* kMissing = "Asset can't found";

    // Raises GameError(kMissing) when there is no such record.
    static std::string LoadText(const std::string& name);
    // Raises GameError(kMissing) when missing, and GameError("Asset is not valid JSON: NAME") when broken.
    static Json LoadJson(const std::string& name);
    static std::optional<std::filesystem::path> Find(const std::string& name);

    // The folder: --content-dir / $CARDELIA_CONTENT_DIR when set, else the source tree's content/ folder the
    // build was made from, else "content" beside the executable.
    static const std::filesystem::path& Root();
    static void SetRoot(std::filesystem::path root);
};

} // namespace platform
