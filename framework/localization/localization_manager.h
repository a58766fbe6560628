#pragma once

#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/scoped_instance.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace framework {

// A language's font: a face name of the game's fonts ("Sans", "SansBold", "Serif", "SerifBold", "Mono").
struct LocalizationFont {
    std::string language = "base";
    std::string font;
};

// Loads one translation table (a JSON file in the content folder, or at a packaged address) and answers
// text and font lookups by key. Nothing is loaded until LoadLocalizedText is called; until then every
// lookup answers empty text. One at a time: a later one removes its own object.
class LocalizationManager : public platform::Behaviour {
public:
    static constexpr const char* missingTextString = "Localized text not found";
    static inline LocalizationManager* instance = nullptr;

    std::map<std::string, std::string> localizedText;
    bool isReady = false;

    // The deployment's choices, given by whoever builds the manager.
    std::string localizationFile;
    std::string localizationLanguage = "base";
    std::vector<LocalizationFont> localizedFonts;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Starts loading fileName + ".json" from the content folder and picks the texts of one language.
    void LoadLocalizedText(const std::string& fileName, const std::string& language);
    bool IsReady() const { return isReady; }

    static std::string GetLocalizedValue(const std::string& key);
    // The font of the settings' language, when one is listed; nullopt before a table is ready.
    static std::optional<std::string> GetLocalizedFont();

    // Fills the map from a table's text. Returns false (logged) when the text is not a table or a key
    // repeats; what was added before the repeat stays.
    bool ReadTable(const std::string& text, const std::string& language);

private:
    uint64_t loadToken_ = 0; // a reply to an earlier load is ignored
    // Taken in Awake unless another live manager holds the view (this one then destroys itself).
    std::optional<platform::ScopedInstance<LocalizationManager>> instanceView_;
};

// Puts the looked-up text (and font) into the text element of its node when it starts.
class LocalizedText : public platform::Behaviour {
public:
    std::string key;
    void Start() override;
};

namespace localization_messages {
inline constexpr const char* kCannotFind = "Cannot find localization file ";
inline constexpr const char* kDataLoaded = "Data loaded, dictionary contains: ";
inline constexpr const char* kRepeatedKey = "Localization table repeats the key ";
inline constexpr const char* kNotATable = "Localization file is not a translation table: ";
} // namespace localization_messages

} // namespace framework
