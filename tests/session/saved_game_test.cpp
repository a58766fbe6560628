/*
 * Checks that a game in progress survives being written as text and read again. SampleGame
 * supplies a filled record that is compared member by member after a round trip and then damaged
 * in one place at a time to see that the reader refuses it with a reason. The command tests cover
 * the history: commands are turned into JSON trees, rebuilt against the same targets and compared
 * by the calls they make. The last test covers the serial numbers by which kept commands are told
 * apart.
 */
#include "session/saved_game.h"

#include "engine/deal_text.h"
#include "engine/solitaire.h"
#include "platform/json.h"
#include "session/command_builder.h"
#include "session/command_executor.h"
#include "session/commands_pair.h"
#include "session/manager_commands.h"
#include "session/move_multi_card_command.h"
#include "session/view_commands.h"
#include "tests/engine/engine_fixture.h"
#include "tests/session/command_fakes.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using namespace ManagerUtils;
using platform::Json;
using session::SavedGame;
using cardelia_test::Journal;
using cardelia_test::JournalBoardHooks;
using cardelia_test::JournalManager;
using cardelia_test::JournalViewer;

// A saved game with every member away from its default.
SavedGame SampleGame() {
    // The values also have to agree with one another, because the reader checks them: the order
    // must list the deal's 52 cards once each, and a daily game needs its day.
    SavedGame game;
    game.deal = SolitaireEngine::ConvertDeckToString(cardelia_test::OrderedDeck());
    game.solution = "1:45:7*3:-1:-1";
    game.dealtOrder.resize(52);
    // Filled from the back, so the order reads 52, 51, down to 1: still a full set of cards, but
    // one that can't be mistaken for plain counting order.
    std::iota(game.dealtOrder.rbegin(), game.dealtOrder.rend(), 1);
    // A history entry is stored as the JSON text of one command tree. This one pairs a model move
    // with the view move of the same card, so nested commands are covered as well.
    game.history.push_back(
        platform::WriteJson(Json{{"k", "pair"},
                                 {"a", {{"k", "mMove"}, {"id", 29}, {"to", -99}, {"from", 52}}},
                                 {"b", {{"k", "move"}, {"id", 29}, {"to", -99}, {"from", 3}, {"anim", true}}}}));
    game.history.push_back(platform::WriteJson(Json{{"k", "row"}}));
    game.moves = 17;
    game.score = -40;
    // A value that a float holds exactly, so writing it as text has no rounding to hide behind.
    game.timer = 83.25f;
    game.countDeckTurn = 2;
    game.isGameStarted = true;
    game.isAllowFinish = false;
    game.isAllowAutoComplete = false;
    game.paidRows = {6, 5};
    game.paidRemovals = {13, 26, 1};
    game.indexClearRow = 4;
    game.stockRunsLeft = 1;
    game.mode.isOneCardSet = true;
    game.mode.isClearAllMode = true;
    game.mode.randomDeal = true;
    game.mode.isCalendarGame = true;
    game.mode.calendarData = {"deal text", "solution text"};
    // With isCalendarGame set, the day may not be 0; a case further down relies on this.
    game.mode.calendarGameDay = 3;
    game.mode.calendarGameMonth = 11;
    game.mode.calendarGameYear = 2026;
    game.mode.calendarTryEarnPoints = 250;
    game.mode.calendarIsOneCardSet = true;
    return game;
}

// Members are compared one by one, so a new member of SavedGame needs a value in SampleGame and a
// line here, or its loss would go unnoticed.
TEST(SavedGameText, WhatIsWrittenReadsBackMemberForMember) {
    const SavedGame game = SampleGame();
    session::SavedGameReading reading = session::ReadSavedGame(session::WriteSavedGame(game));
    // Stops the test here when no game came back, since the next line dereferences it, and prints
    // the reader's own reason.
    ASSERT_TRUE(reading.game) << reading.error;
    const SavedGame& back = *reading.game;
    EXPECT_EQ(back.deal, game.deal);
    EXPECT_EQ(back.solution, game.solution);
    EXPECT_EQ(back.dealtOrder, game.dealtOrder);
    EXPECT_EQ(back.history, game.history);
    EXPECT_EQ(back.moves, 17);
    EXPECT_EQ(back.score, -40);
    EXPECT_FLOAT_EQ(back.timer, 83.25f);
    EXPECT_EQ(back.countDeckTurn, 2);
    EXPECT_TRUE(back.isGameStarted);
    EXPECT_FALSE(back.isAllowFinish);
    EXPECT_FALSE(back.isAllowAutoComplete);
    EXPECT_EQ(back.paidRows, game.paidRows);
    EXPECT_EQ(back.paidRemovals, game.paidRemovals);
    EXPECT_EQ(back.indexClearRow, 4);
    EXPECT_EQ(back.stockRunsLeft, 1);
    EXPECT_TRUE(back.mode.isOneCardSet && back.mode.isClearAllMode && back.mode.randomDeal && back.mode.isCalendarGame);
    EXPECT_EQ(back.mode.calendarData, game.mode.calendarData);
    EXPECT_EQ(back.mode.calendarGameDay, 3);
    EXPECT_EQ(back.mode.calendarGameMonth, 11);
    EXPECT_EQ(back.mode.calendarGameYear, 2026);
    EXPECT_EQ(back.mode.calendarTryEarnPoints, 250);
    EXPECT_TRUE(back.mode.calendarIsOneCardSet);
}

// Each case changes one member of a sound file; the reader must refuse it and say why.
TEST(SavedGameText, AFileThatDoesNotPassGivesNoGameAndTheReason) {
    struct Case {
        const char* what;
        // Edits the parsed tree in place, which keeps the rest of the file valid and ties the
        // refusal to this one change.
        std::function<void(Json&)> damage;
        // Only a part of the expected message; the reader may add details such as the name of the
        // member around it.
        const char* reason;
    };
    // Some cases sit just past a limit: paid row 7, row index 7, card 53 of 52. The moves value
    // 4294967296 is 2 to the power of 32, which would turn into 0 if it were cut to a 32-bit int
    // before the range check, so the check has to come first. Copying the second card of the order
    // over the first gives 51, 51, 50 and so on, which keeps the length right but repeats a value.
    const Case cases[] = {
        {"older format", [](Json& j) { j["version"] = 0; }, "saved by another version of the game (format 0"},
        {"newer format", [](Json& j) { j["version"] = 2; }, "saved by another version of the game (format 2"},
        {"no version", [](Json& j) { j.erase("version"); }, "no member version"},
        {"version as text", [](Json& j) { j["version"] = "1"; }, "saved by another version of the game"},
        {"deal cut short", [](Json& j) { j["deal"] = j["deal"].get<std::string>().substr(0, 40); },
         "the deal can't be read"},
        {"bad solution", [](Json& j) { j["solution"] = "9:1:1"; }, "the deal can't be read"},
        {"order names a card twice", [](Json& j) { j["dealtOrder"][0] = j["dealtOrder"][1]; }, "names a value twice"},
        {"order one card short", [](Json& j) { j["dealtOrder"].erase(j["dealtOrder"].size() - 1); },
         "does not list the deal's 52 cards"},
        {"order names card 53", [](Json& j) { j["dealtOrder"][0] = 53; }, "out of range"},
        {"history not a list", [](Json& j) { j["history"] = Json::object(); }, "history is not a list"},
        {"unknown command", [](Json& j) { j["history"][0]["k"] = "teleport"; }, "unknown kind \"teleport\""},
        {"move without its card", [](Json& j) { j["history"][0]["b"].erase("id"); }, "no member id"},
        {"empty entry", [](Json& j) { j["history"].push_back(nullptr); }, "a history entry is empty"},
        {"nested too deep",
         [](Json& j) {
             // Wraps one row command in 40 pairs. Each level has a valid form, so the depth alone
             // is the reason to refuse it; a reader that recursed without a limit would let a file
             // decide how much stack it uses.
             Json tree = {{"k", "row"}};
             for (int i = 0; i < 40; ++i) tree = Json{{"k", "pair"}, {"a", tree}, {"b", nullptr}};
             j["history"].push_back(tree);
         },
         "nested too deep"},
        {"negative moves", [](Json& j) { j["moves"] = -1; }, "moves is out of range"},
        {"moves past int", [](Json& j) { j["moves"] = 4294967296u; }, "moves is out of range"},
        {"moves as text", [](Json& j) { j["moves"] = "7"; }, "moves is not an integer"},
        {"negative clock", [](Json& j) { j["timer"] = -3.0; }, "timer is not a number of seconds"},
        {"row 7 paid", [](Json& j) { j["paidRows"].push_back(7); }, "out of range"},
        {"row index past the apex", [](Json& j) { j["indexClearRow"] = 7; }, "indexClearRow is out of range"},
        {"flag as number", [](Json& j) { j["isGameStarted"] = 1; }, "isGameStarted is not true or false"},
        {"daily without its day", [](Json& j) { j["calendarGameDay"] = 0; }, "a daily challenge without its day"},
    };
    // Parsed once and copied for each case, so the damage of one case does not carry over to the
    // next.
    const Json sound = *platform::ParseJson(session::WriteSavedGame(SampleGame()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json damaged = sound;
        c.damage(damaged);
        // Goes back through text, so the damaged game takes the same way in as a real file.
        session::SavedGameReading reading = session::ReadSavedGame(platform::WriteJson(damaged));
        EXPECT_FALSE(reading.game);
        EXPECT_NE(reading.error.find(c.reason), std::string::npos) << reading.error;
    }
    // Input that is cut short or is not a JSON object. Only the refusal is checked, not its
    // wording.
    for (const char* text : {"", "{", "[]", "null", "{\"version\":1"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(session::ReadSavedGame(text).game);
    }
}

// The commands of a game built by the command builder, written out and built again from the text, make the
// same calls on their targets as the originals, executed and undone.
TEST(SavedGameCommands, ACommandBuiltAgainFromItsTreeDoesWhatTheOriginalDid) {
    Journal journal;
    SolitaireEngine::Solitaire solitaire{cardelia_test::OrderedDeck(), {}};
    // No facade is given, so running the commands changes nothing in the solitaire that the
    // builder was given; the original and the rebuilt command start from the same model.
    JournalManager manager{journal, nullptr};
    JournalViewer viewer{journal};
    JournalBoardHooks hooks{journal};
    CommandBuilder builder{&solitaire, &manager, &viewer};

    // A mix of what the builder makes and commands put together by hand, so that nesting, a pair
    // with an absent half and the model, view and board targets are all covered.
    std::vector<CommandPtr> commands;
    commands.push_back(builder.CreateMoveCardAndTryOpenParentCommand(3, -101, -107, true));
    commands.push_back(builder.CreateShiftDeckCommand(3));
    commands.push_back(builder.CreateTurnDeckCommand());
    // The flag makes the group count a stock run, so executing and undoing it must also give the
    // same board hook calls after rebuilding.
    auto removal = std::make_unique<MoveMultiCardCommand>(true);
    removal->AddComand(builder.CreateUnitarMoveCommand(13, -300, -120, false));
    removal->AddComand(std::make_unique<ScoringCommand>(&manager, 25));
    removal->AddComand(std::make_unique<ClearRowCommand>());
    removal->AddComand(std::make_unique<SetThronCradCommand>(&manager, 13));
    removal->AddComand(std::make_unique<SetCommunityCardCommand>(&manager, 12));
    commands.push_back(std::move(removal));
    commands.push_back(std::make_unique<CommandsPair>(builder.CreateUnitarTurnCardCommand(5), nullptr));

    for (CommandPtr& command : commands) {
        SCOPED_TRACE(command->ToString());
        std::optional<Json> tree = session::CommandToJson(*command);
        ASSERT_TRUE(tree);
        // Through the file's text, as a resumed game reads it.
        std::optional<Json> read = platform::ParseJson(platform::WriteJson(*tree));
        ASSERT_TRUE(read);
        std::string error;
        // The tree holds no pointers, so the targets are handed in again; the rebuilt command
        // calls the same manager and viewer as the original.
        CommandPtr again = session::CommandFromJson(*read, &manager, &viewer, &error);
        ASSERT_TRUE(again) << error;
        // Writing the rebuilt command must give the same tree, which catches a member that was
        // read wrongly but does not show in the calls.
        EXPECT_EQ(session::CommandToJson(*again), tree);

        // Both commands run a full execute and undo from an empty journal, which makes the two
        // recordings comparable line by line.
        journal.clear();
        command->execute();
        command->unexecute();
        const Journal first = journal;
        journal.clear();
        again->execute();
        again->unexecute();
        // Without this, two commands that did nothing at all would pass as equal.
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(journal, first);
    }
}

// Commands that can't be undone have no place in an undo history, so CommandToJson gives an empty
// result for them instead of a tree.
TEST(SavedGameCommands, AHintOrAShakeIsNoCommandTheFileHolds) {
    Journal journal;
    JournalViewer viewer{journal};
    EXPECT_FALSE(session::CommandToJson(MoveHintCommand(&viewer, 3, 4)));
    EXPECT_FALSE(session::CommandToJson(ShakeCardCommand(&viewer, 3)));
    // A pair holding one is not written either: its half would be lost.
    CommandsPair pair(std::make_unique<ShakeCardCommand>(&viewer, 3), nullptr);
    // The refusal has to travel up from the half to the whole pair, even though the pair itself is
    // a kind the file can hold.
    EXPECT_FALSE(session::CommandToJson(pair));
}

} // namespace

namespace {

// The saved game keeps the text of each history entry by its command's number: an undo followed by a new
// command (which may take the undone one's memory) must give the new one a number of its own.
TEST(SavedGameCommands, EachKeptCommandHasItsOwnNumberAcrossUndoAndReset) {
    // Keeps two commands, runs a hint without keeping it, undoes the second and keeps a third. The
    // third must not get the number of the undone one, or the text saved for that one would be
    // taken for the new command's.
    Journal journal;
    JournalViewer viewer{journal};
    CommandExecutor executor;
    executor.Execute(std::make_unique<TurnCardCommand>(&viewer, 1), true);
    executor.Execute(std::make_unique<TurnCardCommand>(&viewer, 2), true);
    executor.Execute(std::make_unique<MoveHintCommand>(&viewer, 2, 3), false);
    // The hint ran but was not kept, so it has no entry among the serials.
    ASSERT_EQ(executor.executedSerials.size(), 2u);
    const uint64_t undone = executor.executedSerials.back();
    executor.Unexecute();
    executor.Execute(std::make_unique<TurnCardCommand>(&viewer, 3), true);
    // The two lists run in parallel, entry by entry, so undo has to shorten both.
    ASSERT_EQ(executor.executedSerials.size(), executor.executedCommands.size());
    EXPECT_NE(executor.executedSerials.back(), undone);
    // Numbers grow with the order of execution, so the older command has the lower one.
    EXPECT_LT(executor.executedSerials.front(), executor.executedSerials.back());
    executor.Reset();
    EXPECT_TRUE(executor.executedSerials.empty());
    executor.Execute(std::make_unique<TurnCardCommand>(&viewer, 4), true);
    // Reset empties the list but does not start the numbering again: the first command after it
    // still gets a number above the one undone before.
    EXPECT_GT(executor.executedSerials.back(), undone);
}

} // namespace
