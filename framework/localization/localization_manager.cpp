/*
 * Fills a key-to-text map from a JSON translation table, for one language, and answers text and
 * font lookups from it. LoadLocalizedText gets the table over the web or from the content folder
 * and hands it to ReadTable, which sets isReady only after the whole table is read. The static
 * lookups go through the instance claimed in Awake. LocalizedText asks once, in its Start, so the
 * table has to be ready by then: a later load does not refresh texts already placed.
 */
#include "framework/localization/localization_manager.h"

#include "platform/content.h"
#include "platform/files.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/web.h"

namespace framework {

using platform::Json;
using platform::Log;

void LocalizationManager::Awake() {
    if (instance && instance != this && instance->Alive()) {
        // The early return leaves instanceView_ empty, so this duplicate's OnDestroy releases
        // nothing and the live manager keeps its place.
        platform::Destroy(node());
        return;
    }
    instanceView_.emplace(instance, this);
}

void LocalizationManager::Start() {
    // Loading waits for an explicit request; the first frame is left to the scene's own set-up.
    StartRoutine(this, []() -> platform::Routine { co_await platform::NextFrame(); }());
}

void LocalizationManager::OnDestroy() {
    if (instanceView_) instanceView_->Release();
}

bool LocalizationManager::ReadTable(const std::string& text, const std::string& language) {
    // The map is not cleared here; LoadLocalizedText does that first, or keys left from an earlier
    // table would count as repeats.
    std::optional<Json> table = platform::ParseJson(text);
    const Json* items = nullptr;
    if (table && table->is_object())
        if (auto it = table->find("items"); it != table->end() && it->is_array()) items = &*it;
    if (!items) {
        Log::Error(std::string(localization_messages::kNotATable) + localizationFile);
        return false;
    }
    for (const Json& item : *items) {
        // Members that are missing or of another type read as empty, as the object reader does.
        auto text_of = [](const Json& object, const char* name) {
            auto it = object.is_object() ? object.find(name) : object.end();
            return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        std::string key = text_of(item, "key");
        // The base text stands unless the language has an entry, and the first match wins: with
        // base "Play" and an "es" entry "Jugar", "es" gives "Jugar" and "fr" keeps "Play".
        std::string value = text_of(item, "base_value");
        if (auto values = item.is_object() ? item.find("localized_values") : item.end();
            values != item.end() && values->is_array())
            for (const Json& entry : *values)
                if (text_of(entry, "language") == language) {
                    value = text_of(entry, "value");
                    break;
                }
        // An item without a usable key is stored under the empty key, so a second such item also
        // ends the read here, before isReady is set.
        if (localizedText.count(key)) {
            Log::Error(std::string(localization_messages::kRepeatedKey) + key);
            return false;
        }
        localizedText[key] = value;
    }
    Log::Info(std::string(localization_messages::kDataLoaded) + std::to_string(localizedText.size()) + " entries");
    isReady = true;
    return true;
}

void LocalizationManager::LoadLocalizedText(const std::string& fileName, const std::string& language) {
    isReady = false;
    localizedText.clear();
    // Each load takes a new number: if load 2 starts while load 1 is in flight, the reply to 1
    // finds loadToken_ at 2 and is dropped.
    uint64_t token = ++loadToken_;
    std::string name = fileName + ".json";
    std::string root = platform::Content::Root().string();
    if (root.find("://") != std::string::npos) {
        platform::NodeRef self = node().Ref();
        platform::Web::Get(root + "/" + name, [this, self, token, language, name](const platform::WebResponse& r) {
            // The node reference is tested first, so a reply that outlives the node never touches
            // this.
            if (!self.lock() || !Alive() || token != loadToken_) return;
            if (!r.ok || r.status >= 400) {
                Log::Error(std::string(localization_messages::kCannotFind) + name);
                return;
            }
            ReadTable(r.body, language);
        });
        return;
    }
    // Content names never climb out of the content folder.
    std::optional<std::filesystem::path> path = platform::Content::Find(name);
    std::optional<std::string> text = path ? platform::ReadFile(*path) : std::nullopt;
    if (!text) {
        Log::Error(std::string(localization_messages::kCannotFind) + name);
        return;
    }
    ReadTable(*text, language);
}

std::string LocalizationManager::GetLocalizedValue(const std::string& key) {
    if (!instance || !instance->isReady) return "";
    auto it = instance->localizedText.find(key);
    // A missing key stays visible on screen, as "Localized text not found [menu.play]".
    if (it != instance->localizedText.end()) return it->second;
    return std::string(missingTextString) + " [" + key + "]";
}

std::optional<std::string> LocalizationManager::GetLocalizedFont() {
    if (!instance || !instance->isReady) return std::nullopt;
    for (const LocalizationFont& font : instance->localizedFonts)
        if (font.language == instance->localizationLanguage) return font.font;
    return std::nullopt;
}

void LocalizedText::Start() {
    if (key.empty()) return;
    platform::Text* text = node().text();
    if (!text) return;
    text->text = LocalizationManager::GetLocalizedValue(key);
    // The game's text element knows two weights of its face; a bold face name picks the bold one.
    if (std::optional<std::string> font = LocalizationManager::GetLocalizedFont(); font && !font->empty())
        text->bold = font->find("Bold") != std::string::npos;
}

} // namespace framework
