/*
 * Runs a command through the shell, collects its two output streams, and writes card deals in the
 * text form a script can give. RunHeadless prepares the data folder and the script file, then
 * leaves the run itself to RunCommand, which fills one ProgramRun: exit status first, then the
 * sorted lines of standard output, then standard error read back from its file. The temporary
 * folders hold those files for as long as their owner lives. The deal constants at the end share
 * the id scheme that DealText uses.
 */
#include "tests/support/program_run.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace testsupport {

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& name) {
    static int counter = 0;
    // The process id keeps parallel test processes apart, and the counter keeps folders within one
    // process apart.
    path_ = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::error_code ignored;
    // Clears what an earlier process with the same id may have left; a folder that is not there is
    // no error. Creating the folder, by contrast, throws on failure.
    fs::remove_all(path_, ignored);
    fs::create_directories(path_);
}

// A moved-from path has an unspecified value, so it is emptied explicitly; Remove then skips it
// and the folder has one owner.
TempFolder::TempFolder(TempFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TempFolder& TempFolder::operator=(TempFolder&& other) noexcept {
    // Without this check a self-move would delete the folder it is meant to keep.
    if (this != &other) {
        Remove();
        path_ = std::exchange(other.path_, {});
    }
    return *this;
}

TempFolder::~TempFolder() { Remove(); }

void TempFolder::Remove() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
}

bool ProgramRun::Printed(const std::string& line) const {
    std::istringstream text(out);
    for (std::string each; std::getline(text, each);)
        if (each == line) return true;
    return false;
}

bool ProgramRun::Mentions(const std::string& text) const {
    return out.find(text) != std::string::npos || err.find(text) != std::string::npos;
}

ProgramRun RunCommand(const std::string& command, const fs::path& errFile) {
    ProgramRun run;
    const std::string full = command + " 2>" + errFile.string();
    if (FILE* pipe = popen(full.c_str(), "r")) {
        std::array<char, 65536> buffer;
        while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) run.out.append(buffer.data(), n);
        // Comes after the read loop has reached the end of the output; pclose then waits for the
        // shell and yields its wait status.
        const int status = pclose(pipe);
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        // A line such as 12 is valid JSON but no object, so it lands in lines.
        if (auto json = platform::ParseJson(line); json && json->is_object()) run.states.push_back(std::move(*json));
        else run.lines.push_back(line);
    }
    std::stringstream err;
    err << std::ifstream(errFile).rdbuf();
    run.err = err.str();
    return run;
}

ProgramRun RunHeadless(const std::string& program, const fs::path& dir, const std::string& script,
                       const std::string& args, const std::string& env) {
    fs::create_directories(dir / "data");
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // the program starts.
    std::ofstream(dir / "script.txt") << script;
    const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + env + " " + program + " --headless " +
                                args + " --data-dir " + (dir / "data").string() + " --script " +
                                (dir / "script.txt").string();
    return RunCommand(command, dir / "err.txt");
}

std::string DealText(const std::vector<int>& slots, std::vector<int> stock) {
    std::set<int> used(slots.begin(), slots.end());
    used.insert(stock.begin(), stock.end());
    std::vector<int> rest;
    for (int id = 1; id <= 52; ++id)
        if (!used.count(id)) rest.push_back(id);
    std::vector<int> pyramid = slots;
    // Draws from the highest unused id: with no slots and no stock given, the pyramid takes 52
    // down to 25 and leaves 1 to 24 for the stock.
    while (pyramid.size() < 28) {
        pyramid.push_back(rest.back());
        rest.pop_back();
    }
    stock.insert(stock.begin(), rest.begin(), rest.end());
    // The deck is listed from the bottom: the stock, then the pyramid from the apex down.
    std::vector<int> order(52);
    for (int k = 0; k < 24; ++k) order[k] = stock[k];
    // Slot 0 goes to position 51 and the apex, slot 27, to position 24, just above the stock.
    for (int i = 0; i < 28; ++i) order[51 - i] = pyramid[i];
    std::string text;
    for (int k = 0; k < 52; ++k) {
        const int id = order[k];
        // Fields are id, rank, suit and a constant 1. Id 14 gives 14:1:1:1, the ace of suit 1, and
        // cards are joined by a star.
        text += (k ? "*" : "") + std::to_string(id) + ":" + std::to_string((id - 1) % 13 + 1) + ":" +
                std::to_string((id - 1) / 13) + ":1";
    }
    return text;
}

namespace {
constexpr int D = 0, H = 1, C = 2, S = 3; // suits
constexpr int Id(int suit, int rank) { return suit * 13 + rank; }
} // namespace

const std::vector<int> kWinningSlots = {Id(S, 13), Id(S, 1),  Id(S, 12), Id(S, 2),  Id(S, 11), Id(S, 3),  Id(S, 10),
                                        Id(H, 1),  Id(H, 12), Id(H, 2),  Id(H, 11), Id(H, 3),  Id(H, 10), Id(H, 13),
                                        Id(S, 4),  Id(S, 9),  Id(S, 5),  Id(S, 8),  Id(H, 4),  Id(H, 9),  Id(H, 5),
                                        Id(H, 8),  Id(D, 13), Id(S, 6),  Id(S, 7),  Id(H, 6),  Id(H, 7),  Id(C, 13)};
// A pair is named by its lower card alone, so 4 Kings and 12 pairs cover the 28 slots.
const std::vector<int> kWinningTaps = {Id(S, 13), Id(S, 1),  Id(S, 2), Id(S, 3), Id(H, 1), Id(H, 2),
                                       Id(H, 3),  Id(H, 13), Id(S, 4), Id(S, 5), Id(H, 4), Id(H, 5),
                                       Id(D, 13), Id(S, 6),  Id(H, 6), Id(C, 13)};

} // namespace testsupport
