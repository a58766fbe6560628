/*
 * Maps a font face to a file by trying two fixed paths in order of preference, DejaVu before
 * Liberation, and returning the first that exists.
 */
#include "platform/fonts.h"

#include <vector>

namespace platform {

std::optional<std::filesystem::path> FindFont(FontFace face) {
    const char* dejavu = "/usr/share/fonts/truetype/dejavu/";
    const char* liberation = "/usr/share/fonts/truetype/liberation2/";
    std::vector<std::filesystem::path> candidates;
    // With no default case, a face added to the enum but not here leaves the list empty and ends
    // in nullopt.
    switch (face) {
    case FontFace::Sans:
        candidates = {std::filesystem::path(dejavu) / "DejaVuSans.ttf",
                      std::filesystem::path(liberation) / "LiberationSans-Regular.ttf"};
        break;
    case FontFace::SansBold:
        candidates = {std::filesystem::path(dejavu) / "DejaVuSans-Bold.ttf",
                      std::filesystem::path(liberation) / "LiberationSans-Bold.ttf"};
        break;
    case FontFace::Serif:
        candidates = {std::filesystem::path(dejavu) / "DejaVuSerif.ttf",
                      std::filesystem::path(liberation) / "LiberationSerif-Regular.ttf"};
        break;
    case FontFace::SerifBold:
        candidates = {std::filesystem::path(dejavu) / "DejaVuSerif-Bold.ttf",
                      std::filesystem::path(liberation) / "LiberationSerif-Bold.ttf"};
        break;
    case FontFace::Mono:
        candidates = {std::filesystem::path(dejavu) / "DejaVuSansMono.ttf",
                      std::filesystem::path(liberation) / "LiberationMono-Regular.ttf"};
        break;
    }
    // Only existence is checked, not whether the file loads as a font. With just Liberation
    // installed, Mono passes over DejaVuSansMono.ttf and gives LiberationMono-Regular.ttf.
    for (const auto& path : candidates)
        if (std::filesystem::is_regular_file(path)) return path;
    return std::nullopt;
}

} // namespace platform
