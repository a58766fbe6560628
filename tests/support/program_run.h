// Running the game program (or one of the tools) from a test: a temporary folder per run, the script it
// reads, and what it printed, split into state lines and the rest.
#pragma once

#include "platform/json.h"

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A folder of its own under the system's temporary folder, removed with the object (also when a test fails
// half-way). `name` only makes the folder easy to recognise.
class TempFolder {
public:
    explicit TempFolder(const std::string& name = "cardelia-test");
    TempFolder(TempFolder&& other) noexcept;
    TempFolder& operator=(TempFolder&& other) noexcept;
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    void Remove();
    std::filesystem::path path_;
};

// What one run printed.
struct ProgramRun {
    int code = -1;                      // the exit status; -1 when the program did not exit by itself
    std::vector<platform::Json> states; // the lines of standard output that are JSON objects
    std::vector<std::string> lines;     // the other lines of standard output
    std::string out;                    // all of standard output
    std::string err;                    // all of standard error

    // Whether some line of standard output is exactly `line`.
    bool Printed(const std::string& line) const;
    // Whether some line of standard output or of standard error contains `text`.
    bool Mentions(const std::string& text) const;
};

// Runs a shell command; standard error goes through `errFile`, which is read back and left in place.
ProgramRun RunCommand(const std::string& command, const std::filesystem::path& errFile);

// Runs `program --headless ARGS --data-dir DIR/data --script DIR/script.txt` with `script` written to that file
// and the dummy video and audio drivers. `env` is put before the program ("NAME=value ...").
ProgramRun RunHeadless(const std::string& program, const std::filesystem::path& dir, const std::string& script,
                       const std::string& args, const std::string& env = "");

// The deal text (for the script command `deal "..."`) that lays `slots` on the pyramid, base row first and apex
// last, and `stock` in the stock from the bottom up; the cards not named fill the rest of the pyramid (from
// the highest id down) and then the bottom of the stock in id order.
std::string DealText(const std::vector<int>& slots, std::vector<int> stock = {});

// A deal whose rows pair up within themselves, with a King on each odd row: won by the 16 taps of
// `kWinningTaps`, in order, each on a card that has come to rest.
extern const std::vector<int> kWinningSlots;
extern const std::vector<int> kWinningTaps;

} // namespace testsupport
