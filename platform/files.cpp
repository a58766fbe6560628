#include "platform/files.h"

#include "platform/log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace platform {

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return buffer.str();
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view contents) {
    std::filesystem::path temp = path;
    temp += ".tmp" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Error("Can't write " + temp.string() + ": " + std::strerror(errno));
        return false;
    }
    const char* data = contents.data();
    size_t left = contents.size();
    bool ok = true;
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        Log::Error("Can't write " + path.string() + ": " + std::strerror(errno));
        std::remove(temp.c_str());
    }
    return ok;
}

namespace {
std::filesystem::path& DataPath() {
    static std::filesystem::path path = DataFolder::Default();
    return path;
}
} // namespace

const std::filesystem::path& DataFolder::Path() { return DataPath(); }
void DataFolder::Set(std::filesystem::path path) { DataPath() = std::move(path); }

std::filesystem::path DataFolder::Default() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "cardelia";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "cardelia";
    return std::filesystem::current_path() / "cardelia-data";
}

std::optional<std::string> DataFolder::Prepare() {
    std::error_code error;
    std::filesystem::create_directories(DataPath(), error);
    if (error) return "cannot create data folder " + DataPath().string() + ": " + error.message();
    std::filesystem::path probe = DataPath() / ".write-test";
    {
        std::ofstream out(probe);
        if (!out || !(out << "ok") || !out.flush())
            return "data folder " + DataPath().string() + " is not writable";
    }
    std::filesystem::remove(probe, error);
    return std::nullopt;
}

} // namespace platform
