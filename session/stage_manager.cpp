#include "session/stage_manager.h"

#include "engine/board_view.h"
#include "engine/deal_text.h"
#include "engine/solution_asset.h"
#include "engine/solver/board_position.h"
#include "platform/error.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "session/debug_game.h"
#include "session/game_events.h"
#include "session/game_flow_dispatcher.h"
#include "session/hints.h"
#include "session/saved_game.h"
#include "session/view_commands.h"
#include "storage/game_settings.h"
#include "storage/player_pref_api.h"
#include "storage/sound.h"
#include "storage/stats_settings.h"

#include <utility>

namespace session {
namespace {

using SolitaireEngine::Model::Card;
using SolitaireEngine::Model::ContractCommand;

storage::GameSettings& Settings() { return storage::GameSettings::Instance(); }

// The list effects leave the sound switch to their callers.
void PlayIfSoundOn(void (storage::Sound::*effect)()) {
    if (Settings().isSoundSet) (storage::Sound::Instance().*effect)();
}

// The face-up pattern handed to the board: row r holds r + 1 marks.
ManagerUtils::DealContract MakeDealContract() {
    static const char* const kRows[7] = {"...1...", "..1.1..", "..111..", ".11.11.", ".11111.", "111.111", "1111111"};
    ManagerUtils::DealContract contract;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) contract[r][c] = kRows[r][c] == '1' ? "1" : "";
    return contract;
}

constexpr const char* kSavedGamePauseHook = "saved game";

} // namespace

StageManager::StageManager() : dealContract(MakeDealContract()) {}

StageManager::~StageManager() = default;

IStageBoard* StageManager::Board() const { return context ? context->board : IStageBoard::instance; }
IStageHud* StageManager::Hud() const { return context ? context->hud : IStageHud::instance; }
IHintTapCatcher* StageManager::Hints() const { return context ? context->hints : IHintTapCatcher::instance; }
GameFlowDispatcher* StageManager::Flow() const { return context ? context->flow : GameFlowDispatcher::instance; }
DebugGame* StageManager::Debug() const { return context ? context->debug : DebugGame::instance; }

void StageManager::OnDestroy() {
    // The scene goes when the program ends (the window closed, Escape, the end of a script): the game on
    // the table is kept with its clock.
    SaveGame();
    platform::ApplicationPause::Remove(kSavedGamePauseHook);
    // The scene's other objects may be gone already: only this object's own state is let go of.
    EndLinesWithScene();
    if (instanceView_.Holds()) RemoveLineScripting();
    instanceView_.Release();
}

void StageManager::Start() {
    Settings().isGameStarted = false;
    manager = this;
    if (IStageBoard* board = Board()) viewer = board->View();
    commandUpdater = context ? context->commandUpdater : ManagerUtils::CommandListUpdater::instanse;
    if (commandUpdater)
        commandUpdater->isCardMoving = [] { return IStageBoard::instance && IStageBoard::instance->IsMoving(); };
    Settings().isMenu = true;
    managerLogic = std::make_unique<ManagerLogic>();
    // A window that loses the focus may never come back (the program killed while it is away).
    platform::ApplicationPause::Add(kSavedGamePauseHook, [](bool paused) {
        if (paused && instance) instance->SaveGame();
    });
    AddLineScripting();
}

void StageManager::Update(float dt) {
    SaveGameIfChanged();
    if (!managerLogic || !solitaire) return;
    UpdateLine(dt);
    if (!Settings().isGameStarted || managerLogic->isGameWin) return;
    managerLogic->IncreaseTimers(dt, [this] {
        if (!Settings().isAutoHintSet || !HasHint()) return false;
        if (viewer) viewer->BlinkCard(0);
        return true;
    });
    CheckFinihUpdate();
}

// --- start-up, new game, restart ---

void StageManager::OnNewGame() {
    platform::Log::Info(stage_messages::kOnNewGame);
    if (viewer) viewer->UnblinkAll();
    if (IStageBoard* board = Board()) board->RemoveCards();
    // A second request before the first deal is set up replaces it: only one deal may reach the board.
    if (dealRoutine) platform::StopRoutine(dealRoutine);
    dealRoutine = platform::StartRoutine(this, InitGenegal());
}

bool StageManager::IsDealPending() const { return dealRoutine && platform::IsRoutineRunning(dealRoutine); }

platform::Routine StageManager::InitGenegal() {
    co_await platform::EndOfFrame();
    ++gameSerial_;
    LeaveLines();
    // The scene's first deal is the game the player left, when one was saved.
    if (!std::exchange(resumeTried_, true) && ResumeSavedGame()) co_return;
    InitSolitaire();
    dealMode_ = std::make_unique<GameMode>(GameMode::FromSettings(Settings()));
    InitHUD();
    managerLogic->InitScoring();
    // Commands of the previous deal name its cards; none of them may be undone on this one.
    executor.Reset();
    InitViewer();
    commandBuilder = std::make_unique<ManagerUtils::CommandBuilder>(solitaire.get(), manager, viewer);
    game_events::GameStarted(Settings().isCalendarGame);
    if (DebugGame* debug = Debug()) {
        debug->StopTesting();
        if (IStageBoard* board = Board()) debug->StartTesting(board->DebugView(), solitaire.get());
    }
}

void StageManager::InitSolitaire() {
    storage::GameSettings& settings = Settings();
    SolitaireEngine::ParsedDeal parsed;
    if (nextDealText) {
        parsed.deck = SolitaireEngine::CalendarParser::DeckParse(*nextDealText);
        nextDealText.reset();
    } else if (settings.isCalendarGame && !settings.calendarData[0].empty()) {
        parsed = SolitaireEngine::ParseOrShuffle(
            {.deal = settings.calendarData[0], .solution = settings.calendarData[1], .listName = "calendar"});
    } else {
        try {
            SolitaireEngine::SolutionAsset asset(settings.isOneCardSet);
            parsed = SolitaireEngine::DrawDealOrShuffle(asset);
        } catch (const platform::GameError& error) {
            // A missing deal list must not stop the game: deal a shuffle and say why.
            platform::Log::Error(std::string(stage_messages::kNoDealList) + " (" + error.what() + ")");
            parsed.isRandomShuffle = true;
        }
    }
    if (parsed.deck.empty()) solitaire = std::make_unique<SolitaireEngine::Solitaire>();
    else solitaire = std::make_unique<SolitaireEngine::Solitaire>(parsed.deck, parsed.solution);
    storage::PlayerPrefAPI::Set();
}

void StageManager::InitHUD() {
    hud = Hud();
    if (hud) hud->ResetStatusBars();
    if (managerLogic) managerLogic->hud = hud;
}

void StageManager::InitViewer() {
    if (!viewer) return;
    SolitaireEngine::Model::ConstantContainer holders = solitaire->GetStackHolderId();
    viewer->Init(holders.NULL_CARD(), holders.DECK_STACK_HOLDER(), holders.FOUNDATION_STACK_HOLDER(),
                 holders.TABLEAU_STACK_HOLDER(), solitaire->GetStartingCards(), dealContract);
}

void StageManager::OnRestartGame() {
    // While a new deal waits for the end of the frame, the board holds no cards of the old one: the deal
    // about to be laid out is already the restarted game.
    if (!solitaire || IsDealPending()) return;
    ++gameSerial_;
    LeaveLines();
    managerLogic->InitScoring();
    InitHUD();
    solitaire->Restart();
    if (IStageBoard* board = Board()) board->ResetView();
    if (viewer)
        viewer->Restart(solitaire->GetStartingCardsId(), [] { platform::Log::Info(stage_messages::kCardsAreDealt); });
    if (DebugGame* debug = Debug()) {
        debug->StopTesting();
        if (IStageBoard* board = Board()) debug->StartTesting(board->DebugView(), solitaire.get());
    }
}

// --- model-side command target ---

void StageManager::Move(int idFrom, int idTo) { solitaire->Move(idFrom, idTo); }
void StageManager::TurnCard(int id) { solitaire->TurnCard(id); }
void StageManager::ShiftDeck() { solitaire->ShiftDeck(); }

void StageManager::UndoShiftDeck() {
    platform::Log::Info(stage_messages::kUndo);
    solitaire->UndoShiftDeck();
}

void StageManager::ReverseDeck(bool isOpenCard) {
    if (!isOpenCard) {
        if (!replaying_) PlayIfSoundOn(&storage::Sound::Down);
        managerLogic->countDeckTurn += 1;
    } else {
        if (!replaying_) PlayIfSoundOn(&storage::Sound::Up);
        managerLogic->countDeckTurn -= 1;
    }
    if (IStageBoard* board = Board())
        board->SetDeckImage(Settings().isStandardSet || managerLogic->countDeckTurn < ManagerLogic::DECK_TURN_LIMIT);
    solitaire->ReverseDeck(isOpenCard);
}

void StageManager::Score(int score) { managerLogic->AddScore(score); }
void StageManager::SetThronCardMove(int id, bool isMoved) { solitaire->SetThronCardMove(id, isMoved); }
void StageManager::SetCommunityCardMove(int id, bool isMoved) { solitaire->SetCommunityCardMove(id, isMoved); }

// --- card actions ---

void StageManager::OnClickCard(int id, int parent_id, int best_place_id) {
    if (!commandBuilder) return;
    if (linePlay_ == LinePlay::None) playerIdle_ = 0.0f;
    managerLogic->StartCountGame();
    // A draw of a line played for the player goes at the line's pace.
    const Speed speed = linePlay_ == LinePlay::Solution ? Speed::Solution1x
                        : linePlay_ == LinePlay::Finish ? Speed::AutoComplete
                                                        : Speed::Move;
    if (IStageBoard* board = Board()) board->SetMovingSpeed(speed);
    executor.Execute(commandBuilder->CreateMoveCardAndTryOpenParentCommand(id, best_place_id, parent_id, true), true);
}

void StageManager::OnClickDeck() {
    if (!commandBuilder || solitaire->IsDeckEmpty()) return;
    managerLogic->StartCountGame();
    if (IStageBoard* board = Board()) board->SetMovingSpeed(Speed::Deck);
    if (Settings().isOneCardSet) {
        executor.Execute(commandBuilder->CreateShiftDeckCommand(), true);
    } else {
        int n = std::min(solitaire->DeckRestCardsCount(), 3);
        executor.Execute(commandBuilder->CreateShiftDeckCommand(n), true);
    }
}

void StageManager::OnTurnDeck() {
    if (!commandBuilder || solitaire->IsDeckEmpty()) return;
    managerLogic->StartCountGame();
    if (!Settings().isStandardSet && managerLogic->countDeckTurn >= ManagerLogic::DECK_TURN_LIMIT) return;
    executor.Execute(commandBuilder->CreateTurnDeckCommand(), true);
}

void StageManager::OnClickAnywhere() {
    if (linePlay_ == LinePlay::None) playerIdle_ = 0.0f;
    if (viewer) viewer->UnblinkAll();
    if (managerLogic) managerLogic->StartCountGame();
}

// --- HUD actions ---

void StageManager::OnBackToMenuPressed() {
    if (Settings().isCalendarGame) OnBreakGameReturnToCalendarClose();
    else GeneralBackToMenu();
}

void StageManager::OnOptionsPressed() { GeneralBackToSettings(); }

void StageManager::OnComplete80() {
    if (!commandBuilder || !solitaire) return;
    auto commands = commandBuilder->ConvertContractCommandToICommand(solitaire->GetSolution(), Settings().isOneCardSet);
    const size_t keep = commands.size() > 5 ? commands.size() - 5 : 0;
    for (size_t i = 0; i < keep; ++i) {
        // A recorded pair is a removal, which a converted move cannot always play on the pyramid: the board
        // refuses it, and the playback stops there with what it played kept for undo.
        try {
            executor.Execute(std::move(commands[i]), true);
        } catch (const platform::GameError& error) {
            platform::Log::Warning(std::string(stage_messages::kPartialSolutionStopped) + std::to_string(i) + ": " +
                                   error.what());
            return;
        }
        if (IStageBoard* board = Board()) board->ClearAllMoves();
    }
}

void StageManager::OnNewGamePressed(bool random) {
    Settings().randomDeal = random;
    GeneralNewGame();
}

void StageManager::OnRestartPressed() {
    PlayIfSoundOn(&storage::Sound::Up);
    GeneralRestartGame();
}

// Only the calendar opens: the game on the table keeps its clock, count and undo history until the player
// plays a day, and comes back as it was when the calendar is left without playing.
void StageManager::OnDailyChallengePressed() {
    if (GameFlowDispatcher* dispatcher = GameFlowDispatcher::instance) dispatcher->FromManagerToCalendar();
}

// The HUD opens the statistics window itself right after this call (the pop-up manager lives in the layer
// above the stage); the stage has nothing to do for it.
void StageManager::OnStatisticPressed() {}

void StageManager::OnHintsPressed() {
    if (!commandBuilder) return;
    if (IStageBoard* board = Board(); board && board->IsDealing()) return;
    StopLine();
    playerIdle_ = 0.0f;
    lastHint_.reset();
    managerLogic->StartCountGame();
    // The hint that keeps the game winnable waits for the solver's line from here (its first step).
    if (Settings().isWinnableHintSet) {
        if (SolitaireEngine::IBoardView* view = SolitaireEngine::BoardView())
            if (auto layout = SolitaireEngine::Pyramid::LayoutFromBoard(*view)) {
                AskSolver(Asked::Hint, *layout, -1);
                return;
            }
    }
    ShowHintList(GetHints());
}

void StageManager::ShowHintList(const std::vector<ContractCommand>& hints) {
    if (!hints.empty()) lastHint_ = std::pair{hints.front().idFrom, hints.front().idTo};
    // Played through the list runner with the HUD's tap catcher up, so a tap stops the hint.
    PlayHints(hints);
}

void StageManager::OnUndoPressed() {
    IStageBoard* board = Board();
    if (board && (board->IsRemovalPending() || board->IsDealing())) return;
    StopLine();
    playerIdle_ = 0.0f;
    if (board && board->IsMoving()) board->ClearAllMoves();
    if (!executor.HasCommands()) return;
    if (board) board->SetMovingSpeed(Speed::Undo);
    executor.Unexecute();
    AddMove();
}

void StageManager::OnNoUsefulHintsPressed() {
    managerLogic->isGameWin = false;
    managerLogic->SetStopStatsAndSetting();
}

void StageManager::OnExitSolution() {
    if (commandUpdater) commandUpdater->Pause();
}

// --- wrappers ---

void StageManager::ResetActivity() {
    StopLine();
    executor.Reset();
    if (commandUpdater) commandUpdater->Reset();
    if (viewer) viewer->UnblinkAll();
    if (IStageBoard* board = Board()) board->ResetView();
}

void StageManager::GeneralNewGame() {
    ResetActivity();
    if (GameFlowDispatcher* dispatcher = Flow(); dispatcher && dispatcher->stageManager)
        dispatcher->stageManager->OnNewGame();
    else OnNewGame();
}

void StageManager::GeneralRestartGame() {
    ResetActivity();
    if (GameFlowDispatcher* dispatcher = Flow(); dispatcher && dispatcher->stageManager)
        dispatcher->stageManager->OnRestartGame();
    else OnRestartGame();
}

void StageManager::GeneralBackToMenu() {
    // The game stays on the table without its undo history: what was played is kept for the saved game.
    SettleHistory();
    ResetActivity();
    Settings().isMenu = true;
}

void StageManager::GeneralBackToCalendar() {
    // As for the menu: the game stays on the table behind the calendar and is kept whole for the saved game.
    SettleHistory();
    ResetActivity();
    Settings().isGameStarted = false;
    if (GameFlowDispatcher* dispatcher = Flow()) dispatcher->FromManagerToCalendar();
}

void StageManager::GeneralBackToSettings() {
    if (GameFlowDispatcher* dispatcher = Flow()) dispatcher->FromManagerToSettings();
}

void StageManager::OnBreakGameReturnToCalendarClose() {
    Settings().isCalendarGame = false;
    managerLogic->SetStopStatsAndSetting();
    GeneralBackToCalendar();
}

void StageManager::OnWinningNewGame() {
    storage::GameSettings& settings = Settings();
    settings.randomDeal = false;
    settings.isClearAllMode = settings.isPrevClearAllMode;
    managerLogic->SetStopStatsAndSetting();
    if (hud) hud->VisibleLayout(true);
    GeneralNewGame();
}

void StageManager::OnRandomNewGame() {
    storage::GameSettings& settings = Settings();
    settings.randomDeal = true;
    settings.isClearAllMode = settings.isPrevClearAllMode;
    managerLogic->SetStopStatsAndSetting();
    GeneralNewGame();
}

void StageManager::OnReturnCalendarClose() {
    managerLogic->SetStopStatsAndSetting();
    GeneralBackToCalendar();
}

void StageManager::OnReturnMenuClose() {
    managerLogic->SetStopStatsAndSetting();
    GeneralNewGame();
}

void StageManager::OnReturnRetry() { GeneralRestartGame(); }
void StageManager::OnReturnReplay() { GeneralRestartGame(); }
void StageManager::ReplayGame() {
    PlayIfSoundOn(&storage::Sound::Up);
    GeneralRestartGame();
}

std::string StageManager::CreatePostText() const {
    return std::string(stage_messages::kShareText) + "\n" + Settings().url;
}

void StageManager::AddMove() {
    if (managerLogic) managerLogic->AddMoves();
}

// --- hints ---

std::vector<ContractCommand> StageManager::GetHints() {
    if (!solitaire) return {};
    // No pair on the board: the fallback points at the stock when a partner waits there and can still be
    // reached.
    return SelectHints([this] { return solitaire->GetHints(); },
                       [this]() -> HintBoardState {
                           IStageBoard* board = Board();
                           SolitaireEngine::IBoardView* view = SolitaireEngine::BoardView();
                           if (!board || !view) return {};
                           return ReadHintBoard(*view, board->CheckStockCounts());
                       });
}

// --- completion ---

void StageManager::CheckFinihUpdate() {
    if (!managerLogic->isAllowFinish || !solitaire->IsComplete()) return;
    managerLogic->isAllowFinish = false;
    platform::StartRoutine(this, CompleteAfterDelay());
}

platform::Routine StageManager::CompleteAfterDelay() {
    co_await platform::Wait(1.5);
    OnGameCompleted();
}

void StageManager::OnGameCompleted() {
    managerLogic->isGameWin = true;
    managerLogic->AddScoreTimeBonus();
    managerLogic->SetStopStatsAndSetting();
    int seconds = managerLogic->WholeSeconds();
    int m = ManagerLogic::GetGameTypeIndex();
    int recorded = storage::StatsSettings::Exists() ? storage::StatsSettings::Instance().shortestTime[m] : 0;
    managerLogic->SetStatsScoreAndTime(managerLogic->score, seconds, managerLogic->moves);
    isBestTime = recorded == 0 || seconds < recorded;
    if (storage::StatsSettings::Exists()) {
        const auto& won = storage::StatsSettings::Instance().gamesWon;
        game_events::GameWon(static_cast<int>(std::min<int64_t>(int64_t{won[0]} + won[1], INT32_MAX)));
    }
    PlayIfSoundOn(&storage::Sound::Win);
    if (hud) {
        hud->VisibleLayout(false);
        hud->ShowWin([this] { OnCardDance(); });
    } else {
        OnCardDance();
    }
}

// Called once the win notice and the card dance after it (the HUD's celebration) are over, or straight away
// without a HUD: the result comes next.
void StageManager::OnCardDance() { OnGameCompletedAction(); }

void StageManager::OnGameCompletedAction() {
    if (Settings().isCalendarGame) PopUpReturnToCalendar();
    else platform::StartRoutine(this, PopUpReturnToMenu());
}

platform::Routine StageManager::PopUpReturnToMenu() {
    co_await platform::Wait(0.1);
    if (!managerLogic->isGameWin) co_return;
    int m = ManagerLogic::GetGameTypeIndex();
    using ConvertSolitaire::StringsConvert;
    GameResult result{.score = std::to_string(managerLogic->score),
                      .time = StringsConvert::ConvertToMinutesSeconds(managerLogic->WholeSeconds()),
                      .moves = std::to_string(managerLogic->moves)};
    if (storage::StatsSettings::Exists()) {
        storage::StatsSettings& stats = storage::StatsSettings::Instance();
        result.bestScore = std::to_string(stats.highScore[m]);
        result.bestTime = StringsConvert::ConvertToMinutesSeconds(stats.shortestTime[m]);
        result.bestMoves = std::to_string(stats.moves[m]);
    }
    if (hud) hud->ShowResult(result, [this] { OnWinningNewGame(); });
}

void StageManager::PopUpReturnToCalendar() {
    if (!managerLogic->isGameWin || !hud) return;
    hud->ShowResult({.kind = GameResult::Kind::Daily,
                     .score = ConvertSolitaire::StringsConvert::ConvertToComaFormat(managerLogic->score)},
                    [this] { OnReturnCalendarClose(); });
}

} // namespace session
