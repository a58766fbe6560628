/*
 * Runs the solver's command-line tool as a child process through the shell and checks what it
 * prints and the code it exits with. Deals are built in the test process with ShuffledDeck and
 * DealText, then reach the tool through a temporary file or its standard input. RunSolve covers
 * the runs that need arguments only; the standard input test opens its own pipe, because the deal
 * must stand to the left of the tool in a shell pipeline.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>
#include <string>

#include "engine/solver/deal_maker.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int code = -1;
    std::string out;
};

ToolRun RunSolve(const std::string& arguments) {
    // The code stays -1 when popen fails or a signal ends the child, so neither can pass for the
    // expected 0 or 2.
    ToolRun run;
    FILE* pipe = popen((std::string(SOLVE_TOOL) + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe)) run.out += buffer;
    const int status = pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(SolveTool, ReportsEachDealSkipsSolutionLinesAndGoesOnAfterABadOne) {
    using namespace SolitaireEngine::Pyramid;
    // The process id in the name keeps test processes running side by side from overwriting each
    // other's file.
    const fs::path file = fs::temp_directory_path() / ("cardelia-solve-" + std::to_string(::getpid()) + ".txt");
    {
        // The stream lives in its own block so that it is flushed and closed before the tool opens
        // the file.
        std::ofstream out(file, std::ios::binary);
        // Line 1 a deal, line 2 its solution (skipped), line 3 a broken deal, line 4 a deal.
        out << DealText(ShuffledDeck(1)) << "\r\n" << "1:5:8*3:-1:-1\r\n" << "1:1:0:1*2:2:0\r\n" << DealText(ShuffledDeck(2)) << "\n";
    }
    const ToolRun run = RunSolve("--node-limit 3000000 " + file.string());
    fs::remove(file);
    EXPECT_EQ(run.code, 0);
    std::vector<std::string> lines;
    std::istringstream text(run.out);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_TRUE(lines[0].rfind("winnable moves=", 0) == 0 || lines[0].rfind("unwinnable nodes=", 0) == 0) << lines[0];
    EXPECT_EQ(lines[1], "line 3: Deal text needs 52 card records, found 2");
    EXPECT_TRUE(lines[2].find(" nodes=") != std::string::npos && lines[2].find(" us=") != std::string::npos);
    EXPECT_EQ(lines[3].rfind("deals=3 ", 0), 0u) << lines[3];
    EXPECT_NE(lines[3].find(" errors=1 "), std::string::npos);
}

TEST(SolveTool, NodeLimitGivesUnknownAndAnUnreadableFileFails) {
    const std::string deal = SolitaireEngine::Pyramid::DealText(SolitaireEngine::Pyramid::ShuffledDeck(3));
    FILE* pipe = popen((std::string("printf '%s\\n' '") + deal + "' | " + SOLVE_TOOL + " --stock-runs 3 --node-limit 1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    ToolRun limited;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe)) limited.out += buffer;
    // A shell pipeline ends with the status of its last command, so this is the tool's code and
    // not that of printf.
    const int status = pclose(pipe);
    limited.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    EXPECT_EQ(limited.code, 0);
    EXPECT_EQ(limited.out.rfind("unknown nodes=", 0), 0u) << limited.out;
    EXPECT_EQ(RunSolve("/no/such/file").code, 2);
}

} // namespace
