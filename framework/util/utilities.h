#pragma once

#include "framework/services/value.h"
#include "platform/image.h"
#include "platform/math.h"
#include "platform/scene.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace framework {

// Small static helpers of the framework.
class Utilities {
public:
    // Milliseconds since 1970-01-01 00:00 UTC.
    static double SystemTimeInMilliseconds();
    // Screen width / 1080 and height / 1920.
    static float XScale();
    static float YScale();

    template <typename T, typename F> static auto Map(const std::vector<T>& list, F func) {
        std::vector<decltype(func(list.front()))> out;
        out.reserve(list.size());
        for (const T& item : list) out.push_back(func(item));
        return out;
    }
    template <typename T, typename F> static std::vector<T> Filter(const std::vector<T>& list, F keep) {
        std::vector<T> out;
        for (const T& item : list)
            if (keep(item)) out.push_back(item);
        return out;
    }
    template <typename T> static void SwapValue(T& a, T& b) {
        T t = std::move(a);
        a = std::move(b);
        b = std::move(t);
    }
    template <typename T> static bool CompareLists(const std::vector<T>& a, const std::vector<T>& b) { return a == b; }
    // Logs the items, one line, joined by ", ".
    static void PrintList(const std::vector<std::string>& list);

    static float EaseIn(float t) { return t * t * t; }
    static float EaseOut(float t) { return 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t); }
    static char CharToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
    // The largest d from min(a, b) down to 2 that divides both, else 1.
    static int GCD(int a, int b);

    // JSON text of a value; with addQuoteEscapes every double quote gets a backslash in front.
    static std::string ConvertToJsonString(const Value& data, bool addQuoteEscapes);
    // Lines at line feeds, fields at the delimiter; no quoting rules.
    static std::vector<std::vector<std::string>> ParseCSVFile(const std::string& text, char delimiter);

    // The first file, depth-first, whose name without extension is `name`.
    static std::optional<std::filesystem::path> FindFile(const std::string& name,
                                                         const std::filesystem::path& directory);
    // Every file below the folder whose name matches the pattern ("*" and "?" wildcards), sorted.
    static std::vector<std::filesystem::path> GetFilesRecursively(const std::filesystem::path& path,
                                                                  const std::string& pattern);

    // MD5 of the text's bytes, lower-case hexadecimal.
    static std::string CalculateMD5Hash(const std::string& text);

    // A vector turned counter-clockwise by the angle.
    static platform::Vec2 Rotate(platform::Vec2 v, float degrees);
    // An image of one colour.
    static platform::Image CreateTexture(int width, int height, platform::Color colour);

    // Removes every child of the node, last first.
    static void DestroyAllChildren(platform::Node& node);
    // Nearest canvas at or above the node, or null.
    static platform::Canvas* GetCanvas(platform::Node& node);
    // The position of `from`'s pivot in `to`'s own space.
    static platform::Vec2 SwitchToRectTransform(const platform::Node& from, const platform::Node& to);
    // Replaces the opacity of the node's picture and text.
    static void SetAlpha(platform::Node& node, float alpha);
};

} // namespace framework
