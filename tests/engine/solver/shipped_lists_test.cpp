#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/deal_text.h"
#include "engine/solution_asset.h"
#include "engine/solver/board_layout.h"
#include "engine/solver/deal_maker.h"
#include "platform/json.h"
#include "tests/engine/solver/replay.h"

namespace {

using namespace SolitaireEngine::Pyramid;
namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The shipped solution text as solver steps: a move of a card onto itself is a King, onto another card a
// pair; one-card deck shifts are draws and deck turns recycles.
std::vector<Step> StepsOf(const std::vector<SolitaireEngine::Model::ContractCommand>& commands) {
    using State = SolitaireEngine::Model::ContractCommand::State;
    std::vector<Step> steps;
    for (const auto& command : commands) {
        switch (command.action) {
        case State::Move:
            steps.push_back(
                {command.idFrom == command.idTo ? StepKind::King : StepKind::Pair, command.idFrom, command.idTo});
            break;
        case State::ShiftDeckOnece: steps.push_back({StepKind::Draw}); break;
        case State::ReverseDeck: steps.push_back({StepKind::Recycle}); break;
        default: steps.push_back({StepKind::Draw, -2, -2}); break; // no such step: the replay refuses it
        }
    }
    return steps;
}

class ShippedList : public testing::TestWithParam<const char*> {};

// Every deal of the list wins under one stock run in clear-all mode when its recorded line is played on the
// table the board deals in random mode, and the file keeps the deal-list format line by line.
TEST_P(ShippedList, EveryRecordedLineWinsItsDealUnderOneStockRunClearingAll) {
    const std::string text = ReadText(fs::path(CARDELIA_SOURCE_DIR) / "content" / GetParam());
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(text.back(), '\n');
    std::size_t lines = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        ++lines;
        ASSERT_GT(at, 0u);
        ASSERT_EQ(text[at - 1], '\r') << "line " << lines;
    }
    ASSERT_EQ(lines % 2, 0u);

    SolitaireEngine::SolutionAsset asset(text, GetParam());
    ASSERT_GE(asset.Count(), 1000);
    ASSERT_EQ(static_cast<std::size_t>(asset.Count()), lines / 2);
    const SolveOptions hardest{.stockRuns = 1, .completion = Completion::ClearAll};
    std::set<std::string> deals;
    for (int k = 0; k < asset.Count(); ++k) {
        const SolitaireEngine::DealTexts texts = asset.Get(k);
        EXPECT_TRUE(deals.insert(texts.deal).second) << "deal " << k << " repeats an earlier one";
        const auto cards = SolitaireEngine::CalendarParser::DeckParse(texts.deal);
        const auto steps = StepsOf(SolitaireEngine::CalendarParser::SolutionCommandsParse(texts.solution));
        EXPECT_EQ(DealText(LaidCards(cards)), texts.deal) << "deal " << k; // only the row tops opened
        ASSERT_EQ(cardelia_test::ReplayProblem(LayoutFromStartingCards(LaidCards(cards)), hardest, steps), "")
            << "deal " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Content, ShippedList, testing::Values("OneCardData.txt", "ThreeCardsData.txt"));

#ifdef STAGE_DRIVER
// The game itself, headless, plays a recorded line by taps and draw-button presses and reports the
// state at the end.
struct GameRun {
    int code = -1;
    std::string lastState;
    std::string err;
};

GameRun PlayThroughTheBoard(const std::string& deal, const std::string& solution, const std::string& name) {
    const fs::path dir = fs::temp_directory_path() /
                         ("cardelia-solver-replay-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    std::ostringstream script;
    script << "set isAutoTapMoveSet false\nset stockRuns 1\nset isClearAllMode true\n";
    script << "deal \"" << deal << "\"\nnewgame random\nidle\n";
    for (const auto& command : SolitaireEngine::CalendarParser::SolutionCommandsParse(solution)) {
        if (command.action == SolitaireEngine::Model::ContractCommand::State::Move) {
            script << "tap " << command.idFrom << "\nidle\n";
            if (command.idTo != command.idFrom) script << "tap " << command.idTo << "\nidle\n";
        } else {
            script << "draw\nidle\n";
        }
    }
    script << "state\n";
    std::ofstream(dir / "script.txt") << script.str();
    const std::string command = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ") + STAGE_DRIVER +
                                " --headless --seed 1 --data-dir " + (dir / "data").string() + " --script " +
                                (dir / "script.txt").string() + " 2>" + (dir / "err.txt").string();
    GameRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[1 << 16];
    std::string line;
    while (fgets(buffer, sizeof buffer, pipe)) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            run.lastState = line;
            line.clear();
        }
    }
    const int status = pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadText(dir / "err.txt");
    fs::remove_all(dir);
    return run;
}

// A sample of each list through the real board (the whole lists take minutes this way; the table model
// above checks every deal).
TEST(ShippedListOnTheBoard, RecordedLinesWinThroughTheScriptDriver) {
    std::vector<std::future<std::pair<std::string, GameRun>>> runs;
    for (const char* list : {"OneCardData.txt", "ThreeCardsData.txt"}) {
        SolitaireEngine::SolutionAsset asset(ReadText(fs::path(CARDELIA_SOURCE_DIR) / "content" / list), list);
        for (int k = 0; k < asset.Count(); k += asset.Count() / 4) {
            const SolitaireEngine::DealTexts texts = asset.Get(k);
            const std::string name = std::string(list) + "-" + std::to_string(k);
            runs.push_back(std::async(std::launch::async, [texts, name] {
                return std::make_pair(name, PlayThroughTheBoard(texts.deal, texts.solution, name));
            }));
        }
    }
    for (auto& future : runs) {
        const auto [name, run] = future.get();
        ASSERT_EQ(run.code, 0) << name << ": " << run.err;
        const auto state = platform::ParseJson(run.lastState);
        ASSERT_TRUE(state.has_value()) << name;
        EXPECT_TRUE((*state)["complete"].get<bool>()) << name;
        EXPECT_TRUE((*state)["won"].get<bool>()) << name;
        EXPECT_TRUE((*state)["stock"].empty()) << name;
        EXPECT_TRUE((*state)["waste"].empty()) << name;
    }
}
#endif

} // namespace
