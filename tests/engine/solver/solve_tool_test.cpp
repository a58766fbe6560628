/*
 * Runs the solve tool as a child process through the shell and checks its exit code and the lines
 * it prints. Input reaches the tool as a temporary file named on the command line or through
 * standard input, and the tests expect one output line per deal or error, closed by a summary
 * line. Exit code 0 stands for a run that read at least one deal, 1 for one that read none, and 2
 * for a refused count or an unreadable file.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/solver/deal_maker.h"

namespace {

namespace fs = std::filesystem;

// The code stays -1 when the pipe cannot be opened or a signal ends the run, so it matches no
// expected exit code.
struct ToolRun {
    int code = -1;
    std::string out;
};

// The arguments go into a shell command unquoted, so a caller must quote what the shell would
// split or expand. Standard error is dropped; out holds standard output alone.
ToolRun RunSolve(const std::string& arguments) {
    ToolRun run;
    FILE* pipe = popen((std::string(SOLVE_TOOL) + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe)) run.out += buffer;
    // Output is read to its end first, so the tool cannot block on a full pipe while pclose waits
    // for it.
    const int status = pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(SolveTool, ReportsEachDealSkipsSolutionLinesAndGoesOnAfterABadOne) {
    using namespace SolitaireEngine::Pyramid;
    // The process id keeps test processes running at the same time off each other's file.
    const fs::path file = fs::temp_directory_path() / ("cardelia-solve-" + std::to_string(::getpid()) + ".txt");
    {
        // The inner scope closes the stream, which flushes the text to disk before the tool opens
        // it.
        std::ofstream out(file, std::ios::binary);
        // Line 1 a deal, line 2 its solution (skipped), line 3 a broken deal, line 4 a deal.
        out << DealText(ShuffledDeck(1)) << "\r\n"
            << "1:5:8*3:-1:-1\r\n"
            << "1:1:0:1*2:2:0\r\n"
            << DealText(ShuffledDeck(2)) << "\n";
    }
    const ToolRun run = RunSolve("--node-limit 3000000 " + file.string());
    fs::remove(file);
    EXPECT_EQ(run.code, 0);
    std::vector<std::string> lines;
    std::istringstream text(run.out);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    // Four input lines give four output lines: the solution line adds none, the summary adds one.
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_TRUE(lines[0].rfind("winnable moves=", 0) == 0 || lines[0].rfind("unwinnable nodes=", 0) == 0) << lines[0];
    EXPECT_EQ(lines[1], "line 3: Deal text needs 52 card records, found 2");
    EXPECT_TRUE(lines[2].find(" nodes=") != std::string::npos && lines[2].find(" us=") != std::string::npos);
    // The broken deal counts too: two good ones and one error make 3.
    EXPECT_EQ(lines[3].rfind("deals=3 ", 0), 0u) << lines[3];
    EXPECT_NE(lines[3].find(" errors=1 "), std::string::npos);
}

TEST(SolveTool, NodeLimitGivesUnknownAndAnUnreadableFileFails) {
    // A deal the partner check cannot refute from the start (deal 3 it can, in the first position).
    const std::string deal = SolitaireEngine::Pyramid::DealText(SolitaireEngine::Pyramid::ShuffledDeck(2));
    // The tool reads standard input here, so the pipe has to stand before its name, which RunSolve
    // cannot do. The shell reports the status of the pipeline's last command, the tool.
    FILE* pipe = popen(
        (std::string("printf '%s\\n' '") + deal + "' | " + SOLVE_TOOL + " --stock-runs 3 --node-limit 1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    ToolRun limited;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe)) limited.out += buffer;
    const int status = pclose(pipe);
    limited.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Running out of nodes is an answer, not a failure.
    EXPECT_EQ(limited.code, 0);
    EXPECT_EQ(limited.out.rfind("unknown nodes=", 0), 0u) << limited.out;
    EXPECT_EQ(RunSolve("/no/such/file").code, 2);
}

// Positions of games under way: the recycles the line gives stand, whatever --stock-runs says.
TEST(SolveTool, SolvesPositionTextsWithTheirOwnRecycles) {
    // With the apex card in front, 27 empty slots fill up the pyramid's 28.
    std::string empty27;
    for (int i = 0; i < 27; ++i) empty27 += ",-";
    // The Ace of suit 0 alone on the apex; the Queen it needs (id 12) lies on the waste under a Five (id 5).
    const std::string buried = "position pyramid=1" + empty27 + " stock= waste=12,5 recycles=";
    const fs::path file = fs::temp_directory_path() / ("cardelia-solve-pos-" + std::to_string(::getpid()) + ".txt");
    {
        std::ofstream out(file, std::ios::binary);
        out << buried << "0\n"
            << buried << "1\n"
            << "position pyramid=1" << empty27 << " stock=25,40 waste=12 recycles=0\n"
            << "position pyramid=1" << empty27 << " stock=1 waste= recycles=0\n";
    }
    // The first two positions differ in their recycles alone. If the 5 runs given here replaced
    // the line's 0, the first would come out winnable.
    const ToolRun run = RunSolve("--stock-runs 5 " + file.string());
    fs::remove(file);
    EXPECT_EQ(run.code, 0);
    std::vector<std::string> lines;
    std::istringstream text(run.out);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 5u) << run.out;
    EXPECT_EQ(lines[0].rfind("unwinnable ", 0), 0u) << lines[0];
    // Recycle; the Queen, now the stock's top, pairs with the Ace.
    EXPECT_EQ(lines[1].rfind("winnable moves=2 ", 0), 0u) << lines[1];
    // The waste's Queen pairs with the apex at once.
    EXPECT_EQ(lines[2].rfind("winnable moves=1 ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "line 4: Position text repeats card 1");
    // The wins leave cards over, such as 25 and 40 in the stock of the third position, so clearing
    // the pyramid is enough here. The repeated card counts as a deal: 2 + 1 + 0 + 1 = 4.
    EXPECT_EQ(lines[4].rfind("deals=4 winnable=2 unwinnable=1 unknown=0 errors=1 ", 0), 0u) << lines[4];
}

TEST(SolveTool, ARunThatReadsNoDealFailsAndGeneratedCountsAreBounded) {
    struct Case {
        const char* name;
        std::string command;
        int code;
    } cases[] = {
        {"only broken lines", "printf '1:1:0:1*2:2:0\\nnot a deal\\n' | " + std::string(SOLVE_TOOL), 1},
        {"empty input", std::string(SOLVE_TOOL) + " </dev/null", 1},
        {"one good line among bad ones",
         "printf '%s\\nx\\n' '" + SolitaireEngine::Pyramid::DealText(SolitaireEngine::Pyramid::ShuffledDeck(5)) +
             "' | " + SOLVE_TOOL + " --node-limit 1",
         0},
        {"a random count beyond the bound", std::string(SOLVE_TOOL) + " --random 1000001", 2},
        {"a winning count beyond the bound", std::string(SOLVE_TOOL) + " --winning 99999999999", 2},
        {"a zero random count", std::string(SOLVE_TOOL) + " --random 0", 2},
    };
    for (const Case& c : cases) {
        // The parentheses make the redirections cover the whole pipeline, not just its last
        // command.
        const int status = std::system(("(" + c.command + ") >/dev/null 2>&1").c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.code) << c.name;
    }
}

} // namespace
