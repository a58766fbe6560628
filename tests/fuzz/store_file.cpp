// The framework's preferences file store as it finds its file at start: the plain file, the enciphered file
// as it lies on disk, or any text enciphered with the store's own key (so the reader behind the cipher is
// reached too). The first byte picks which; the rest is the file. Whatever it read, the store written out
// again reads back the same.
#include "platform/log.h"
#include "platform/prefs.h"
#include "storage/player_prefs.h"
#include "tests/fuzz/scratch_folder.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Quorvel::PlayerPrefs;

void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::ScratchFolder scratch = [] {
        platform::Log::SetSink([](platform::LogLevel, std::string_view) {});
        platform::Prefs::Open({});
        return fuzz::ScratchFolder("cardelia-fuzz-store-");
    }();
    const fs::path& folder = scratch.path();
    if (size == 0) return 0;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) fs::remove_all(entry.path(), ignored);
    const PlayerPrefs::Options options{.folder = folder,
                                       .build = PlayerPrefs::BuildKind::Release,
                                       .deviceIdentifier = "fuzz-device"};
    PlayerPrefs::Open(options); // an empty folder: the paths and the key
    std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0: Write(PlayerPrefs::FilePath(), file); break;
    case 1: Write(PlayerPrefs::SecureFilePath(), file); break;
    default: Write(PlayerPrefs::SecureFilePath(), PlayerPrefs::Encrypt(file)); break;
    }
    PlayerPrefs::Open(options);
    const std::string read = PlayerPrefs::Serialize();
    for (const auto& entry : fs::directory_iterator(folder, ignored)) fs::remove_all(entry.path(), ignored);
    Write(PlayerPrefs::FilePath(), read);
    PlayerPrefs::Open(options);
    if (PlayerPrefs::Serialize() != read) __builtin_trap();
    return 0;
}
