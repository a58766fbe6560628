/*
 * Supplies the device's id and model, the application's fixed details, and the opening of links.
 * Id and Model are read from the configured source files on first use and then cached until
 * Configure replaces the sources. OpenUrl notes each accepted URL in a mutex-guarded list and,
 * unless the mode is Record, starts the desktop's opener for it. The quit calls pass straight on
 * to Loop.
 */
#include "platform/device.h"

#include "platform/files.h"
#include "platform/log.h"
#include "platform/loop.h"

#include <nettle/sha2.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#ifndef CARDELIA_VERSION
#define CARDELIA_VERSION "0"
#endif

extern char** environ;

namespace platform {
namespace {

constexpr const char* kRefusedUrlText = "Refusing to open URL: ";
constexpr const char* kCantOpenUrlText = "Can't open URL ";

struct DeviceState {
    DeviceSources sources;
    // Empty until first asked for; an empty optional is what makes Id and Model read their files.
    std::optional<std::string> id;
    std::optional<std::string> model;
};

DeviceState& TheDevice() {
    static DeviceState state;
    return state;
}

std::string Trim(std::string text) {
    size_t begin = 0;
    while (begin < text.size() && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    size_t end = text.size();
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

std::string Hex(const uint8_t* bytes, size_t count) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

bool IsHexId(const std::string& text) {
    // 32 digits is what Hex gives for 16 bytes. Digits of either case pass.
    if (text.size() != 32) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The public id: a digest of the machine's secret and the user, so neither can be read back from it.
std::string HashId(const std::string& source) {
    // The user number is part of the input, so two users of one machine get different ids.
    // Changing anything in this string changes the id of every existing device.
    std::string input = "cardelia-device-id\n" + source + "\n" + std::to_string(::getuid());
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, input.size(), reinterpret_cast<const uint8_t*>(input.data()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    // Only the first 16 of the digest's 32 bytes are used, which gives an id of 32 digits.
    return Hex(digest, 16);
}

std::string RandomHexId() {
    std::random_device random;
    uint8_t bytes[16];
    for (auto& byte : bytes) byte = static_cast<uint8_t>(random() & 0xff);
    return Hex(bytes, sizeof bytes);
}

// The random id kept in the data folder, made on first use.
std::string StoredRandomId() {
    const std::filesystem::path file = DataFolder::Path() / Device::kIdFileName;
    // A missing file and one without a well-formed id are treated alike: a new id is made and
    // written over it.
    if (auto stored = ReadFile(file)) {
        std::string id = Trim(*stored);
        if (IsHexId(id)) return id;
    }
    std::string id = RandomHexId();
    std::error_code error;
    // The error is not looked at here, because a folder that could not be made shows up as a
    // failed write on the next step.
    std::filesystem::create_directories(DataFolder::Path(), error);
    if (!WriteFileAtomic(file, id + "\n")) Log::Warning("The device id lasts for this run only");
    return id;
}

struct ApplicationState {
    std::mutex mutex; // guards the two below
    UrlOpening opening = UrlOpening::Launch;
    std::vector<std::string> opened;
};

ApplicationState& TheApplication() {
    static ApplicationState state;
    return state;
}

bool Launch(const std::string& url) {
    std::string program = "xdg-open";
    // posix_spawnp wants writable char pointers, hence the local copies. The URL is passed as a
    // single argument with no shell, so characters such as "&" and spaces in it are not
    // interpreted on the way.
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // The failure code is the return value, not errno.
    int error = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (error != 0) {
        Log::Error(std::string(kCantOpenUrlText) + url + ": " + std::strerror(error));
        return false;
    }
    // xdg-open may wait for the browser; reap it in the background so it leaves no zombie.
    std::thread([pid] {
        int status = 0;
        // waitpid is repeated when a signal interrupts it; giving up then would leave the child
        // unreaped.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    // True means that xdg-open was started, not that a page was shown.
    return true;
}

} // namespace

// The reference points into the cached state, so it must not be kept across a call to Configure,
// which drops the value.
const std::string& Device::Id() {
    auto& state = TheDevice();
    if (state.id) return *state.id;
    std::string machineId = Trim(ReadFile(state.sources.machineIdFile).value_or(""));
    // The prefixes keep the two sources apart, so a stored random id and a machine id with the
    // same text still hash differently. An unreadable or blank machine file falls back to the
    // random one.
    state.id = HashId(machineId.empty() ? "random:" + StoredRandomId() : "machine:" + machineId);
    return *state.id;
}

const std::string& Device::Model() {
    auto& state = TheDevice();
    if (state.model) return *state.model;
    std::string name;
    for (char c : Trim(ReadFile(state.sources.productNameFile).value_or("")))
        if (std::isprint(static_cast<unsigned char>(c))) name += c;
    state.model = name.empty() ? "PC" : name;
    return *state.model;
}

std::string Device::Manufacturer() { return ""; }

std::string Device::Platform() { return "Linux"; }

void Device::Configure(DeviceSources sources) {
    auto& state = TheDevice();
    state.sources = std::move(sources);
    // Without these resets the values read from the old sources would go on being returned.
    state.id.reset();
    state.model.reset();
}

std::string Application::Identifier() { return "com.cardelia.pyramid"; }
std::string Application::ProductName() { return "Cardelia Pyramid"; }
std::string Application::Version() { return CARDELIA_VERSION; }
std::filesystem::path Application::PersistentDataPath() { return DataFolder::Path(); }

bool Application::OpenUrl(const std::string& url) {
    // A leading "-" would be taken by xdg-open as an option instead of a URL. Refused URLs are not
    // added to the opened list.
    if (url.empty() || url.front() == '-') {
        Log::Error(kRefusedUrlText + url);
        return false;
    }
    auto& state = TheApplication();
    UrlOpening opening;
    {
        std::lock_guard lock(state.mutex);
        // The mode is copied under the lock so that starting the process does not hold up other
        // callers.
        opening = state.opening;
        // Recorded before the launch, so the list also holds URLs whose launch failed.
        state.opened.push_back(url);
    }
    // Record mode answers true without starting anything.
    return opening == UrlOpening::Record || Launch(url);
}

void Application::SetUrlOpening(UrlOpening mode) {
    auto& state = TheApplication();
    std::lock_guard lock(state.mutex);
    state.opening = mode;
}

std::vector<std::string> Application::OpenedUrls() {
    auto& state = TheApplication();
    // Returns a copy made under the lock, so the caller can walk it while other URLs are being
    // added.
    std::lock_guard lock(state.mutex);
    return state.opened;
}

void Application::ClearOpenedUrls() {
    auto& state = TheApplication();
    std::lock_guard lock(state.mutex);
    state.opened.clear();
}

void Application::Quit(int exitCode) { Loop::RequestQuit(exitCode); }
bool Application::QuitRequested() { return Loop::QuitRequested(); }
int Application::ExitCode() { return Loop::ExitCode(); }

} // namespace platform
