/*
 * Finds content records by name under one root folder and loads them as text or JSON. LoadJson
 * goes through LoadText, which goes through Find, so the name rules and suffixes are the same for
 * each. Find reports a missing record as nullopt; the two loaders turn it into a raised error.
 */
#include "platform/content.h"

#include "platform/error.h"
#include "platform/files.h"

#include <cstdlib>

#ifndef CARDELIA_CONTENT_DIR
#define CARDELIA_CONTENT_DIR "content"
#endif

namespace platform {
namespace {

std::filesystem::path DefaultRoot() {
    // An environment value is taken without checking that the folder exists; an empty one counts
    // as not set.
    if (const char* env = std::getenv("CARDELIA_CONTENT_DIR"); env && *env) return env;
    std::filesystem::path built = CARDELIA_CONTENT_DIR;
    if (std::filesystem::is_directory(built)) return built;
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        auto beside = exe.parent_path() / "content";
        if (std::filesystem::is_directory(beside)) return beside;
    }
    return "content";
}

std::filesystem::path& RootPath() {
    // The default is worked out once, on first use, so later changes to the environment have no
    // effect.
    static std::filesystem::path root = DefaultRoot();
    return root;
}

} // namespace

const std::filesystem::path& Content::Root() { return RootPath(); }
void Content::SetRoot(std::filesystem::path root) { RootPath() = std::move(root); }

std::optional<std::filesystem::path> Content::Find(const std::string& name) {
    if (name.empty()) return std::nullopt;
    std::filesystem::path relative(name);
    if (relative.is_absolute()) return std::nullopt;
    // Compared part by part, so "a/../b" is refused while a file called "a..b" is allowed.
    for (const auto& part : relative)
        if (part == "..") return std::nullopt;
    // The exact name wins: with both "x" and "x.json" present, "x" loads the first.
    for (const char* suffix : {"", ".json", ".txt"}) {
        std::filesystem::path candidate = RootPath() / (name + suffix);
        if (std::filesystem::is_regular_file(candidate)) return candidate;
    }
    return std::nullopt;
}

std::string Content::LoadText(const std::string& name) {
    auto path = Find(name);
    if (!path) Raise(kMissing);
    auto text = ReadFile(*path);
    if (!text) Raise(kMissing);
    return *text;
}

Json Content::LoadJson(const std::string& name) {
    std::string error;
    auto value = ParseJson(LoadText(name), &error);
    // Only the too-deep error is added to the message; other parse errors give the name alone.
    if (!value && error == kJsonTooDeep) Raise("Asset is not valid JSON: " + name + " (" + error + ")");
    if (!value) Raise("Asset is not valid JSON: " + name);
    return *value;
}

} // namespace platform
