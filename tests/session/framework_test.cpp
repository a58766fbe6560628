/*
 * Checks how undoable commands, the containers that group them and the runners that play them
 * behave, with the journal as the record of what ran. Leaf commands log their names, so order can
 * be tested without a game, while the model and view commands run against the journalling fakes.
 * The main rules are that execute and unexecute alternate, that groups undo in reverse and that a
 * command that raised is not kept. The updater tests call Update by hand and fake card movement
 * with a flag, so a frame passes only when the test asks for one.
 */
#include "platform/error.h"
#include "platform/log.h"
#include "session/command_executor.h"
#include "session/command_list_executor.h"
#include "session/command_list_updater.h"
#include "session/commands_pair.h"
#include "session/manager_commands.h"
#include "session/move_multi_card_command.h"
#include "session/view_commands.h"
#include "tests/engine/fake_board.h"
#include "tests/session/command_fakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace ManagerUtils;
using cardelia_test::Journal;
using cardelia_test::JournalBoardHooks;
using cardelia_test::JournalManager;
using cardelia_test::JournalViewer;

// Turns a raised GameError into its text so a test can compare messages. Other exception types
// pass through and fail the test.
std::string RaisedText(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::GameError& error) {
        return error.what();
    }
    // A text that matches none of the expected messages, so a missing error shows up as a failed
    // comparison.
    return "(nothing raised)";
}

// A leaf command that writes its name into the journal.
class Leaf : public UndoableCommand {
public:
    Leaf(Journal& journal, std::string name) : journal(journal), name(std::move(name)) {}
    std::string ToString() const override { return name; }
    Journal& journal;
    std::string name;

protected:
    void Do() override { journal.push_back("do " + name); }
    void Undo() override { journal.push_back("undo " + name); }
};

// Raises from Do, to show what state a command and an executor are left in when the work breaks
// off.
class Failing : public UndoableCommand {
protected:
    void Do() override { platform::Raise("work failed"); }
    void Undo() override {}
};

CommandPtr MakeLeaf(Journal& journal, const std::string& name) { return std::make_unique<Leaf>(journal, name); }

// Takes each command through early undo, execute, second execute, undo and execute again. The two
// wrong calls must raise and leave the journal as it was.
TEST(CommandGuard, EveryUndoableCommandRefusesARepeatAndAnEarlyUndo) {
    Journal journal;
    JournalManager manager(journal);
    JournalViewer viewer(journal);
    JournalBoardHooks hooks(journal);
    // Holds a factory instead of a command, because the state under test belongs to the instance
    // and each case has to start with one that has not run.
    struct Case {
        const char* name;
        std::function<CommandPtr()> make;
    };
    const Case cases[] = {
        {"MoveCardSolitCommand", [&] { return std::make_unique<MoveCardSolitCommand>(&manager, 3, 5, 2); }},
        {"TurnCardSolitCommand", [&] { return std::make_unique<TurnCardSolitCommand>(&manager, 3); }},
        {"ShiftDeckSolitCommand", [&] { return std::make_unique<ShiftDeckSolitCommand>(&manager); }},
        {"TurnDeckSolitCommand", [&] { return std::make_unique<TurnDeckSolitCommand>(&manager); }},
        {"SetThronCradCommand", [&] { return std::make_unique<SetThronCradCommand>(&manager, 3); }},
        {"SetCommunityCardCommand", [&] { return std::make_unique<SetCommunityCardCommand>(&manager, 3); }},
        {"ScoringCommand", [&] { return std::make_unique<ScoringCommand>(&manager, 50); }},
        {"MoveCardCommand", [&] { return std::make_unique<MoveCardCommand>(&viewer, 3, 5, 2, true); }},
        {"TurnCardCommand", [&] { return std::make_unique<TurnCardCommand>(&viewer, 3); }},
        {"ShiftDeckCommand", [&] { return std::make_unique<ShiftDeckCommand>(&viewer, true); }},
        {"TurnDeckCommand", [&] { return std::make_unique<TurnDeckCommand>(&viewer, true); }},
        {"ClearRowCommand", [&] { return std::make_unique<ClearRowCommand>(); }},
        {"CommandsPair", [&] { return std::make_unique<CommandsPair>(MakeLeaf(journal, "a"), nullptr); }},
        {"MoveMultiCardCommand", [&] { return std::make_unique<MoveMultiCardCommand>(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandPtr command = c.make();
        // Drops the lines of the case before, so the emptiness check below speaks only of this
        // command's refused undo.
        journal.clear();
        EXPECT_EQ(RaisedText([&] { command->unexecute(); }), "Cant undo command not executed yet");
        EXPECT_TRUE(journal.empty()) << "nothing changed";
        command->execute();
        // A copy, not a reference: the refused second execute is compared with the journal as it
        // stood after the first.
        const Journal afterOne = journal;
        EXPECT_EQ(RaisedText([&] { command->execute(); }), "Cant execute command already executed");
        EXPECT_EQ(journal, afterOne) << "nothing changed";
        command->unexecute();
        command->execute(); // may run again once undone
    }
}

// Hints and shakes only show something on the view, so unexecute raises a message of its own
// instead of calling the viewer. The hint also shows that the execute-once rule does not bind it.
TEST(CommandGuard, OneWayCommandsHaveNoUndo) {
    Journal journal;
    JournalViewer viewer(journal);
    MoveHintCommand hint(&viewer, 3, 9);
    hint.execute();
    hint.execute(); // a hint may be shown again
    EXPECT_EQ(journal, (Journal{"V.MoveCard(3,9,false,true)", "V.MoveCard(3,9,false,true)"}));
    EXPECT_EQ(RaisedText([&] { hint.unexecute(); }), "Hint can't be unexecuted!");
    ShakeCardCommand shake(&viewer, 4);
    shake.execute();
    EXPECT_EQ(journal.back(), "V.ShakeCard(4)");
    EXPECT_EQ(RaisedText([&] { shake.unexecute(); }), "Shake can't be unexecuted!");
}

// A command whose Do raised must not count as executed; otherwise a later undo would try to
// reverse work that was never completed.
TEST(CommandGuard, WorkThatRaisesLeavesTheCommandUnexecuted) {
    Failing failing;
    EXPECT_EQ(RaisedText([&] { failing.execute(); }), "work failed");
    EXPECT_FALSE(failing.IsExecuted());
}

// Undoing a ScoringCommand is allowed but takes no points back: score stays 50 and the journal
// still holds the single M.Score(50), so no negative score is sent either.
TEST(Commands, ScoringPointsStayAfterUndo) {
    Journal journal;
    JournalManager manager(journal);
    ScoringCommand scoring(&manager, 50);
    scoring.execute();
    EXPECT_EQ(RaisedText([&] { scoring.execute(); }), "Cant execute command already executed");
    EXPECT_EQ(manager.score, 50);
    scoring.unexecute();
    EXPECT_EQ(manager.score, 50);
    EXPECT_EQ(journal, Journal{"M.Score(50)"});
}

// Pins the calls made by execute and by unexecute. Turning a card is its own inverse, so both
// journals are the same; a move undoes by going to its origin, so (3, 5, 2) moves card 3 to 5 and
// then back to 2; the deck commands flip their flag or use a separate undo call.
TEST(Commands, EachCommandAndItsUndo) {
    Journal journal;
    JournalManager manager(journal);
    JournalViewer viewer(journal);
    struct Case {
        std::function<CommandPtr()> make;
        Journal doJournal, undoJournal;
    };
    const Case cases[] = {
        {[&] { return std::make_unique<MoveCardSolitCommand>(&manager, 3, 5, 2); }, {"M.Move(3,5)"}, {"M.Move(3,2)"}},
        {[&] { return std::make_unique<TurnCardSolitCommand>(&manager, 3); }, {"M.TurnCard(3)"}, {"M.TurnCard(3)"}},
        {[&] { return std::make_unique<ShiftDeckSolitCommand>(&manager); }, {"M.ShiftDeck"}, {"M.UndoShiftDeck"}},
        {[&] { return std::make_unique<TurnDeckSolitCommand>(&manager); },
         {"M.ReverseDeck(false)"},
         {"M.ReverseDeck(true)"}},
        {[&] { return std::make_unique<SetThronCradCommand>(&manager, 7); },
         {"M.SetThronCardMove(7,true)"},
         {"M.SetThronCardMove(7,false)"}},
        {[&] { return std::make_unique<SetCommunityCardCommand>(&manager, 7); },
         {"M.SetCommunityCardMove(7,true)"},
         {"M.SetCommunityCardMove(7,false)"}},
        {[&] { return std::make_unique<TurnCardCommand>(&viewer, 3); }, {"V.TurnCard(3)"}, {"V.TurnCard(3)"}},
        {[&] { return std::make_unique<ShiftDeckCommand>(&viewer, true); },
         {"V.ShiftDeck(true)"},
         {"V.ShiftDeck(false)"}},
        {[&] { return std::make_unique<TurnDeckCommand>(&viewer, false); }, {"V.TurnDeck(false)"}, {"V.TurnDeck(true)"}},
        {[&] { return std::make_unique<ClearRowCommand>(); }, {}, {}}, // no board hooks registered
    };
    for (const Case& c : cases) {
        CommandPtr command = c.make();
        journal.clear();
        command->execute();
        EXPECT_EQ(journal, c.doJournal);
        // Emptied between the two halves, so the undo is compared on its own and not after the
        // lines of execute.
        journal.clear();
        command->unexecute();
        EXPECT_EQ(journal, c.undoJournal);
    }
}

// Undo has to do three things: send the card back to its origin in the view, call the board's
// UndoCard hook after that, and clear the card's hide flag.
TEST(Commands, MoveCardUndoFixesTheBoardAndFreesTheCard) {
    Journal journal;
    JournalViewer viewer(journal);
    JournalBoardHooks hooks(journal);
    cardelia_test::FakeBoard board;
    auto* card = board.PutOnSlot(27, 3, 3, 0);
    // Hidden before the move, so the last check can tell that the flag was really cleared and was
    // not false from the start.
    card->hide = true;
    // The destination is -300 and the origin -132; undo swaps only the destination and keeps the
    // animation flag.
    MoveCardCommand move(&viewer, 3, -300, -132, true);
    move.execute();
    EXPECT_EQ(journal, Journal{"V.MoveCard(3,-300,true,false)"});
    journal.clear();
    move.unexecute();
    EXPECT_EQ(journal, (Journal{"V.MoveCard(3,-132,true,false)", "B.UndoCard"}));
    EXPECT_FALSE(card->hide);
}

// Executing makes no hook call; only the undo reaches the board, with one UpIndexClearRow.
TEST(Commands, ClearRowUndoStepsTheRowIndexBack) {
    Journal journal;
    JournalBoardHooks hooks(journal);
    ClearRowCommand clear;
    clear.execute();
    EXPECT_TRUE(journal.empty());
    clear.unexecute();
    EXPECT_EQ(journal, Journal{"B.UpIndexClearRow"});
    EXPECT_FALSE(clear.stockRuns);
}

// The tree is ((a, b), (c, (d, nothing))). Execution goes through it from left to right and undo
// takes the mirrored path, so d is undone first although it sits deepest. An absent second half is
// skipped when running and printed as "-".
TEST(CommandsPair, NestedPairsUndoInExactReverse) {
    Journal journal;
    CommandsPair outer(std::make_unique<CommandsPair>(MakeLeaf(journal, "a"), MakeLeaf(journal, "b")),
                       std::make_unique<CommandsPair>(MakeLeaf(journal, "c"),
                                                      std::make_unique<CommandsPair>(MakeLeaf(journal, "d"), nullptr)));
    outer.execute();
    EXPECT_EQ(journal, (Journal{"do a", "do b", "do c", "do d"}));
    journal.clear();
    outer.unexecute();
    EXPECT_EQ(journal, (Journal{"undo d", "undo c", "undo b", "undo a"}));
    EXPECT_EQ(outer.ToString(), "CommandsPair(CommandsPair(a, b), CommandsPair(c, CommandsPair(d, -)))");
}

// With the stock flag set, execute lowers the hook's count by one after the children have run, and
// undo raises it again after they are undone. Without the flag the hook is not called.
TEST(MoveMultiCardCommand, RunsInOrderAndCountsStockRuns) {
    Journal journal;
    JournalBoardHooks hooks(journal);
    for (bool stockRuns : {true, false}) {
        SCOPED_TRACE(stockRuns);
        journal.clear();
        // Set again for both rounds, so the expected values do not depend on the round before: 2
        // goes to 1 and back with the flag, and stays 2 without it.
        hooks.valueMove = 2;
        MoveMultiCardCommand multi(stockRuns);
        multi.AddComand(MakeLeaf(journal, "a"));
        multi.AddComand(MakeLeaf(journal, "b"));
        multi.execute();
        EXPECT_EQ(hooks.valueMove, stockRuns ? 1 : 2);
        multi.unexecute();
        EXPECT_EQ(hooks.valueMove, 2);
        Journal expected = {"do a", "do b", "undo b", "undo a"};
        if (stockRuns) {
            // Position 2 is just behind "do a" and "do b" and ahead of the undo lines; the
            // matching +1 goes at the very end.
            expected.insert(expected.begin() + 2, "B.SetStockRunsValueMove(-1)");
            expected.push_back("B.SetStockRunsValueMove(1)");
        }
        EXPECT_EQ(journal, expected);
    }
}

// The second argument of Execute decides whether the command joins the history. Unexecute takes
// back the newest kept command, so here it undoes a and passes over b, which ran later but was not
// kept.
TEST(CommandExecutor, HistoryAndUndo) {
    Journal journal;
    CommandExecutor executor;
    EXPECT_FALSE(executor.HasCommands());
    EXPECT_EQ(RaisedText([&] { executor.Unexecute(); }), "no commands found");

    executor.Execute(MakeLeaf(journal, "a"), true);
    executor.Execute(MakeLeaf(journal, "b"), false); // runs but is not kept
    // The error reaches the caller, and the command must not be in the history, where a later
    // Unexecute would come upon it.
    EXPECT_EQ(RaisedText([&] { executor.Execute(std::make_unique<Failing>(), true); }), "work failed");
    EXPECT_EQ(executor.executedCommands.size(), 1u) << "neither the unkept nor the failed command joined";
    // Created just before Unexecute, whose log line with the command's name is checked below.
    platform::LogCapture log;
    executor.Unexecute();
    EXPECT_EQ(journal, (Journal{"do a", "do b", "undo a"}));
    EXPECT_TRUE(log.Contains("executedCommands a"));
    EXPECT_FALSE(executor.HasCommands());

    executor.Execute(MakeLeaf(journal, "c"), true);
    // Forgets the history without calling Undo, so the last journal line is still the one c wrote
    // when it ran.
    executor.Reset();
    EXPECT_FALSE(executor.HasCommands());
    EXPECT_EQ(journal.back(), "do c") << "reset undoes nothing";
}

// Running past the end raises and executes nothing, so callers have to ask HasNext first.
TEST(CommandListExecutor, RunsInOrderAndRefusesPastTheEnd) {
    Journal journal;
    CommandListExecutor list;
    list.Add(MakeLeaf(journal, "a"));
    list.Add(MakeLeaf(journal, "b"));
    list.ExecuteNext();
    list.ExecuteNext();
    EXPECT_FALSE(list.HasNext());
    EXPECT_EQ(RaisedText([&] { list.ExecuteNext(); }), "no next command");
    EXPECT_EQ(journal, (Journal{"do a", "do b"}));
    list.Reset();
    EXPECT_EQ(list.iterator, 0);
    // With the iterator back at 0, HasNext could be true only if commands were left, so Reset
    // drops them as well as rewinding.
    EXPECT_FALSE(list.HasNext());
}

// Gives the updater tests a runner whose view of card movement is the moving flag, and counts how
// often the two callbacks are called.
struct UpdaterFixture : ::testing::Test {
    Journal journal;
    bool moving = false;
    int executedCalls = 0;
    int endCalls = 0;
    CommandListUpdater updater;

    UpdaterFixture() {
        // Reads the flag on each call, so a test can change moving between two frames and the
        // runner sees it on the next Update.
        updater.isCardMoving = [this] { return moving; };
    }
    std::vector<CommandPtr> List(std::initializer_list<const char*> names) {
        std::vector<CommandPtr> list;
        for (const char* name : names) list.push_back(MakeLeaf(journal, name));
        return list;
    }
    // Starts a list with both callbacks: the first counts executed commands, the second counts
    // ends of the list.
    void Play(std::initializer_list<const char*> names) {
        updater.ExecuteList(
            List(names), [this] { ++executedCalls; }, [this] { ++endCalls; });
    }
};

// Traces a list of two: a runs on the first frame, two frames wait while cards move, b runs on the
// next idle one, and the end comes only on a later frame with the cards at rest. The extra Update
// after it shows that the end is not reported twice.
TEST_F(UpdaterFixture, OneCommandPerIdleFrameThenTheEndOnce) {
    EXPECT_EQ(CommandListUpdater::instanse, &updater);
    Play({"a", "b"});
    updater.Update(1.0f / 60);
    EXPECT_EQ(journal, Journal{"do a"});
    EXPECT_TRUE(updater.is_hints_anim);
    moving = true; // the card set moving by "a" is still on its way
    updater.Update(1.0f / 60);
    updater.Update(1.0f / 60);
    EXPECT_EQ(journal, Journal{"do a"});
    moving = false;
    updater.Update(1.0f / 60);
    EXPECT_EQ(journal, (Journal{"do a", "do b"}));
    EXPECT_EQ(endCalls, 0);
    moving = true;
    updater.Update(1.0f / 60);
    EXPECT_EQ(endCalls, 0) << "the end waits for the last cards to land";
    moving = false;
    updater.Update(1.0f / 60);
    updater.Update(1.0f / 60);
    EXPECT_EQ(endCalls, 1);
    EXPECT_EQ(executedCalls, 2);
    EXPECT_FALSE(updater.is_hints_anim);
}

// An Update during the pause must not run the command or lose it; the first one after Continue
// runs it.
TEST_F(UpdaterFixture, PauseHoldsAndContinueResumes) {
    Play({"a"});
    updater.Pause();
    updater.Update(0.1f);
    EXPECT_TRUE(journal.empty());
    updater.Continue();
    updater.Update(0.1f);
    EXPECT_EQ(journal, Journal{"do a"});
}

// Only a has run when Reset drops b, c and both callbacks. The is_hints_anim flag is not cleared
// by Reset itself but by a later Update, so code that reads it right after Reset still sees true.
TEST_F(UpdaterFixture, ResetDropsPendingCommandsAndCallbacks) {
    Play({"a", "b", "c"});
    updater.Update(0.1f);
    updater.Reset();
    EXPECT_TRUE(updater.is_hints_anim) << "kept as it was";
    for (int frame = 0; frame < 5; ++frame) updater.Update(0.1f);
    EXPECT_EQ(journal, Journal{"do a"});
    EXPECT_EQ(endCalls, 0);
    EXPECT_FALSE(updater.is_hints_anim);
}

// After one frame b is still waiting, yet stop() calls the end callback before it returns and
// clears the flag, with no further Update needed.
TEST_F(UpdaterFixture, StopReportsTheEndAtOnce) {
    Play({"a", "b"});
    updater.Update(0.1f);
    updater.stop();
    EXPECT_EQ(endCalls, 1);
    EXPECT_FALSE(updater.is_hints_anim);
}

// The runner has to keep the callable alive until it returns: the increment after Reset still uses
// the captured this, which would be gone if Reset destroyed the running callback. The null second
// argument also shows that the per-command callback may be left out.
TEST_F(UpdaterFixture, AnEndCallbackMayResetTheRunner) {
    updater.ExecuteList(List({"a"}), nullptr, [this] {
        updater.Reset(); // drops the very callback that is running
        ++endCalls;
    });
    updater.Update(0.1f);
    updater.Update(0.1f);
    EXPECT_EQ(endCalls, 1);
    EXPECT_FALSE(updater.onCommandsListExecuted);
}

// The static pointer follows the runner's lifetime: the constructor sets it and the destructor
// clears it, so it can't be left pointing at a destroyed updater.
TEST(CommandListUpdaterInstance, ClearedWhenTheRunnerGoes) {
    {
        CommandListUpdater updater;
        EXPECT_EQ(CommandListUpdater::instanse, &updater);
    }
    EXPECT_EQ(CommandListUpdater::instanse, nullptr);
}

} // namespace
