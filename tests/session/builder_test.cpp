/*
 * Tests how the command builder turns player moves and solver records into undoable commands. Fake
 * manager and viewer objects write each call to a shared journal, with M for the model side and V
 * for the view side, so a test can compare exact call order. The manager fake also works on a real
 * Solitaire, whose holder is compared with fixHolder, the containers as dealt, to prove that undo
 * restores the game. The last test drops fixed cases and plays long seeded random games through
 * the executor.
 */
#include "engine/solitaire.h"
#include "engine/utils.h"
#include "platform/error.h"
#include "platform/log.h"
#include "session/command_builder.h"
#include "session/command_executor.h"
#include "session/commands_pair.h"
#include "session/manager_commands.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/fake_board.h"
#include "tests/session/command_fakes.h"

#include <gtest/gtest.h>

namespace {

using namespace ManagerUtils;
using SolitaireEngine::Solitaire;
using SolitaireEngine::Model::ContractCommand;
using State = ContractCommand::State;
using cardelia_test::Journal;
using cardelia_test::JournalManager;
using cardelia_test::JournalViewer;

// The order of the members matters: manager and viewer take the journal, and the builder takes
// pointers to the three objects above it. They are built from top to bottom and destroyed in
// reverse.
struct BuilderFixture : ::testing::Test {
    Journal journal;
    Solitaire solitaire{cardelia_test::OrderedDeck(), {}};
    JournalManager manager{journal, &solitaire};
    JournalViewer viewer{journal};
    CommandBuilder builder{&solitaire, &manager, &viewer};

    void Run(std::vector<CommandPtr>& commands) {
        for (auto& command : commands) command->execute();
    }
};

TEST_F(BuilderFixture, MoveThatUncoversAFaceDownCardTurnsItAndUndoTurnsItBack) {
    // Card 3 lies on the face-down card 2 in container 6.
    CommandPtr move = builder.CreateMoveCardAndTryOpenParentCommand(3, -101, -107, true);
    move->execute();
    EXPECT_EQ(journal,
              (Journal{"M.Move(3,-101)", "M.TurnCard(2)", "V.MoveCard(3,-101,true,false)", "V.TurnCard(-107)"}));
    EXPECT_TRUE(solitaire.data.IdAnalizator(2).card.isOpened);
    EXPECT_TRUE(solitaire.data.IdAnalizator(3).isInThron);
    journal.clear();
    move->unexecute();
    // Undo is the exact mirror of execute: the last call is taken back first, so the view goes
    // before the model. The view returns card 3 to container id -107, the model to its parent card
    // 2.
    EXPECT_EQ(journal, (Journal{"V.TurnCard(-107)", "V.MoveCard(3,-107,true,false)", "M.TurnCard(2)", "M.Move(3,2)"}));
    EXPECT_EQ(solitaire.data.holder, solitaire.data.fixHolder);
}

TEST_F(BuilderFixture, MoveOverAFaceUpOrBaseParentHasNoTurn) {
    CommandPtr move = builder.CreateMoveCardAndTryOpenParentCommand(1, -101, -105, false); // parent is -105
    move->execute();
    EXPECT_EQ(journal, (Journal{"M.Move(1,-101)", "V.MoveCard(1,-101,false,false)"}));
    journal.clear();
    // Card 3 still lies on the face-down card 2, as the first move touched card 1 alone. The same
    // situation gave a turn in the test above, so its absence here is due to the builder method.
    CommandPtr unitar = builder.CreateUnitarMoveCommand(3, -102, -107, true); // never turns
    unitar->execute();
    EXPECT_EQ(journal, (Journal{"M.Move(3,-102)", "V.MoveCard(3,-102,true,false)"}));
}

TEST_F(BuilderFixture, DeckAndTurnBuilders) {
    struct Case {
        int times;
        int draws;
    };
    // Counts 1 to 3 draw that many times, while 4 and 0 fall back to a single draw. Each shift is
    // undone at the end of its round, so the next count starts from the dealt deck.
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 1}, Case{0, 1}}) {
        journal.clear();
        CommandPtr shift = builder.CreateShiftDeckCommand(c.times);
        shift->execute();
        Journal expected;
        for (int i = 0; i < c.draws; ++i) expected.insert(expected.end(), {"M.ShiftDeck", "V.ShiftDeck(true)"});
        EXPECT_EQ(journal, expected) << c.times;
        shift->unexecute();
    }
    EXPECT_EQ(solitaire.data.holder, solitaire.data.fixHolder);
    journal.clear();
    builder.CreateUnitarTurnCardCommand(8)->execute();
    builder.CreateTurnDeckCommand()->execute();
    EXPECT_EQ(journal, (Journal{"M.TurnCard(8)", "V.TurnCard(8)", "M.ReverseDeck(false)", "V.TurnDeck(true)"}));
    EXPECT_TRUE(builder.IsIdInThronOrThronBase(-103));
    EXPECT_TRUE(builder.IsIdInCommunityOrCommunityBase(8));
    // No command has set either flag for card 8, so both start out clear.
    EXPECT_FALSE(builder.GetThronCardMove(8));
    EXPECT_FALSE(builder.GetCommunityCardMove(8));
}

TEST_F(BuilderFixture, ConverterOutputs) {
    // Converting a Move record looks the card up on the board, so one must exist here even though
    // the other records do without it.
    cardelia_test::FakeBoard board;
    board.PutOnSlot(4, 5, 5, 0); // the board shows card 5 on slot -109
    struct Case {
        const char* name;
        std::vector<ContractCommand> records;
        bool isOneCard;
        std::size_t entries;
        Journal journal;
    };
    // The entry count is what separates the two game kinds. Two draws in a one-card game become
    // two commands, which can be undone one at a time; in a three-card game they are one command.
    // The journal is the same in both. Nothing records leave no entry at all.
    const std::vector<Case> cases = {
        {"only Nothing records", {ContractCommand(), ContractCommand(State::Nothing, 4, 5)}, true, 0, {}},
        {"move", {ContractCommand(State::Move, 5, -101)}, true, 1, {"M.Move(5,-101)", "V.MoveCard(5,-101,true,false)"}},
        {"turn", {ContractCommand(State::TurnCard, 9)}, false, 1, {"M.TurnCard(9)", "V.TurnCard(9)"}},
        {"one draw", {ContractCommand(State::ShiftDeckOnece)}, false, 1, {"M.ShiftDeck", "V.ShiftDeck(true)"}},
        {"two draws, one-card",
         {ContractCommand(State::ShiftDeckTwice)},
         true,
         2,
         {"M.ShiftDeck", "V.ShiftDeck(true)", "M.ShiftDeck", "V.ShiftDeck(true)"}},
        {"two draws, three-card",
         {ContractCommand(State::ShiftDeckTwice)},
         false,
         1,
         {"M.ShiftDeck", "V.ShiftDeck(true)", "M.ShiftDeck", "V.ShiftDeck(true)"}},
        {"three draws, one-card",
         {ContractCommand(State::ShiftDeckThird)},
         true,
         3,
         {"M.ShiftDeck", "V.ShiftDeck(true)", "M.ShiftDeck", "V.ShiftDeck(true)", "M.ShiftDeck", "V.ShiftDeck(true)"}},
        {"three draws, three-card",
         {ContractCommand(State::ShiftDeckThird)},
         false,
         1,
         {"M.ShiftDeck", "V.ShiftDeck(true)", "M.ShiftDeck", "V.ShiftDeck(true)", "M.ShiftDeck", "V.ShiftDeck(true)"}},
        {"deck turn", {ContractCommand(State::ReverseDeck)}, true, 1, {"M.ReverseDeck(false)", "V.TurnDeck(true)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to the deal, so that one case's moves and turns do not carry over into the next.
        solitaire.Restart();
        auto commands = builder.ConvertContractCommandToICommand(c.records, c.isOneCard);
        EXPECT_EQ(commands.size(), c.entries);
        // Cleared after the conversion, so the journal holds just what executing the commands
        // wrote.
        journal.clear();
        Run(commands);
        EXPECT_EQ(journal, c.journal);
    }
}

TEST_F(BuilderFixture, MoveRecordsReadTheBoardParent) {
    cardelia_test::FakeBoard board;
    board.PutOnSlot(4, 5, 5, 0);
    platform::LogCapture log;
    auto commands = builder.ConvertContractCommandToICommand({ContractCommand(State::Move, 5, -101)}, true);
    EXPECT_TRUE(log.Contains("Move Game"));
    Run(commands);
    journal.clear();
    commands[0]->unexecute();
    // The old place is named in two ways: the view gets -109, the slot set up on the board, and
    // the model gets the parent card 4.
    EXPECT_EQ(journal, (Journal{"V.MoveCard(5,-109,true,false)", "M.Move(5,4)"}));
}

TEST_F(BuilderFixture, MoveRecordOfACardTheBoardLacksRaises) {
    try {
        // This test makes no FakeBoard, so the lookup of card 5 must raise. The FAIL after it is
        // reached only if nothing was thrown.
        builder.ConvertContractCommandToICommand({ContractCommand(State::Move, 5, -101)}, true);
        FAIL() << "converted without a board";
    } catch (const platform::GameError& error) {
        EXPECT_STREQ(error.what(), "Can't find card with id 5");
    }
}

TEST_F(BuilderFixture, AutoCompleteConverterWrapsEveryEntry) {
    cardelia_test::FakeBoard board;
    board.PutOnSlot(4, 5, 5, 0);
    platform::LogCapture log;
    const std::vector<ContractCommand> records = {
        ContractCommand(State::Move, 5, -101),  ContractCommand(State::Nothing),
        ContractCommand(State::TurnCard, 9),    ContractCommand(State::ShiftDeckTwice),
        ContractCommand(State::ShiftDeckThird), ContractCommand(State::ReverseDeck)};
    for (bool isStandardGame : {true, false}) {
        auto commands = builder.ConvertAutoCompleteContractCommandToICommand(records, isStandardGame);
        // Six records give five entries, as the Nothing record is dropped. Each draw record stays
        // a single entry for both values of isStandardGame, unlike with the other converter.
        ASSERT_EQ(commands.size(), 5u);
        // The dynamic casts here are what justify the static casts below.
        for (const auto& command : commands) ASSERT_NE(dynamic_cast<CommandsPair*>(command.get()), nullptr);
        auto* move = static_cast<CommandsPair*>(commands[0].get());
        // Only the move is paired with a score command, and its score is 0. The other entries keep
        // an empty second half, which the pair must be able to execute.
        auto* score = dynamic_cast<ScoringCommand*>(move->command2.get());
        ASSERT_NE(score, nullptr);
        EXPECT_EQ(score->score, 0);
        for (std::size_t i = 1; i < commands.size(); ++i)
            EXPECT_EQ(static_cast<CommandsPair*>(commands[i].get())->command2, nullptr);
        solitaire.Restart();
        journal.clear();
        Run(commands);
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "M.ShiftDeck"), 5)
            << "two then three draws, even one-card";
        // The move writes entries 0 and 1, one for the model and one for the view, so its score
        // comes third.
        EXPECT_EQ(journal[2], "M.Score(0)");
    }
    EXPECT_TRUE(log.Contains("Move Game 1"));
}

// A long random play of model commands, each executed through the executor and then all undone newest
// first, gives back exactly the dealt containers. Only steps that are meant to be reversible are played:
// a draw only of cards still face down at the deck's bottom, a deck turn only when every deck card is up, a
// move flag only when it is clear, and no move of the deck's bottom card (its parent, the deck's own id,
// is no destination the model accepts).
TEST(ModelCommandsProperty, RandomPlayUndoneInReverseRestoresTheDeal) {
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        SolitaireEngine::Utility::Utils pick(seed);
        // The global seed is set just around the deal, which makes the deal repeatable, and is
        // then cleared so that it does not affect later code. The choice of steps has its own
        // generator with the same seed.
        SolitaireEngine::Utility::Utils::SetGlobalSeed(seed);
        Solitaire solitaire; // a random deal
        SolitaireEngine::Utility::Utils::ClearGlobalSeed();
        Journal journal;
        JournalManager manager(journal, &solitaire);
        JournalViewer viewer(journal);
        CommandBuilder builder(&solitaire, &manager, &viewer);
        CommandExecutor executor;
        platform::LogCapture quiet; // every undo logs a line
        // The list mixes container ids used above with numbers such as -300 and 999 that are
        // neither cards nor those containers. A move to a place the model does not accept must
        // still be undone without harm.
        const std::vector<int> places = {-101, -102, -103, -104, -105, -108, -111, -100, -99, -300, 999};
        int changedSteps = 0;
        for (int step = 0; step < 1500; ++step) {
            // A full copy, because the step changes the containers in place. The deck below is a
            // reference and shows the live state.
            const auto before = solitaire.data.holder;
            const int card = pick.random.Next(1, 53);
            const auto& deck = solitaire.data.holder[0].element;
            CommandPtr command;
            switch (pick.random.Next(0, 7)) {
            case 0:
            case 1: {
                const auto found = solitaire.data.IdAnalizator(card);
                // Leaving the switch without a command makes the step a no-op, which the check
                // after the switch skips.
                if (found.isInDeck && found.isFirst) break;
                const int to = pick.random.Next(0, 3) == 0 ? pick.random.Next(1, 53) : pick.RandomElement(places);
                command = builder.CreateMoveCardAndTryOpenParentCommand(card, to, -1, true);
                break;
            }
            case 2: command = builder.CreateUnitarTurnCardCommand(card); break;
            case 3: {
                // Draws of up to three cards, each of them still face down at the bottom.
                int closedAtBottom = 0;
                // Counts from index 0 up to the first open card. With closed, closed, open the
                // count is 2, so one or two draws are played and three are skipped.
                while (closedAtBottom < static_cast<int>(deck.size()) &&
                       !deck[static_cast<std::size_t>(closedAtBottom)].isOpened)
                    ++closedAtBottom;
                const int times = pick.random.Next(1, 4);
                if (times <= closedAtBottom) command = builder.CreateShiftDeckCommand(times);
                break;
            }
            case 4:
                if (solitaire.IsDeckOpenedAllCards()) command = builder.CreateTurnDeckCommand();
                break;
            case 5:
                // The second flag is tried only when the first is already set. If both are set,
                // the step does nothing.
                if (!solitaire.GetThronCardMove(card)) command = std::make_unique<SetThronCradCommand>(&manager, card);
                else if (!solitaire.GetCommunityCardMove(card))
                    command = std::make_unique<SetCommunityCardCommand>(&manager, card);
                break;
            case 6: command = std::make_unique<ScoringCommand>(&manager, 5); break;
            }
            if (!command) continue;
            // The executor takes ownership of the command and keeps it for the undo loop at the
            // end.
            executor.Execute(std::move(command), true);
            if (solitaire.data.holder != before) ++changedSteps;
        }
        // Without this floor the test could pass with commands that do nothing, since an unchanged
        // model also equals the deal. Steps that leave the containers as they were are not
        // counted.
        EXPECT_GT(changedSteps, 500) << "the play really changed the model";
        EXPECT_NE(solitaire.data.holder, solitaire.data.fixHolder);
        while (executor.HasCommands()) executor.Unexecute();
        // The comparison comes after the last undo, so an error in any single step that later
        // undos do not hide shows up here.
        EXPECT_EQ(solitaire.data.holder, solitaire.data.fixHolder);
    }
}

} // namespace
