// prefs.json as the program finds it in its data folder at start.
#include "platform/log.h"
#include "platform/prefs.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    static const fs::path folder = [] {
        platform::Log::SetSink([](platform::LogLevel, std::string_view) {});
        fs::path dir = fs::temp_directory_path() / ("cardelia-fuzz-prefs-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        return dir;
    }();
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) fs::remove_all(entry.path(), ignored);
    std::ofstream(folder / platform::Prefs::kFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    platform::Prefs::Open(folder);
    (void)platform::Prefs::All();
    platform::Prefs::Open({});
    return 0;
}
