/*
 * Runs the real game scene and checks that the board, the stage manager and the effects agree on
 * what the cards do. The base fixture fixes the screen size, settings and random seed, loads the
 * scene and steps frames until the deal has finished; the tests then press, tap or move cards
 * directly and step more frames for animations to end. One derived fixture switches to a deal with
 * a recorded solution, another renders the board without a window and compares pixel brightness.
 * Settings, seed and the instance pointers are shared by the whole process, so the fixture puts
 * settings and seed back afterwards.
 */
#include "board/solitaire_stage_view_helper_class.h"

#include "board/card_faces.h"
#include "board/card_items_deck.h"
#include "board/card_stock_runs.h"
#include "board/clear_row.h"
#include "board/stage_scene.h"
#include "board/stage_view.h"
#include "engine/utils.h"
#include "framework/services/message_manager.h"
#include "framework/services/value.h"
#include "platform/error.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/world.h"
#include "session/command_list_updater.h"
#include "session/debug_game.h"
#include "session/game_flow_dispatcher.h"
#include "session/stage_context.h"
#include "session/stage_manager.h"
#include "storage/game_settings.h"
#include "storage/sound.h"
#include "storage/stats_settings.h"
#include "tests/platform/core/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <thread>

namespace board {
namespace {

// Turns a thrown GameError into its text, so a test can compare messages in one expression. An
// empty result means that no GameError was thrown; other exceptions pass through.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::GameError& error) {
        return error.what();
    }
    return "";
}

// The whole game scene, dealt and at rest.
class BoardTest : public platform::testing::WorldTest {
protected:
    // Size, settings and seed are set before the scene is loaded, because the deal starts with it.
    // The wait is capped at 600 frames, about 10 s, so a deal that never finishes fails the test
    // instead of hanging it.
    void SetUp() override {
        WorldTest::SetUp();
        platform::Screen::Resize(1280, 800);
        storage::GameSettings::Reset();
        // Every run deals the same games, so a failure can be replayed.
        SolitaireEngine::Utility::Utils::SetGlobalSeed(20261223);
        RegisterStageScene();
        platform::World::Get().LoadScene("Stage");
        for (int i = 0; i < 600 && !Dealt(); ++i) Frames(1);
        ASSERT_TRUE(Dealt());
        board = SolitaireStageViewHelperClass::instance;
    }
    void TearDown() override {
        WorldTest::TearDown();
        storage::GameSettings::Reset();
        SolitaireEngine::Utility::Utils::ClearGlobalSeed();
    }
    // Looks the objects up afresh on each call, since it also runs in the frames before the
    // scene's components exist and again after a new deal. Both the stage's pending deal and the
    // board's own dealing have to be over.
    static bool Dealt() {
        auto* b = SolitaireStageViewHelperClass::instance;
        auto* s = session::StageManager::instance;
        return b && s && !s->IsDealPending() && b->IsDealt();
    }
    SolitaireStageViewHelperClass* board = nullptr;
};

TEST_F(BoardTest, ADealPutsTwentyEightFaceUpCardsOnTheSlotsAndTurnsTheStockTop) {
    for (CardItem* slot : board->tableuStacks) {
        ASSERT_NE(slot->childCard(), nullptr);
        EXPECT_TRUE(slot->childCard()->isOppened);
        EXPECT_EQ(slot->childCard()->node().rect.anchoredPosition, (platform::Vec2{0, 0}));
    }
    // The list starts with the stock's root slot, so 25 entries are the root and the 24 cards left
    // after 28 go to the pyramid. The last entry is the top card, and the loop below skips both
    // ends.
    std::vector<CardItem*> stock = board->CardsChildStockFrom();
    ASSERT_EQ(stock.size(), 25u);
    EXPECT_TRUE(stock.back()->isOppened);
    for (size_t i = 1; i + 1 < stock.size(); ++i) EXPECT_FALSE(stock[i]->isOppened);
    // Just the bottom row is uncovered after a deal, and its seven slots are the first seven in
    // tableuStacks.
    std::vector<CardItem*> free = board->CardsCanClickItems();
    ASSERT_EQ(free.size(), 7u);
    for (size_t i = 0; i < free.size(); ++i) EXPECT_EQ(free[i], board->tableuStacks[i]->childCard());
}

TEST_F(BoardTest, AViewMoveOfAnUnknownCardLightsTheDrawButtonUnlessNothingCanBeDrawn) {
    platform::Node& glow = board->hintEffect->node();
    // No card has the id 999, so the move cannot be shown on a card and the board points at the
    // draw button instead.
    StageView::instance->MoveCard(999, kWasteId, true, false);
    EXPECT_TRUE(glow.activeSelf());
    board->enableHintEffect(false);
    EXPECT_FALSE(glow.activeSelf());
    // Empties the stock onto the waste card by card. Together with a recycle count of zero, this
    // leaves nothing to draw, so the same call must keep the glow off.
    while (board->stockFromCard->hasChildCard()) {
        CardItem* top = board->GetLastStockCardFrom();
        board->MoveCard(top, board->GetLastStockCardTo(), false, false, nullptr);
    }
    board->stockRunCard->valueMove = 0;
    StageView::instance->MoveCard(999, kWasteId, true, false);
    EXPECT_FALSE(glow.activeSelf());
}

TEST_F(BoardTest, AttachingOntoAnOccupiedCardRaisesButOntoItsOwnParentPasses) {
    CardItem* slot = board->tableuStacks[0];
    CardItem* onSlot = slot->childCard();
    CardItem* top = board->GetLastStockCardFrom();
    // A slot or card holds at most one child. Attaching a second one raises an error that names
    // both ids, while moving a child onto the parent it already has is accepted and changes
    // nothing.
    EXPECT_EQ(ErrorOf([&] { board->MoveCard(top, slot, false, false, nullptr); }),
              "Can't attach card id " + std::to_string(top->Id()) + " to card id " + std::to_string(slot->Id()) +
                  ". It already contains a card!");
    EXPECT_EQ(ErrorOf([&] { board->MoveCard(onSlot, slot, false, false, nullptr); }), "");
    EXPECT_EQ(slot->childCard(), onSlot);
}

TEST_F(BoardTest, AMoveWithoutAnimationNeverCallsItsCallback) {
    int called = 0;
    CardItem* top = board->GetLastStockCardFrom();
    board->MoveCard(top, board->GetLastStockCardTo(), false, false, [&] { ++called; });
    // These frames would reveal a callback that was merely late. Code that must run after a move
    // can rely on the callback only when the move is animated, as in the second call.
    Frames(10);
    EXPECT_EQ(called, 0);
    board->MoveCard(top, board->GetLastStockCardFrom(), true, false, [&] { ++called; });
    Frames(60);
    EXPECT_EQ(called, 1);
}

TEST_F(BoardTest, ClearAllModeIsNotCompleteWhileTheStockHoldsACard) {
    // Sets the expected row past the top one, as if all rows had been cleared, without touching
    // the cards. In normal mode that alone completes the game.
    board->indexClearRow = -1;
    storage::GameSettings::Instance().isClearAllMode = false;
    EXPECT_TRUE(board->Complete());
    storage::GameSettings::Instance().isClearAllMode = true;
    EXPECT_FALSE(board->Complete());
    // The root's child having a child means at least two cards are left, so the loop stops with
    // exactly one in the stock. That is the border case: one card must still block completion.
    while (board->stockFromCard->childCard()->childCard()) {
        CardItem* top = board->GetLastStockCardFrom();
        board->MoveCard(top, board->GetLastCardContainer(), false, false, nullptr);
    }
    EXPECT_FALSE(board->Complete()) << "one card left in the stock";
    board->MoveCard(board->GetLastStockCardFrom(), board->GetLastCardContainer(), false, false, nullptr);
    EXPECT_TRUE(board->Complete());
}

TEST_F(BoardTest, TheBadgeShowsTheLockedPictureWhenNoRecycleIsLeft) {
    CardStockRuns* runs = board->stockRunCard;
    // SetValueMove takes a change, not a new value: subtracting the current count brings it to
    // zero, and the +1 further down makes it 1.
    runs->SetValueMove(-runs->valueMove);
    // 20 frames are a third of a second, before the half-second change; 15 more make 35 frames,
    // about 0.58 s, just after it.
    Frames(20);
    EXPECT_NE(runs->bkg->sprite, runs->locked) << "the badge changes half a second later";
    Frames(15);
    EXPECT_EQ(runs->bkg->sprite, runs->locked);
    EXPECT_EQ(runs->locked, CardStockRuns::LockedPicture()) << "the padlock, not an empty disc";
    EXPECT_FLOAT_EQ(runs->numberStockRun->color.a, 0.0f);
    runs->SetValueMove(+1);
    Frames(35);
    EXPECT_EQ(runs->bkg->sprite, runs->move);
    EXPECT_EQ(runs->numberStockRun->text, "1");
    EXPECT_FLOAT_EQ(runs->numberStockRun->color.a, 1.0f);
}

TEST_F(BoardTest, TheRowCheckReportsTheExpectedRowOnlyOnceItIsEmpty) {
    EXPECT_EQ(board->CheckClearRow(), -1);
    // Rows are numbered from the top, so 6 is the bottom row of seven. Setting Drop is enough for
    // the check to treat a card as gone, although it still hangs on its slot.
    for (CardItem* slot : board->cardRowClearInfos[6].tableus) slot->childCard()->Drop = true;
    EXPECT_EQ(board->CheckClearRow(), 6);
    // The check reports the row but leaves indexClearRow alone; moving on to the next row is up to
    // the caller, here the test.
    --board->indexClearRow;
    EXPECT_EQ(board->CheckClearRow(), -1) << "the next row up still holds cards";
    EXPECT_EQ(board->indexClearRow, 5);
}

TEST_F(BoardTest, ShuffleNeverLeavesACardWhereItWas) {
    // Size 2 is the tightest case, as swapping the two is the single valid result. Many trials are
    // run because the order is random, and the set's size shows that no value was lost or doubled.
    for (int size : {2, 3, 5, 13, 27}) {
        for (int trial = 0; trial < 50; ++trial) {
            std::vector<int> list(size);
            for (int i = 0; i < size; ++i) list[i] = i;
            board->Shuffle(list);
            for (int i = 0; i < size; ++i) EXPECT_NE(list[i], i) << "size " << size;
            EXPECT_EQ(std::set<int>(list.begin(), list.end()).size(), static_cast<size_t>(size));
        }
    }
    // A single element has nowhere else to go, so the list must come back unchanged and the call
    // must still return.
    std::vector<int> one{7};
    board->Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{7});
}

TEST_F(BoardTest, UnblinkingAfterACardWasDestroyedLogsAndClears) {
    platform::LogCapture log;
    board->blinkStack(board->tableuStacks[0]->childCard(), true);
    // An empty reference takes the place of a card that was destroyed while blinking. Unblinking
    // must not fail on it: it logs the fact and drops the whole list, including the live card.
    board->blinkCards.push_back(platform::NodeRef{});
    board->UnblinkAll();
    EXPECT_TRUE(board->blinkCards.empty());
    EXPECT_TRUE(log.Contains("Detected null reference in blink cards. List forced cleared!"));
    EXPECT_EQ(ErrorOf([&] { board->blinkStack(nullptr, true); }), "Can't blink card is null!");
}

TEST_F(BoardTest, TheCrossCheckFollowsLegalActionsAndReportsAPlantedDifference) {
    session::DebugGame check;
    platform::LogCapture log;
    check.Check(); // the fresh deal
    // A draw and its undo are actions of the game.
    board->OnPressMoveCard();
    // The table is compared only when the board is at rest; the cap of 120 frames is 2 s.
    for (int i = 0; i < 120 && board->IsBusy(); ++i) Frames(1);
    check.Check();
    session::StageManager::instance->OnUndoPressed();
    for (int i = 0; i < 120 && board->IsBusy(); ++i) Frames(1);
    check.Check();
    EXPECT_FALSE(log.Contains(session::debug_messages::kTableDiffers)) << log.Lines().size();
    // A free card that is no King put onto another free card (it leaves its slot alone, which no action of
    // the game does).
    std::vector<CardItem*> free = board->CardsCanClickItems();
    // Takes the first pair in which neither card is a King and the ranks do not add up to 13, so
    // the planted move cannot be mistaken for a legal removal.
    CardItem* planted = nullptr;
    CardItem* onto = nullptr;
    for (CardItem* a : free)
        for (CardItem* b : free)
            if (!planted && a != b && a->Rank() != 13 && a->Rank() + b->Rank() != 13) {
                planted = a;
                onto = b;
            }
    ASSERT_NE(planted, nullptr);
    const int id = planted->Id();
    // Moves the card on the board alone, behind the game's back, so the table no longer follows
    // from the actions played.
    board->MoveCard(planted, onto, false, false, nullptr);
    check.Check();
    EXPECT_TRUE(log.Contains(session::debug_messages::kTableDiffers));
    EXPECT_TRUE(log.Contains("card " + std::to_string(id) + ": slot ")) << "the line names the card";
    // Nothing more moves: nothing more is reported.
    log.Clear();
    // A difference is reported once; an unchanged table must not fill the log at each later check.
    check.Check();
    EXPECT_TRUE(log.Lines().empty());
}

bool Played(const std::vector<std::string>& effects, const std::string& name) {
    return std::find(effects.begin(), effects.end(), name) != effects.end();
}

TEST_F(BoardTest, TheFirstDealIsSilentARestartPlaysItsSoundsAndEveryDrawPressSoundsToo) {
    // Taking the list also empties it, so each later call returns just the sounds played since the
    // previous one. This first call covers the scene's opening deal.
    std::vector<std::string> dealt = storage::Sound::TakePlayedEffects();
    EXPECT_FALSE(Played(dealt, "startNew"));
    session::StageManager::instance->OnRestartPressed();
    for (int i = 0; i < 200 && !Dealt(); ++i) Frames(1);
    std::vector<std::string> restarted = storage::Sound::TakePlayedEffects();
    EXPECT_TRUE(Played(restarted, "up"));
    EXPECT_TRUE(Played(restarted, "startNew"));
    board->OnPressMoveCard();
    EXPECT_EQ(storage::Sound::TakePlayedEffects(), std::vector<std::string>{"drawCard"});
    // No frame has passed since the first press, so that draw is still under way.
    board->OnPressMoveCard(); // locked until the next stock card is shown: ignored, silent
    EXPECT_TRUE(storage::Sound::TakePlayedEffects().empty());
}

TEST_F(BoardTest, AMissShakesTheCardWithItsSound) {
    storage::GameSettings::Instance().isAutoTapMoveSet = false;
    std::vector<CardItem*> free = board->CardsCanClickItems();
    // Any two free cards that are not Kings and do not add up to 13 (the deal is not seeded).
    CardItem* a = nullptr;
    CardItem* b = nullptr;
    for (CardItem* x : free)
        for (CardItem* y : free)
            if (!a && x != y && x->Rank() != 13 && y->Rank() != 13 && x->Rank() + y->Rank() != 13) {
                a = x;
                b = y;
            }
    if (!a) GTEST_SKIP() << "this deal has no miss in its base row";
    // Throws away the sounds of the deal, so that the list read below belongs to the two taps
    // alone.
    storage::Sound::TakePlayedEffects();
    // The first tap selects a card and the second tries to pair it. Since the ranks do not make
    // 13, the second card shakes and the selection is cleared.
    board->clickByCard(a);
    board->clickByCard(b);
    std::vector<std::string> effects = storage::Sound::TakePlayedEffects();
    EXPECT_TRUE(Played(effects, "touchCard"));
    EXPECT_TRUE(Played(effects, "missCard"));
    EXPECT_TRUE(b->node().Get<CardShakerAnim>()->shake);
    EXPECT_EQ(board->cardItemA, nullptr);
}

TEST_F(BoardTest, AHintShakesThePairItNamesOrLightsTheDrawButton) {
    session::StageManager& stage = *session::StageManager::instance;
    // Read before the button is pressed, so the first entry can be compared with what the board
    // then shows.
    std::vector<SolitaireEngine::Model::ContractCommand> hints = stage.GetHints();
    ASSERT_FALSE(hints.empty());
    stage.OnHintsPressed();
    Frames(3);
    const auto& hint = hints.front();
    // A hint for a removal names cards on the board, either two that add up to 13 or a King. When
    // one of the ids belongs to no card, the hint is to draw and the button glows.
    if (board->hasCardById(hint.idFrom) && board->hasCardById(hint.idTo)) {
        EXPECT_TRUE(board->getCardById(hint.idFrom)->node().Get<CardShakerAnim>()->shake);
        EXPECT_TRUE(board->getCardById(hint.idTo)->node().Get<CardShakerAnim>()->shake);
        EXPECT_EQ(board->getCardById(hint.idFrom)->Rank() + board->getCardById(hint.idTo)->Rank() == 13 ||
                      board->getCardById(hint.idFrom)->Rank() == 13,
                  true);
    } else {
        EXPECT_TRUE(board->hintEffect->node().activeSelf());
    }
    EXPECT_FALSE(stage.executor.HasCommands()) << "a hint is never recorded for undo";
}

TEST(ClearRowEffect, IsLargerInLandscape) {
    // In landscape the expected scale follows width over height: 1280 / 800 = 1.6 gives 0.8, and
    // 1920 / 1080 = 1.778 gives 0.8 x 1.778 / 1.6 = 0.889.
    EXPECT_FLOAT_EQ(ClearRow::EffectScale(true, 1080, 1920), 0.8f);
    EXPECT_NEAR(ClearRow::EffectScale(false, 1920, 1080), 0.889f, 0.001f);
    EXPECT_FLOAT_EQ(ClearRow::EffectScale(false, 1280, 800), 0.8f);
}

class ScoreDigitsTest : public platform::testing::WorldTest {};

TEST_F(ScoreDigitsTest, AScoreUsesOnePictureSlotPerCharacter) {
    platform::Node& canvas = MakeCanvas();
    platform::Node& display = canvas.AddChild("Score");
    ScoreClearRow& digits = display.Add<ScoreClearRow>();
    // Pictures 0 to 9 are the digits and picture 10 is the plus sign. There are five slots, so
    // "+120" fills four and must leave the last one hidden.
    for (int i = 0; i < 11; ++i) digits.numbers.push_back(platform::Sprite::Make("digit" + std::to_string(i), nullptr));
    for (int i = 0; i < 5; ++i) {
        platform::Node& slot = display.AddChild("Digit");
        slot.Add<platform::Image2D>();
        digits.images.push_back(&slot);
    }
    digits.ShowScore("+120");
    int shown = 0;
    for (platform::Node* slot : digits.images) shown += slot->activeSelf();
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(digits.images[0]->image()->sprite, digits.numbers[10]);
    EXPECT_EQ(digits.images[1]->image()->sprite, digits.numbers[1]);
    EXPECT_EQ(digits.images[3]->image()->sprite, digits.numbers[0]);
    // 125 frames are a little over the 2 s for which the score stays up.
    Frames(125);
    for (platform::Node* slot : digits.images) EXPECT_FALSE(slot->activeSelf()) << "hidden after 2 s";
}

} // namespace
} // namespace board

namespace board {
namespace {

// A deal from the list in random mode, so its recorded solution fits the layout on the board.
class SolutionEntriesTest : public BoardTest {
protected:
    // Replaces the opening deal with one that has a recorded solution. Being dealt does not mean
    // being at rest, so a second wait lets the remaining animations run out before a test plays
    // moves.
    void SetUp() override {
        BoardTest::SetUp();
        stage = session::StageManager::instance;
        stage->OnNewGamePressed(true);
        for (int i = 0; i < 600 && !Dealt(); ++i) Frames(1);
        for (int i = 0; i < 600 && board->IsBusy(); ++i) Frames(1);
        ASSERT_TRUE(Dealt());
        ASSERT_FALSE(stage->GetSolitaire()->GetSolution().empty());
    }
    // Number of undoable commands the recorded solution turns into. It depends on the one-card
    // setting as well as on the deal, so it is worked out at the moment of the call.
    size_t ConvertedCount() {
        return stage->GetCommandBuilder()
            ->ConvertContractCommandToICommand(stage->GetSolitaire()->GetSolution(),
                                               storage::GameSettings::Instance().isOneCardSet)
            .size();
    }
    session::StageManager* stage = nullptr;
};

TEST_F(SolutionEntriesTest, ThePartialSolutionStopsCleanlyAtAStepTheBoardRefuses) {
    size_t converted = ConvertedCount();
    // The partial solution leaves out the last five commands. Fewer than six would leave nothing
    // to play, and the unsigned subtraction below could wrap around.
    ASSERT_GT(converted, 5u);
    platform::LogCapture log;
    stage->OnComplete80();
    Frames(120);
    // Two outcomes are allowed: either all but five commands were played, or the board refused a
    // step and the log says why. In the second case the count must be smaller.
    size_t played = stage->GetExecutor().executedCommands.size();
    if (log.Contains(session::stage_messages::kPartialSolutionStopped)) {
        EXPECT_LT(played, converted - 5);
        EXPECT_TRUE(log.Contains("Can't attach card id")) << "the board's own refusal is in the line";
    } else {
        EXPECT_EQ(played, converted - 5);
    }
    // The game goes on: undo takes back what was played.
    for (size_t i = 0; i < played; ++i) stage->OnUndoPressed();
    Frames(120);
    EXPECT_TRUE(stage->GetExecutor().executedCommands.empty());
}

// Show solution: the solver's winning line for the deal as dealt (found on its own thread), then the deal
// laid out again, 1.6 s for it to settle, both completion flags cleared, and the line played through the
// board's taps and draws until the pyramid is empty; the game never completes.
TEST_F(SolutionEntriesTest, TheSolutionDisplayRestartsPlaysTheLineAndBlocksCompletion) {
    EXPECT_FALSE(stage->IsRuleAprooveAutoComplete()) << "the stock is still face down";
    stage->OnSolutionPressed();
    // The solver answers in real time while the frames here are simulated.
    for (int i = 0; i < 5000 && stage->IsSolutionUnderWay() && !stage->IsSolutionShown(); ++i) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(stage->IsSolutionShown()) << "the deal is laid out again for its solution";
    EXPECT_TRUE(stage->managerLogic->isAllowFinish) << "still waiting its 1.6 s";
    // 120 frames are 2 s, enough to pass the 1.6 s wait. The flags must be down before the line is
    // played, or clearing the pyramid would count as a win.
    Frames(120);
    EXPECT_FALSE(stage->managerLogic->isAllowFinish);
    EXPECT_FALSE(stage->managerLogic->isAllowAutoComplete);
    EXPECT_EQ(stage->PreparedCommands().size(), ConvertedCount());
    EXPECT_TRUE(stage->IsSolutionPlaying());
    // Allows up to 300 s of game time, as the line is played with its animations.
    for (int i = 0; i < 60 * 300 && stage->IsSolutionPlaying(); ++i) Frames(1);
    EXPECT_FALSE(stage->IsSolutionPlaying());
    EXPECT_TRUE(board->Complete()) << "the line clears the pyramid";
    EXPECT_FALSE(stage->GetExecutor().executedCommands.empty()) << "played as undoable moves";
    // Leaves time for a late completion to show itself, since an empty pyramid would normally win
    // the game.
    Frames(200);
    EXPECT_FALSE(stage->managerLogic->isGameWin);
}

TEST_F(BoardTest, ANewDealAndAWinAreToldToTheServicesOnTheBus) {
    namespace ids = framework::message_ids;
    std::vector<std::pair<std::string, framework::Value>> told;
    auto& bus = framework::MessageManager::main();
    int observer = 0;
    // Subscribes to one message id and records the value found under the key; a message without
    // data or without that key is recorded as an empty value. The returned observer is needed to
    // unsubscribe.
    auto listen = [&](const char* id, const char* key) {
        framework::MessageObserver watch(&observer, id, [&told, key](const framework::Message& message) {
            const framework::Value* value = message.data ? message.data->Find(key) : nullptr;
            told.emplace_back(message.ID, value ? *value : framework::Value());
        });
        bus.AddObserver(id, watch);
        return watch;
    };
    auto screens = listen(ids::kTrackScreen, "screenName");
    auto levels = listen(ids::kTrackLevelProgression, "level");

    session::StageManager* stage = session::StageManager::instance;
    storage::GameSettings::Instance().isCalendarGame = false;
    stage->OnNewGamePressed(false);
    // Waits for the message as well as the deal, because the old deal may still look finished
    // right after the button press.
    for (int i = 0; i < 600 && (told.empty() || !Dealt()); ++i) Frames(1);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, ids::kTrackScreen);
    EXPECT_EQ(told[0].second, framework::Value("Game"));

    storage::GameSettings::Instance().isCalendarGame = true;
    stage->OnNewGamePressed(false);
    for (int i = 0; i < 600 && (told.size() < 2 || !Dealt()); ++i) Frames(1);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1].second, framework::Value("DailyChallenge"));
    storage::GameSettings::Instance().isCalendarGame = false;

    // A win is told as the number of games won so far, this one included.
    storage::StatsSettings& stats = storage::StatsSettings::Instance();
    // Six games won so far, 4 and 2; the completed one makes 7, and the message has to carry the
    // total after counting, not before.
    stats.gamesWon = {4, 2};
    stage->OnGameCompleted();
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[2].first, ids::kTrackLevelProgression);
    EXPECT_EQ(told[2].second, framework::Value(stats.gamesWon[0] + stats.gamesWon[1]));
    EXPECT_EQ(stats.gamesWon[0] + stats.gamesWon[1], 7);

    // The bus outlives the test, while the callbacks refer to its local list. Left registered,
    // they would write to a destroyed vector at the next message.
    bus.RemoveObserver(ids::kTrackScreen, screens);
    bus.RemoveObserver(ids::kTrackLevelProgression, levels);
}

TEST_F(BoardTest, TheSceneHandsOneContextToItsComponentsAndEveryViewGoesWithTheScene) {
    session::StageContext* context = session::StageScene::Find(platform::World::Get());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(board->context, context);
    ASSERT_NE(context->stage, nullptr);
    EXPECT_EQ(context->stage->context, context);
    // The class-wide views name the objects of the context.
    EXPECT_EQ(context->stage, session::StageManager::instance);
    // The board implements several interfaces, and each base may sit at a different address within
    // the object, hence the casts before the pointers are compared.
    EXPECT_EQ(context->board, static_cast<session::IStageBoard*>(board));
    EXPECT_EQ(session::IStageBoard::instance, context->board);
    EXPECT_NE(context->hud, nullptr);
    EXPECT_EQ(session::IStageHud::instance, context->hud);
    EXPECT_EQ(ManagerUtils::CommandListUpdater::instanse, context->commandUpdater);
    EXPECT_EQ(session::GameFlowDispatcher::instance, context->flow);
    EXPECT_EQ(SolitaireEngine::IBoardView::instance, static_cast<SolitaireEngine::IBoardView*>(board));
    EXPECT_EQ(ManagerUtils::IBoardCommands::instance, static_cast<ManagerUtils::IBoardCommands*>(board));
    EXPECT_NE(StageView::instance, nullptr);
    EXPECT_NE(CardItemsDeck::instance, nullptr);

    // A scene that builds nothing, so whatever is still set afterwards is left over from the
    // stage. A pointer that kept its value would lead later code to a destroyed object.
    platform::World::RegisterScene("Empty", [](platform::World&) {});
    platform::World::Get().LoadScene("Empty");
    Frames(1);
    EXPECT_EQ(session::StageScene::Find(platform::World::Get()), nullptr);
    EXPECT_EQ(session::StageManager::instance, nullptr);
    EXPECT_EQ(SolitaireStageViewHelperClass::instance, nullptr);
    EXPECT_EQ(session::IStageBoard::instance, nullptr);
    EXPECT_EQ(session::IStageHud::instance, nullptr);
    EXPECT_EQ(ManagerUtils::CommandListUpdater::instanse, nullptr);
    EXPECT_EQ(session::GameFlowDispatcher::instance, nullptr);
    EXPECT_EQ(SolitaireEngine::IBoardView::instance, nullptr);
    EXPECT_EQ(ManagerUtils::IBoardCommands::instance, nullptr);
    EXPECT_EQ(StageView::instance, nullptr);
    EXPECT_EQ(CardItemsDeck::instance, nullptr);
}

TEST_F(BoardTest, TheStandInHudsKeysFollowTheSharedTable) {
    // Either draw key draws, and both in one frame draw once.
    size_t waste = board->CardsChildStockTo().size();
    platform::Input::QueueKey("Space");
    platform::Input::QueueKey("D");
    // One second lets the drawn card land; a press during the draw would be ignored.
    Frames(60);
    EXPECT_EQ(board->CardsChildStockTo().size(), waste + 1);
    platform::Input::QueueKey("D");
    Frames(60);
    EXPECT_EQ(board->CardsChildStockTo().size(), waste + 2);
    platform::Input::QueueKey("U");
    Frames(60);
    EXPECT_EQ(board->CardsChildStockTo().size(), waste + 1) << "U undoes the last draw";
    platform::Input::QueueKey("R");
    // One frame is enough for the key to be read and the setting changed; the deal itself takes
    // longer and is awaited below.
    Frames(1);
    EXPECT_TRUE(storage::GameSettings::Instance().randomDeal) << "R deals a random shuffle";
    for (int i = 0; i < 600 && !Dealt(); ++i) Frames(1);
    EXPECT_EQ(board->CardsChildStockTo().size(), 1u) << "a new deal has an empty waste";
}

} // namespace
} // namespace board

namespace board {
namespace {

// The board drawn as the window shows it, with the card art.
class LiftedShadowTest : public BoardTest {
protected:
    // A failed assertion in the base leaves just that function, so the result is checked before
    // going on. The picture has the same size as the game's screen, which lets card positions be
    // used directly as pixel coordinates.
    void SetUp() override {
        BoardTest::SetUp();
        if (HasFatalFailure()) return;
        platform::LoopOptions options;
        options.headless = true;
        options.width = platform::Screen::width;
        options.height = platform::Screen::height;
        ASSERT_FALSE(loop.Open(options).has_value());
    }
    // The card's rectangle on screen, in pixels.
    static platform::Rect OnScreen(CardItem& card) {
        // Maps two opposite corners through the card's world matrix to the screen. Scene and
        // screen may count y in opposite directions, so the smaller value is taken as the origin
        // and the sizes are made positive. This holds for cards that are not rotated.
        platform::Rect local = card.node().LocalRect();
        platform::Affine world = card.node().WorldMatrix();
        platform::Vec2 a = card.node().SceneToScreen(world.Apply({local.x, local.y}));
        platform::Vec2 b = card.node().SceneToScreen(world.Apply({local.x + local.width, local.y + local.height}));
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    }
    // Mean brightness of a band of the screen (pixels, clipped to the picture).
    static double Brightness(const platform::Image& image, int x0, int y0, int x1, int y1) {
        double sum = 0;
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x) {
                const uint8_t* p = image.At(x, y);
                sum += (p[0] + p[1] + p[2]) / 3.0;
                ++n;
            }
        // An empty band gives -1, a value no real brightness can have, instead of a division by
        // zero.
        return n ? sum / n : -1;
    }
    // The table just below the card's lower edge, where its shadow falls.
    static double BelowCard(const platform::Image& image, platform::Rect r) {
        // Uses the middle half of the card's width, away from the soft ends of the shadow. For a
        // card 100 pixels wide with its left edge at x = 200, this is x 225 to 275, from 2 to 12
        // pixels below the lower edge.
        int x0 = static_cast<int>(r.x + r.width * 0.25f), x1 = static_cast<int>(r.x + r.width * 0.75f);
        int y0 = static_cast<int>(r.y + r.height) + 2, y1 = static_cast<int>(r.y + r.height + r.width * 0.12f);
        return Brightness(image, x0, y0, x1, y1);
    }
    platform::Loop loop;
};

TEST_F(LiftedShadowTest, APickedUpCardCastsADarkerShadowAndPuttingItDownRestoresTheTable) {
    // With this setting off, the first tap merely picks the card up instead of playing a move.
    storage::GameSettings::Instance().isAutoTapMoveSet = false;
    std::vector<CardItem*> free = board->CardsCanClickItems();
    ASSERT_GE(free.size(), 2u);
    // Two free cards that do not pair, neither a King: the first is picked up, the second puts it down.
    CardItem* picked = nullptr;
    CardItem* other = nullptr;
    for (CardItem* a : free)
        for (CardItem* b : free)
            if (!picked && a != b && a->Rank() != 13 && b->Rank() != 13 && a->Rank() + b->Rank() != 13) {
                picked = a;
                other = b;
            }
    ASSERT_NE(picked, nullptr);
    // Measured once at rest and used for all three pictures, so the same pixels are compared
    // throughout.
    platform::Rect rect = OnScreen(*picked);
    ASSERT_GT(rect.width, 40.0f);
    platform::Image resting = loop.Capture();

    board->clickByCard(picked);
    Frames(1);
    ASSERT_EQ(board->cardItemA, picked);
    platform::Image lifted = loop.Capture();
    double before = BelowCard(resting, rect), after = BelowCard(lifted, rect);
    EXPECT_LT(after, before * 0.7) << "the table below the card darkens: " << before << " -> " << after;
    // The card itself looks the same: the shadow lies around it, not on it.
    int x0 = static_cast<int>(rect.x + 3), x1 = static_cast<int>(rect.x + rect.width - 3);
    int y0 = static_cast<int>(rect.y + 3), y1 = static_cast<int>(rect.y + rect.height - 3);
    EXPECT_DOUBLE_EQ(Brightness(lifted, x0, y0, x1, y1), Brightness(resting, x0, y0, x1, y1));

    board->clickByCard(other); // no pair: both shake and the selection ends
    // Half a second lets the shaking end. The brightness must then match the first picture
    // exactly, which also shows that no trace of the lifted shadow is left.
    Frames(30);
    ASSERT_EQ(board->cardItemA, nullptr);
    EXPECT_DOUBLE_EQ(BelowCard(loop.Capture(), rect), before);
}

TEST_F(LiftedShadowTest, ACardInFlightCastsTheLiftedShadowOverWhatItPasses) {
    CardItem* top = board->GetLastStockCardFrom();
    ASSERT_NE(top, nullptr);
    platform::Image resting = loop.Capture();
    board->OnPressMoveCard();
    // Three frames in, the card has left the stock but has not landed yet; the assertion below
    // makes sure of it.
    Frames(3);
    ASSERT_TRUE(board->movementManager->IsMoving(top->Id()));
    platform::Rect rect = OnScreen(*top);
    // Both values are read at the card's position in flight. The earlier picture shows that spot
    // before the card came near it, so the difference is the shadow's.
    double before = BelowCard(resting, rect), during = BelowCard(loop.Capture(), rect);
    // Darker than a card resting on the table would make it (about 0.87 of the table there).
    EXPECT_LT(during, before * 0.7) << before << " -> " << during;
    for (int i = 0; i < 120 && board->IsBusy(); ++i) Frames(1);
    ASSERT_FALSE(board->movementManager->IsMoving(top->Id()));
    // Landed on the waste's root: a resting card again, with the resting shadow.
    ASSERT_TRUE(top->shadowImage && top->shadowImage->activeSelf());
    EXPECT_EQ(top->shadowImage->image()->sprite, CardFaces::Shadow());
}

// A card half way through turning over is narrow, and so is its shadow: no card-sized dark patch is left on
// the table either side of it.
TEST_F(LiftedShadowTest, ATurningCardsShadowNarrowsWithIt) {
    CardItem* card = nullptr;
    // Takes the first free card with a visible shadow, because without one the test would have
    // nothing to measure.
    for (CardItem* each : board->CardsCanClickItems())
        if (!card && each->shadowImage && each->shadowImage->activeSelf()) card = each;
    ASSERT_NE(card, nullptr);
    platform::Rect rect = OnScreen(*card);
    ASSERT_GT(rect.width, 40.0f);
    // The table below the card's outer quarters, which the narrowed card no longer covers.
    auto outerBelow = [&](const platform::Image& image) {
        // Adds the mean of two bands, from 5 to 25 % and from 75 to 95 % of the card's width, in a
        // thin strip under its lower edge.
        int y0 = static_cast<int>(rect.y + rect.height) + 2,
            y1 = static_cast<int>(rect.y + rect.height + rect.width * 0.1f);
        return Brightness(image, static_cast<int>(rect.x + rect.width * 0.05f), y0,
                          static_cast<int>(rect.x + rect.width * 0.25f), y1) +
               Brightness(image, static_cast<int>(rect.x + rect.width * 0.75f), y0,
                          static_cast<int>(rect.x + rect.width * 0.95f), y1);
    };
    const double resting = outerBelow(loop.Capture());
    // At a fifth of its width a 100 pixel card covers about 40 to 60, well clear of both bands. A
    // shadow that narrows with it uncovers them, so they must get at least 4 % brighter.
    card->ScalePictures(0.2f);
    Frames(1);
    const double turning = outerBelow(loop.Capture());
    EXPECT_GT(turning, resting * 1.04) << "the full-width shadow stayed: " << resting << " -> " << turning;
    // Back at full width the picture must be exactly as before, so turning a card leaves no
    // lasting change in its shadow.
    card->ScalePictures(1.0f);
    Frames(1);
    EXPECT_DOUBLE_EQ(outerBelow(loop.Capture()), resting);
}

} // namespace
} // namespace board
