/*
 * A collection of independent helpers for time, screen scale, text, files, images and scene nodes.
 * They share no state and need no order of calls. Searches that find nothing answer with an empty
 * result or null.
 */
#include "framework/util/utilities.h"

#include "framework/util/json.h"
#include "platform/clock.h"
#include "platform/crypto.h"
#include "platform/log.h"
#include "platform/world.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fnmatch.h>

namespace framework {

double Utilities::SystemTimeInMilliseconds() {
    auto since = platform::Clock::NowUtc().time_since_epoch();
    return std::chrono::duration<double, std::milli>(since).count();
}

// The factor is 1 at a width of 1080; a width of 540 gives 0.5. The cast comes first so that the
// division is not done in integers.
float Utilities::XScale() { return static_cast<float>(platform::Screen::width) / 1080.0f; }
float Utilities::YScale() { return static_cast<float>(platform::Screen::height) / 1920.0f; }

void Utilities::PrintList(const std::vector<std::string>& list) {
    std::string line;
    // The separator depends on the line so far, so empty items at the start add no comma.
    for (const auto& item : list) line += (line.empty() ? "" : ", ") + item;
    platform::Log::Info(line);
}

int Utilities::GCD(int a, int b) {
    // Counts down from the smaller number, so the first common divisor met is the greatest: 12 and
    // 18 stop at 6. If either number is below 2 the loop does not run and the answer is 1.
    for (int d = std::min(a, b); d >= 2; --d)
        if (a % d == 0 && b % d == 0) return d;
    return 1;
}

// With addQuoteEscapes, a backslash is put before each quote, so {"a":1} becomes {\"a\":1}.
std::string Utilities::ConvertToJsonString(const Value& data, bool addQuoteEscapes) {
    std::string json = Json::Serialize(data);
    if (!addQuoteEscapes) return json;
    std::string out;
    for (char c : json) {
        if (c == '"') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// Splits purely on line feeds and the delimiter; quotes have no special meaning and a carriage
// return stays in the last field. Rows may differ in length.
std::vector<std::vector<std::string>> Utilities::ParseCSVFile(const std::string& text, char delimiter) {
    std::vector<std::vector<std::string>> rows;
    size_t start = 0;
    // The <= lets an empty last line through: "a,b" with a line feed after it gives a second row
    // holding one empty field, and empty text gives one such row.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::vector<std::string> fields;
        size_t from = 0;
        while (true) {
            size_t at = line.find(delimiter, from);
            fields.push_back(line.substr(from, at == std::string::npos ? std::string::npos : at - from));
            if (at == std::string::npos) break;
            from = at + 1;
        }
        rows.push_back(std::move(fields));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return rows;
}

std::optional<std::filesystem::path> Utilities::FindFile(const std::string& name,
                                                         const std::filesystem::path& directory) {
    std::error_code error;
    std::vector<std::filesystem::path> files, folders;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        if (entry.is_directory(error)) folders.push_back(entry.path());
        else if (entry.is_regular_file(error)) files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes the same match win each time. Files here are
    // tried before any subfolder.
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const auto& file : files)
        if (file.stem() == name) return file;
    for (const auto& folder : folders)
        if (auto found = FindFile(name, folder)) return found;
    return std::nullopt;
}

// The pattern is matched against the file name alone, not the path, so "*.png" finds files at any
// depth.
std::vector<std::filesystem::path> Utilities::GetFilesRecursively(const std::filesystem::path& path,
                                                                  const std::string& pattern) {
    std::vector<std::filesystem::path> out;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(path, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file(error) && ::fnmatch(pattern.c_str(), it->path().filename().c_str(), 0) == 0)
            out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

std::string Utilities::CalculateMD5Hash(const std::string& text) { return platform::Md5Hex(text); }

platform::Vec2 Utilities::Rotate(platform::Vec2 v, float degrees) {
    return platform::Affine::RotateDegrees(degrees).ApplyVector(v);
}

platform::Image Utilities::CreateTexture(int width, int height, platform::Color colour) {
    // Negative sizes count as 0 and give an image with no pixels to fill.
    platform::Image image(std::max(0, width), std::max(0, height));
    // Channels are rounded, not cut off: 0.5 * 255 = 127.5 is stored as 128.
    const uint8_t rgba[4] = {static_cast<uint8_t>(std::lround(platform::Clamp01(colour.r) * 255)),
                             static_cast<uint8_t>(std::lround(platform::Clamp01(colour.g) * 255)),
                             static_cast<uint8_t>(std::lround(platform::Clamp01(colour.b) * 255)),
                             static_cast<uint8_t>(std::lround(platform::Clamp01(colour.a) * 255))};
    for (size_t i = 0; i < image.rgba.size(); i += 4) std::copy_n(rgba, 4, &image.rgba[i]);
    return image;
}

void Utilities::DestroyAllChildren(platform::Node& node) {
    // Walks a copy of the list, last child first, so that a change to the node's own list cannot
    // disturb the loop.
    auto children = node.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) platform::Destroy(*it);
}

// The search starts at the node itself, so its own canvas wins over those of its ancestors.
platform::Canvas* Utilities::GetCanvas(platform::Node& node) {
    for (platform::Node* n = &node; n; n = n->parent())
        if (n->canvas()) return n->canvas();
    return nullptr;
}

// Expresses the world position of one node in the local space of the other by undoing the latter's
// world matrix.
platform::Vec2 Utilities::SwitchToRectTransform(const platform::Node& from, const platform::Node& to) {
    return to.WorldMatrix().Inverse().Apply(from.WorldPosition());
}

// Changes only this node's own image and text; its children keep their alpha.
void Utilities::SetAlpha(platform::Node& node, float alpha) {
    if (auto* image = node.image()) image->color.a = alpha;
    if (auto* text = node.text()) text->color.a = alpha;
}

} // namespace framework
