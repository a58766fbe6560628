/*
 * Turns a JSON record of picture names, colours, flags and boxes into an ImageSettings value, and
 * keeps one shared copy of it. Reading is tolerant: a missing or wrongly typed value gives a
 * default, a null picture or a skipped entry. Parse hands each object under "cardFaceGroups" to
 * ParseGroup, and both turn names into sprites through FindArt. Instance fills the shared copy
 * when there is none, Set replaces it and Reset drops it, all under one mutex. The lock ends with
 * the call, so a reference from Instance is valid only until the next Set or Reset.
 */
#include "board/art/image_settings.h"

#include "board/art/art_library.h"
#include "platform/content.h"
#include "platform/log.h"

#include <memory>
#include <mutex>

namespace board::art {

using platform::Color;
using platform::Json;
using platform::SpritePtr;
using platform::Vec2;

namespace {

// Takes no lock itself: hold SharedMutex() for as long as the returned pointer is being read or
// changed. Null means nothing is loaded yet.
std::unique_ptr<ImageSettings>& Shared() {
    static std::unique_ptr<ImageSettings> settings;
    return settings;
}

std::mutex& SharedMutex() {
    static std::mutex mutex;
    return mutex;
}

// A non-string or an empty string quietly gives null, so a record can leave a slot blank; only a
// name FindArt can't resolve is logged.
SpritePtr Picture(const Json& value) {
    if (!value.is_string()) return nullptr;
    auto name = value.get<std::string>();
    if (name.empty()) return nullptr;
    auto sprite = FindArt(name);
    if (!sprite) platform::Log::Error("Unknown picture " + name);
    return sprite;
}

// Adds one element per entry, null where there is no picture, because the position carries meaning
// (suitLarge is indexed by suit). Dropping the nulls would shift the pictures after them.
std::vector<SpritePtr> Pictures(const Json& json, const char* key) {
    std::vector<SpritePtr> out;
    if (auto it = json.find(key); it != json.end() && it->is_array())
        for (const auto& v : *it) out.push_back(Picture(v));
    return out;
}

// Unlike Pictures, this leaves out an entry that isn't exactly two numbers: [[1,2],[3],[5,6]]
// gives two pairs, with 5,6 at index 1.
std::vector<Vec2> Pairs(const Json& json, const char* key) {
    std::vector<Vec2> out;
    if (auto it = json.find(key); it != json.end() && it->is_array())
        for (const auto& v : *it)
            if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number())
                out.push_back({v[0].get<float>(), v[1].get<float>()});
    return out;
}

// The fallback covers a missing key, a non-string and text that ParseColor rejects.
Color ColorOr(const Json& json, const char* key, Color fallback) {
    if (auto it = json.find(key); it != json.end() && it->is_string())
        if (auto c = ParseColor(it->get<std::string>())) return *c;
    return fallback;
}

std::vector<Color> Colors(const Json& json, const char* key) {
    std::vector<Color> out;
    if (auto it = json.find(key); it != json.end() && it->is_array())
        for (const auto& v : *it)
            if (v.is_string())
                if (auto c = ParseColor(v.get<std::string>())) out.push_back(*c);
    return out;
}

// All or nothing: one element that isn't a number rejects the whole box, so file values are never
// mixed with fallback ones.
platform::raster::Box BoxOr(const Json& json, const char* key, platform::raster::Box fallback) {
    if (auto it = json.find(key); it != json.end() && it->is_array() && it->size() == 4) {
        for (const auto& v : *it)
            if (!v.is_number()) return fallback;
        return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), (*it)[3].get<float>()};
    }
    return fallback;
}

// Checks the JSON type before get, which would throw on a mismatch. Only bool and std::string have
// a branch; another T would compile but always return the fallback. String callers name T
// explicitly, since a literal would deduce const char*.
template <typename T> T ValueOr(const Json& json, const char* key, T fallback) {
    if (auto it = json.find(key); it != json.end()) {
        if constexpr (std::is_same_v<T, bool>) {
            if (it->is_boolean()) return it->get<bool>();
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (it->is_string()) return it->get<std::string>();
        }
    }
    return fallback;
}

CardFaceGroup ParseGroup(const Json& g) {
    CardFaceGroup group;
    group.nameGroup = ValueOr<std::string>(g, "nameGroup", "");
    group.numbers = Pictures(g, "numbers");
    if (auto it = g.find("blankCard"); it != g.end()) group.blankCard = Picture(*it);
    group.suitLarge = Pictures(g, "suitLarge");
    if (auto it = g.find("rotationZSuit"); it != g.end() && it->is_array())
        for (const auto& v : *it)
            if (v.is_number()) group.rotationZSuit.push_back(v.get<float>());
    group.offsetSuitLarge = Pairs(g, "offsetSuitLarge");
    group.offsetTopBottomSuitLarge = Pairs(g, "offsetTopBottomSuitLarge");
    group.font = ValueOr<std::string>(g, "font", "SansBold");
    group.colorGradient = Colors(g, "colorGradient");
    group.useImageTextNumber = ValueOr(g, "useImageTextNumber", false);
    group.numbersBlack = Pictures(g, "numbersBlack");
    group.numbersRed = Pictures(g, "numbersRed");
    // Passing the field's own value as fallback keeps the default in one place, the struct's
    // initialiser.
    group.colorRed = ColorOr(g, "colorRed", group.colorRed);
    group.colorBlack = ColorOr(g, "colorBlack", group.colorBlack);
    group.useIconColor = ValueOr(g, "useIconColor", false);
    // Only JSON integers count here; 3.0 is stored as a float and is skipped.
    if (auto it = g.find("cardsRankHasIcon"); it != g.end() && it->is_array())
        for (const auto& v : *it)
            if (v.is_number_integer()) group.cardsRankHasIcon.push_back(v.get<int>());
    group.courtArt = Pictures(g, "courtArt");
    if (auto it = g.find("layout"); it != g.end() && it->is_object()) {
        // Each box falls back on its own, so a layout may list just the parts that differ from
        // FaceLayout's defaults.
        group.layout.rank = BoxOr(*it, "rank", group.layout.rank);
        group.layout.suit = BoxOr(*it, "suit", group.layout.suit);
        group.layout.center = BoxOr(*it, "center", group.layout.center);
        group.layout.court = BoxOr(*it, "court", group.layout.court);
        group.layout.pips = BoxOr(*it, "pips", group.layout.pips);
        group.layout.lowRank = BoxOr(*it, "lowRank", group.layout.lowRank);
        group.layout.lowSuit = BoxOr(*it, "lowSuit", group.layout.lowSuit);
    }
    // "pipStyle" and "courtStyle" name the painters of the pips and of the twelve court figures.
    if (std::string style = ValueOr<std::string>(g, "pipStyle", ""); !style.empty())
        for (int suit = 0; suit < 4; ++suit)
            for (int rank = 0; rank < 10; ++rank)
                group.pips.push_back(
                    Picture("pips/" + style + "/" + std::to_string(suit) + "/" + std::to_string(rank)));
    // The loop order produces the index suit * 3 + court: the Queen of suit 2 lands at 2 * 3 + 1 =
    // 7 under the name "court/<style>/Q/2". A name that isn't found still adds a null, so a
    // non-empty style always gives twelve entries.
    if (std::string style = ValueOr<std::string>(g, "courtStyle", ""); !style.empty())
        for (int suit = 0; suit < 4; ++suit)
            for (const char* court : {"J", "Q", "K"})
                group.courtBySuit.push_back(Picture("court/" + style + "/" + court + "/" + std::to_string(suit)));
    group.bottomIndex = ValueOr(g, "bottomIndex", false);
    group.colorSuit = Colors(g, "colorSuit");
    return group;
}

} // namespace

// The far edges become the near ones while the size stays: the default rank box {4, 10, 58, 42}
// moves to x = 200 - 4 - 58 = 138, y = 280 - 10 - 42 = 228. Turning twice gives the first box
// back.
platform::raster::Box TurnedBox(platform::raster::Box box) {
    return {kFaceWidth - box.x - box.w, kFaceHeight - box.y - box.h, box.w, box.h};
}

std::optional<Color> ParseColor(const std::string& text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    // The length check above allows at most eight hex digits, which just fit 32 bits, so the
    // shifts below can't overflow.
    uint32_t v = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        char c = text[i];
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (d < 0) return std::nullopt;
        v = v * 16 + d;
    }
    if (text.size() == 7) return Color::Rgb(v);
    // The alpha is the lowest byte: "#FF800080" splits into colour FF8000 and alpha 128 / 255,
    // about 0.5.
    return Color::Rgb(v >> 8, (v & 0xff) / 255.0f);
}

// Builds a separate value and never touches the shared copy or its mutex, which is why Instance
// can call it while holding the lock.
ImageSettings ImageSettings::Parse(const Json& json) {
    ImageSettings s;
    if (auto it = json.find("cardFaceGroups"); it != json.end() && it->is_array())
        for (const auto& g : *it)
            if (g.is_object()) s.cardFaceGroups.push_back(ParseGroup(g));
    s.background = Pictures(json, "background");
    s.backgroundPortrait = Pictures(json, "backgroundPortrait");
    s.cardbackHiResolurion = Pictures(json, "cardbackHiResolurion");
    s.cardFacesIcon = Pictures(json, "cardFacesIcon");
    s.medal = Pictures(json, "medal");
    s.buttonSkin = Pictures(json, "buttonSkin");
    s.scoreNumbers = Pictures(json, "scoreNumbers");
    if (auto it = json.find("title"); it != json.end()) s.title = Picture(*it);
    return s;
}

const ImageSettings& ImageSettings::Instance() {
    std::lock_guard lock(SharedMutex());
    auto& shared = Shared();
    // Loading under the lock makes simultaneous first callers wait for a single load. The mutex
    // isn't recursive, so nothing reached from LoadJson or Parse may call Instance, Set or Reset.
    // If loading throws, the pointer stays null and the next call tries again.
    if (!shared) shared = std::make_unique<ImageSettings>(Parse(platform::Content::LoadJson(kResource)));
    return *shared;
}

void ImageSettings::Set(ImageSettings settings) {
    std::lock_guard lock(SharedMutex());
    Shared() = std::make_unique<ImageSettings>(std::move(settings));
}

void ImageSettings::Reset() {
    std::lock_guard lock(SharedMutex());
    Shared().reset();
}

} // namespace board::art
