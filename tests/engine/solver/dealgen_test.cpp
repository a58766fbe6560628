#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/deal_text.h"
#include "engine/solution_asset.h"

namespace {

namespace fs = std::filesystem;

fs::path TempFolder(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("cardelia-dealgen-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    return dir;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

pid_t Start(const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(DEALGEN));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(DEALGEN, argv.data());
        _exit(127);
    }
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Checks the deal-list shape: pairs of lines, each ending in a carriage return and a line feed, a deal text
// of 52 cards and a solution text that parses. Returns the number of deals.
int CheckList(const std::string& text) {
    int lines = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        ++lines;
        EXPECT_EQ(text[at - 1], '\r') << "line " << lines;
    }
    EXPECT_EQ(lines % 2, 0);
    EXPECT_TRUE(text.empty() || text.back() == '\n');
    SolitaireEngine::SolutionAsset asset(text, "generated");
    for (int k = 0; k < asset.Count(); ++k) {
        const auto texts = asset.Get(k);
        EXPECT_EQ(SolitaireEngine::CalendarParser::DeckParse(texts.deal).size(), 52u);
        EXPECT_GE(SolitaireEngine::CalendarParser::SolutionCommandsParse(texts.solution).size(), 28u);
    }
    EXPECT_EQ(asset.Count(), lines / 2);
    return asset.Count();
}

TEST(Dealgen, WritesBothListsAndTheSameDealsWhateverTheNumberOfJobs) {
    const fs::path one = TempFolder("one");
    const fs::path three = TempFolder("three");
    ASSERT_EQ(Wait(Start({"--one-card", "2", "--three-cards", "1", "--seed", "8", "--out", one.string()})), 0);
    ASSERT_EQ(
        Wait(Start({"--one-card", "2", "--three-cards", "1", "--seed", "8", "--jobs", "3", "--out", three.string()})),
        0);
    const std::string oneCard = ReadText(one / "OneCardData.txt");
    const std::string threeCards = ReadText(one / "ThreeCardsData.txt");
    EXPECT_EQ(CheckList(oneCard), 2);
    EXPECT_EQ(CheckList(threeCards), 1);
    EXPECT_EQ(ReadText(three / "OneCardData.txt"), oneCard);
    EXPECT_EQ(ReadText(three / "ThreeCardsData.txt"), threeCards);
    // The two lists are separate runs: they do not start with the same deal.
    EXPECT_NE(oneCard.substr(0, oneCard.find('\r')), threeCards.substr(0, threeCards.find('\r')));
    fs::remove_all(one);
    fs::remove_all(three);
}

// The shipped lists were made with --seed 2026; the generator must still make them, whatever its solver
// has learnt since (a "too easy" judged by the solver's own count once dropped the 13th deal of the list).
TEST(Dealgen, SeedOfTheShippedListsMakesTheirFirstDealsAgain) {
    const fs::path dir = TempFolder("shipped");
    ASSERT_EQ(
        Wait(Start({"--one-card", "14", "--three-cards", "3", "--seed", "2026", "--jobs", "2", "--out", dir.string()})),
        0);
    for (const char* list : {"OneCardData.txt", "ThreeCardsData.txt"}) {
        const std::string made = ReadText(dir / list);
        const std::string shipped = ReadText(fs::path(CARDELIA_SOURCE_DIR) / "content" / list);
        ASSERT_FALSE(made.empty()) << list;
        EXPECT_EQ(shipped.substr(0, made.size()), made) << list;
    }
    fs::remove_all(dir);
}

TEST(Dealgen, CtrlCLeavesAValidListOfTheDealsDone) {
    const fs::path dir = TempFolder("stop");
    const pid_t pid = Start({"--one-card", "1000000", "--jobs", "2", "--out", dir.string()});
    const fs::path file = dir / "OneCardData.txt";
    // Wait for the first deal to be written (the file is flushed after every deal).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline && ReadText(file).find('\n') == std::string::npos)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(pid, SIGINT);
    EXPECT_EQ(Wait(pid), 130);
    EXPECT_GE(CheckList(ReadText(file)), 1);
    fs::remove_all(dir);
}

TEST(Dealgen, RefusesBadArguments) {
    EXPECT_EQ(Wait(Start({})), 2);
    EXPECT_EQ(Wait(Start({"--one-card", "many"})), 2);
    EXPECT_EQ(Wait(Start({"--jobs", "0", "--one-card", "1"})), 2);
}

TEST(Dealgen, ANodeLimitThatProvesNoDealEndsWithAnError) {
    const fs::path dir = TempFolder("hopeless");
    // The test's own time limit (ctest) catches a run that never ends.
    EXPECT_EQ(Wait(Start({"--one-card", "1", "--node-limit", "1", "--jobs", "2", "--out", dir.string()})), 1);
    fs::remove_all(dir);
}

} // namespace
