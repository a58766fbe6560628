/*
 * Reads and writes whole files through POSIX calls and chooses the folder the program keeps its
 * data in. Both writers go through WriteThroughTemporary, which fills a file whose name carries
 * the process id and then renames it over the target; RemoveStaleTemps parses that same name
 * pattern, so the two must change together. Notes put a header line before the contents, which
 * ReadCheckedNote verifies before returning them. The data folder is one process-wide path: Set
 * replaces it, and Prepare creates and probes whatever it is at that moment.
 */
#include "platform/files.h"

#include "platform/clock.h"
#include "platform/log.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    // Non-blocking, so opening a FIFO returns at once instead of waiting for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // The check looks at the open descriptor rather than the path, so it describes the very file
    // read below even if the path is replaced meanwhile.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        Log::Error("Not a regular file, not read: " + path.string());
        return std::nullopt;
    }
    if (static_cast<uint64_t>(info.st_size) > kMaxReadBytes) {
        ::close(fd);
        Log::Error("File larger than " + std::to_string(kMaxReadBytes >> 20) + " MB, not read: " + path.string());
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    while (true) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        // A file that grows while it is read still stops at the cap.
        if (text.size() + static_cast<size_t>(got) > kMaxReadBytes) {
            ::close(fd);
            Log::Error("File larger than " + std::to_string(kMaxReadBytes >> 20) + " MB, not read: " + path.string());
            return std::nullopt;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return text;
}

namespace {

// Removes `folder`'s files named PREFIX + ".tmp" + PID (any prefix when `prefix` is empty) whose writer is gone.
int RemoveStaleTemps(const std::filesystem::path& folder, const std::string& prefix) {
    std::error_code error;
    // A bare file name has an empty parent path, which here means the current folder.
    std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error);
    if (error) return 0;
    int removed = 0;
    for (const auto& entry : it) {
        std::string name = entry.path().filename().string();
        // For "save.json.tmp4321" the mark is at 9, leaving "save.json" to compare with the prefix
        // and "4321" as the process id.
        size_t mark = name.rfind(".tmp");
        if (mark == std::string::npos || mark == 0) continue;
        if (!prefix.empty() && name.compare(0, mark, prefix) != 0) continue;
        std::string digits = name.substr(mark + 4);
        // Nine digits at most keep the number below the 32-bit limit, so std::stol can't throw and
        // the cast loses nothing.
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // Signal 0 sends nothing and only tests whether the process exists; EPERM means it does
        // but belongs to another user. This process's own id is not spared, so no write may be
        // under way here.
        pid_t pid = static_cast<pid_t>(std::stol(digits));
        // A live writer (another instance saving right now) keeps its file.
        if (pid != ::getpid() && pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM)) continue;
        if (!entry.is_regular_file(error)) continue;
        if (std::filesystem::remove(entry.path(), error)) ++removed;
    }
    return removed;
}

} // namespace

int RemoveStaleTempFiles(const std::filesystem::path& path) {
    return RemoveStaleTemps(path.parent_path(), path.filename().string());
}

int RemoveStaleTempFilesIn(const std::filesystem::path& folder) { return RemoveStaleTemps(folder, ""); }

namespace {

// The temporary file and the rename of the writes below; `flush` waits for the disk before the rename.
bool WriteThroughTemporary(const std::filesystem::path& path, std::string_view contents, bool flush) {
    // The name lies in the target's folder because a rename is atomic only within one file system.
    // Two writes of one path in this process would share it, so they must not overlap.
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
    // write may take less than asked: of 100000 bytes it might accept 65536, and the next turn
    // offers the remaining 34464.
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
    // Flushing comes before the rename, so the target's name never points at data the disk doesn't
    // hold yet. After any failed step the rename is skipped and the old target stays as it was.
    if (ok && flush && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        Log::Error("Can't write " + path.string() + ": " + std::strerror(errno));
        std::remove(temp.c_str());
    }
    return ok;
}

constexpr std::string_view kNoteMark = "cardelia-note ";

} // namespace

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view contents) {
    return WriteThroughTemporary(path, contents, true);
}

uint64_t Checksum(std::string_view bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

bool WriteCheckedNote(const std::filesystem::path& path, std::string_view contents) {
    char head[64];
    std::snprintf(head, sizeof head, "%016llx %zu\n", static_cast<unsigned long long>(Checksum(contents)),
                  contents.size());
    std::string text;
    text.reserve(kNoteMark.size() + std::strlen(head) + contents.size());
    text.append(kNoteMark).append(head).append(contents);
    return WriteThroughTemporary(path, text, false);
}

std::optional<std::string> ReadCheckedNote(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return std::nullopt;
    auto text = ReadFile(path);
    if (!text || text->compare(0, kNoteMark.size(), kNoteMark) != 0) return std::nullopt;
    size_t end = text->find('\n');
    if (end == std::string::npos) return std::nullopt;
    unsigned long long sum = 0;
    size_t length = 0;
    int used = 0;
    std::string head = text->substr(kNoteMark.size(), end - kNoteMark.size());
    // The shortest header has 16 digits, a space and one length digit, 18 in all, as for the
    // contents "hello". %n isn't counted in sscanf's result; comparing it with the size refuses
    // trailing characters.
    if (head.size() < 18 || std::sscanf(head.c_str(), "%16llx %zu%n", &sum, &length, &used) != 2 ||
        static_cast<size_t>(used) != head.size())
        return std::nullopt;
    std::string contents = text->substr(end + 1);
    if (contents.size() != length || Checksum(contents) != sum) return std::nullopt;
    return contents;
}

std::filesystem::path KeepDamagedCopy(const std::filesystem::path& file, std::string_view text) {
    std::time_t now = std::chrono::system_clock::to_time_t(Clock::NowUtc());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string prefix = file.filename().string() + ".damaged-";
    std::filesystem::path copy = file.parent_path() / (prefix + stamp);
    for (int n = 2; std::filesystem::exists(copy); ++n)
        copy = file.parent_path() / (prefix + stamp + "-" + std::to_string(n));
    // Leaving here on failure keeps the older copies, since pruning happens only after a new one
    // exists.
    if (!WriteFileAtomic(copy, text)) return {};
    std::vector<std::filesystem::path> copies;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) copies.push_back(entry.path());
    // The stamp has a fixed width and starts with the year, so sorting by name puts copies from
    // earlier seconds first.
    std::sort(copies.begin(), copies.end());
    while (copies.size() > kKeptDamagedCopies) {
        std::filesystem::remove(copies.front(), error);
        copies.erase(copies.begin());
    }
    return copy;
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
    // A variable that is set but empty counts as unset; otherwise the path would turn relative to
    // the current folder.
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
        // The inner block closes the probe before its removal; the flush makes a failed write show
        // up here instead of in the destructor, unnoticed.
        std::ofstream out(probe);
        if (!out || !(out << "ok") || !out.flush()) return "data folder " + DataPath().string() + " is not writable";
    }
    std::filesystem::remove(probe, error);
    return std::nullopt;
}

} // namespace platform
