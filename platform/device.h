#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// Where Device reads the machine's facts; tests point these at their own files.
struct DeviceSources {
    std::filesystem::path machineIdFile = "/etc/machine-id";
    std::filesystem::path productNameFile = "/sys/class/dmi/id/product_name";
};

// The machine the game runs on. Main thread only.
class Device {
public:
    // A stable identifier of this machine and user: 32 lower-case hex digits, a hash of the machine id and
    // the user id (never the machine id itself). Without a machine id, a random id is made once and kept in
    // the data folder ("device-id"); when that cannot be written, it lasts for this run only.
    static const std::string& Id();
    // The DMI product name when readable, else "PC".
    static const std::string& Model();
    // Empty on this platform (phones report their maker here).
    static std::string Manufacturer();
    // "Linux".
    static std::string Platform();

    // Replaces the sources and forgets the cached answers.
    static void Configure(DeviceSources sources);

    static constexpr const char* kIdFileName = "device-id";
};

enum class UrlOpening {
    Launch, // hand the link to the desktop (xdg-open)
    Record, // only remember it (tests, scripts)
};

// The running program.
class Application {
public:
    static std::string Identifier();  // "com.cardelia.pyramid"
    static std::string ProductName(); // "Cardelia Pyramid"
    static std::string Version();     // the build's version, "0.1.0"
    static std::filesystem::path PersistentDataPath();

    // Opens a link outside the game: runs `xdg-open URL` directly (no shell, the URL is one argument) and does
    // not wait for it. Returns false, logged, for an empty URL, one starting with "-" (it would read as an
    // option) or when the program can't be started. Every URL it accepts is kept in OpenedUrls, in both modes.
    static bool OpenUrl(const std::string& url);
    static void SetUrlOpening(UrlOpening mode);
    static std::vector<std::string> OpenedUrls();
    static void ClearOpenedUrls();

    // Asks the frame loop to end the program with this exit code at the end of the frame (the loop's own
    // quit request, so there is one flag). Main thread.
    static void Quit(int exitCode = 0);
    static bool QuitRequested();
    static int ExitCode();
};

} // namespace platform
