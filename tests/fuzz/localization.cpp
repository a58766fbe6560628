// A localization file as the manager reads it: the first line is the language asked for, the rest the
// table. A table that reads gives every key of it a text; a repeated key is turned down.
#include "framework/localization/localization_manager.h"
#include "platform/log.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        platform::Log::SetSink([](platform::LogLevel, std::string_view) {});
        return true;
    }();
    (void)ready;
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t newline = input.find('\n');
    std::string language = newline == std::string::npos ? "base" : input.substr(0, newline);
    std::string table = newline == std::string::npos ? input : input.substr(newline + 1);
    for (const std::string& asked : {language, std::string("base")}) {
        framework::LocalizationManager manager;
        if (manager.ReadTable(table, asked) != manager.IsReady()) __builtin_trap();
        if (manager.IsReady()) {
            framework::LocalizationManager::instance = &manager;
            for (const auto& [key, text] : manager.localizedText)
                if (framework::LocalizationManager::GetLocalizedValue(key) != text) __builtin_trap();
            framework::LocalizationManager::instance = nullptr;
        }
    }
    return 0;
}
