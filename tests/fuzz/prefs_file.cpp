// prefs.json as the program finds it in its data folder at start.
#include "platform/log.h"
#include "platform/prefs.h"
#include "tests/fuzz/scratch_folder.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

// Writes each input into an emptied scratch folder as the preferences file and opens and reads it
// the way a start of the program would, so that any bytes may be refused but none may crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    // Set up on the first input and kept until the process exits.
    static const fuzz::ScratchFolder scratch = [] {
        platform::Log::SetSink([](platform::LogLevel, std::string_view) {});
        return fuzz::ScratchFolder("cardelia-fuzz-prefs-");
    }();
    const fs::path& folder = scratch.path();
    std::error_code ignored;
    // Leftovers go first, so a result depends on its own input.
    for (const auto& entry : fs::directory_iterator(folder, ignored)) fs::remove_all(entry.path(), ignored);
    std::ofstream(folder / platform::Prefs::kFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    platform::Prefs::Open(folder);
    (void)platform::Prefs::All();
    platform::Prefs::Open({});
    return 0;
}
