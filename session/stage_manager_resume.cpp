#include "session/stage_manager.h"

#include "engine/board_view.h"
#include "engine/deal_text.h"
#include "platform/error.h"
#include "platform/log.h"
#include "session/debug_game.h"
#include "session/game_events.h"
#include "session/saved_game.h"
#include "session/saved_game_file.h"
#include "storage/game_settings.h"

// The game in progress kept across runs: written to the saved-game file after every action and when the
// game is left, and at the scene's first deal laid out again with its undo history instead of a new deal.

namespace session {
namespace {

storage::GameSettings& Settings() { return storage::GameSettings::Instance(); }

inline constexpr const char* kMoveDoesNotFit = "a move of card ";

// The board's command target as a saved history's commands see it. While `checking`, a move must take a
// card lying at the top of its pile onto the top of another pile, as every move of the game does; a
// hand-edited file that asks otherwise (a card onto itself or onto a covered card) is refused before it
// can tangle the piles. Afterwards it only passes the commands on (their undo included).
class SavedHistoryView final : public ManagerUtils::IViewBaseCommands {
public:
    ManagerUtils::IViewBaseCommands* target = nullptr;
    bool checking = false;

    void Init(int null_card, int deck_stack_holder, const std::array<int, 4>& foundation_stack_holder,
              const std::array<int, 28>& tableau_stack_holder,
              const std::vector<SolitaireEngine::Model::Card>& startingCards,
              const ManagerUtils::DealContract& dealContract) override {
        Target().Init(null_card, deck_stack_holder, foundation_stack_holder, tableau_stack_holder, startingCards,
                      dealContract);
    }
    void Restart(const std::vector<int>& ids, std::function<void()> callback) override {
        Target().Restart(ids, std::move(callback));
    }
    void MoveCard(int id, int destination_id, bool animation, bool move_back_to_parent) override {
        if (checking) Check(id, destination_id);
        Target().MoveCard(id, destination_id, animation, move_back_to_parent);
    }
    void TurnCard(int id) override { Target().TurnCard(id); }
    void ShakeCard(int id) override { Target().ShakeCard(id); }
    void BlinkCard(int id) override { Target().BlinkCard(id); }
    void UnblinkAll() override { Target().UnblinkAll(); }
    int ShiftDeck(bool forward) override { return Target().ShiftDeck(forward); }
    void TurnDeck(bool forward) override { Target().TurnDeck(forward); }

private:
    ManagerUtils::IViewBaseCommands& Target() {
        if (!target) platform::Raise(SolitaireEngine::kCantFindCardWithId);
        return *target;
    }
    // Ids the board does not know are passed on: the board shows them as the stock hint and moves nothing.
    static void Check(int id, int destination_id) {
        SolitaireEngine::IBoardView* board = SolitaireEngine::BoardView();
        if (!board) platform::Raise(SolitaireEngine::kCantFindCardWithId + std::to_string(id));
        SolitaireEngine::IBoardCardItem* card = Find(*board, id);
        SolitaireEngine::IBoardCardItem* destination = Find(*board, destination_id);
        if (!card || !destination) return;
        if (card->isRoot() || card == destination || card->ChildCard() || destination->ChildCard())
            platform::Raise(std::string(kMoveDoesNotFit) + std::to_string(id) + " onto " +
                            std::to_string(destination_id) + " does not fit the table");
    }
    static SolitaireEngine::IBoardCardItem* Find(SolitaireEngine::IBoardView& board, int id) {
        for (SolitaireEngine::IBoardCardItem* item : board.CardItems())
            if (item && item->Id() == id) return item;
        return nullptr;
    }
};

} // namespace

StageManager::SaveMark StageManager::CurrentSaveMark() const {
    SaveMark mark;
    mark.game = gameSerial_;
    mark.history = executor.executedCommands.size();
    mark.newest = executor.executedCommands.empty() ? nullptr : executor.executedCommands.back().get();
    if (managerLogic) {
        mark.moves = managerLogic->moves;
        mark.score = managerLogic->score;
        mark.won = managerLogic->isGameWin;
        mark.finish = managerLogic->isAllowFinish;
    }
    mark.started = Settings().isGameStarted;
    return mark;
}

std::optional<SavedGame> StageManager::CaptureGame() const {
    IStageBoard* board = Board();
    // The board may be gone already when the scene is taken down (the class-wide view is cleared when it
    // goes, the scene's context keeps its old address): then it is not asked.
    if (!solitaire || !managerLogic || !board || board != IStageBoard::instance || IsDealPending()) return std::nullopt;
    std::optional<BoardKeeping> keeping = board->Keeping();
    if (!keeping) return std::nullopt;
    SavedGame game;
    game.deal = SolitaireEngine::ConvertDeckToString(solitaire->GetStartingCards());
    game.solution = SolitaireEngine::ConvertSolutionToString(solitaire->GetSolution());
    game.dealtOrder = keeping->dealtOrder;
    if (settledGame_ == gameSerial_) game.settled = settled_;
    // Entries already written keep their text: a command does not change once it has run.
    const auto& commands = executor.executedCommands;
    const auto& serials = executor.executedSerials;
    const bool numbered = serials.size() == commands.size();
    if (!numbered) historyText_.clear();
    for (size_t i = 0; i < commands.size(); ++i) {
        if (numbered && i < historyText_.size() && historyText_[i].first == serials[i]) {
            game.history.push_back(historyText_[i].second);
            continue;
        }
        const ManagerUtils::CommandPtr& command = commands[i];
        std::optional<platform::Json> tree = command ? CommandToJson(*command) : std::nullopt;
        if (!tree) {
            platform::Log::Warning(std::string(saved_game_messages::kNotSaved) +
                                   (command ? command->ToString() : std::string("an empty command")));
            return std::nullopt;
        }
        game.history.push_back(platform::WriteJson(*tree));
        if (!numbered) continue;
        historyText_.resize(i);
        historyText_.emplace_back(serials[i], game.history.back());
    }
    if (historyText_.size() > commands.size()) historyText_.resize(commands.size());
    const ManagerLogic& logic = *managerLogic;
    game.moves = logic.moves;
    game.score = logic.score;
    game.timer = logic.timer;
    game.countDeckTurn = logic.countDeckTurn;
    game.isGameStarted = Settings().isGameStarted;
    // Only a shown solution takes both flags away. With the automatic completion still allowed, a cleared
    // finish flag is a completion already seen but not yet celebrated (the game was left in the 1.5 s
    // before the win): the resumed game sees it again and is won.
    game.isAllowFinish = logic.isAllowFinish || logic.isAllowAutoComplete;
    game.isAllowAutoComplete = logic.isAllowAutoComplete;
    game.paidRows = keeping->paidRows;
    game.paidRemovals = keeping->paidRemovals;
    game.indexClearRow = keeping->indexClearRow;
    game.stockRunsLeft = keeping->stockRunsLeft;
    // The mode the game was dealt in: the settings may show another one meanwhile (a day chosen in the
    // calendar, not yet played).
    game.mode = dealMode_ ? *dealMode_ : GameMode::FromSettings(Settings());
    return game;
}

void StageManager::SettleHistory() {
    std::optional<SavedGame> game = CaptureGame();
    if (!game) return;
    settled_ = std::move(game->settled);
    settled_.insert(settled_.end(), game->history.begin(), game->history.end());
    settledGame_ = gameSerial_;
    historyText_.clear();
}

void StageManager::SaveGame() {
    if (!SavedGameFile::IsOpen() || !managerLogic || !solitaire) return;
    // A won game is over: the next start deals a new one.
    if (managerLogic->isGameWin) {
        SavedGameFile::Remove();
        savedMark_ = CurrentSaveMark();
        return;
    }
    std::optional<SavedGame> game = CaptureGame();
    if (!game && lastGame_ && savedMark_ && *savedMark_ == CurrentSaveMark()) {
        // Without the board (the scene is being taken down) the last record still holds the position when
        // nothing was played since: only its clock has moved on.
        game = *lastGame_;
        game->timer = managerLogic->timer;
    }
    // A game that cannot be taken or written (logged once) is tried again at the next action, not every
    // frame; the file keeps the last game written.
    if (!game || !SavedGameFile::Write(*game)) {
        failedMark_ = CurrentSaveMark();
        return;
    }
    savedMark_ = CurrentSaveMark();
    lastGame_ = std::make_unique<SavedGame>(std::move(*game));
}

void StageManager::SaveGameIfChanged() {
    if (!SavedGameFile::IsOpen() || !solitaire || IsDealPending()) return;
    const SaveMark mark = CurrentSaveMark();
    if ((savedMark_ && *savedMark_ == mark) || (failedMark_ && *failedMark_ == mark)) return;
    SaveGame();
}

bool StageManager::ResumeSavedGame() {
    IStageBoard* board = Board();
    if (!SavedGameFile::IsOpen() || !board || !viewer || !managerLogic) return false;
    std::optional<SavedGame> saved = SavedGameFile::Read();
    if (!saved) return false;
    storage::GameSettings& settings = Settings();
    const GameMode before = GameMode::FromSettings(settings);
    saved->mode.ApplyTo(settings);
    auto* view = dynamic_cast<SavedHistoryView*>(savedView_.get());
    if (!view) {
        savedView_ = std::make_unique<SavedHistoryView>();
        view = static_cast<SavedHistoryView*>(savedView_.get());
    }
    view->target = viewer;
    try {
        solitaire = std::make_unique<SolitaireEngine::Solitaire>(
            SolitaireEngine::CalendarParser::DeckParse(saved->deal),
            SolitaireEngine::CalendarParser::SolutionCommandsParse(saved->solution));
        InitHUD();
        managerLogic->InitScoring();
        executor.Reset();
        SolitaireEngine::Model::ConstantContainer holders = solitaire->GetStackHolderId();
        if (!board->LayOutSaved(holders.DECK_STACK_HOLDER(), holders.TABLEAU_STACK_HOLDER(),
                                solitaire->GetStartingCards(), dealContract, saved->dealtOrder))
            platform::Raise("its layout does not hold its deal's cards");
        commandBuilder = std::make_unique<ManagerUtils::CommandBuilder>(solitaire.get(), manager, viewer);
        view->checking = true;
        replaying_ = true;
        auto replay = [&](const std::vector<std::string>& entries) {
            for (const std::string& entry : entries) {
                std::string error = "a history entry is not JSON";
                std::optional<platform::Json> tree = platform::ParseJson(entry);
                ManagerUtils::CommandPtr command = tree ? CommandFromJson(*tree, manager, view, &error) : nullptr;
                if (!command) platform::Raise(error);
                executor.Execute(std::move(command), true);
                board->ClearAllMoves();
            }
        };
        // What was played before the undo history was started again, then the history itself.
        replay(saved->settled);
        executor.Reset();
        replay(saved->history);
        replaying_ = false;
        view->checking = false;
        board->SettleSaved({.dealtOrder = saved->dealtOrder,
                            .paidRows = saved->paidRows,
                            .paidRemovals = saved->paidRemovals,
                            .indexClearRow = saved->indexClearRow,
                            .stockRunsLeft = saved->stockRunsLeft});
    } catch (const std::exception& error) {
        replaying_ = false;
        view->checking = false;
        SavedGameFile::Drop(std::string(saved_game_messages::kReplayFailed) + error.what());
        before.ApplyTo(settings);
        board->RemoveCards();
        executor.Reset();
        commandBuilder.reset();
        solitaire.reset();
        return false;
    }

    dealMode_ = std::make_unique<GameMode>(saved->mode);
    settled_ = saved->settled;
    settledGame_ = gameSerial_;
    ManagerLogic& logic = *managerLogic;
    logic.moves = saved->moves;
    logic.score = saved->score;
    logic.timer = saved->timer;
    logic.countDeckTurn = saved->countDeckTurn;
    logic.isAllowFinish = saved->isAllowFinish;
    logic.isAllowAutoComplete = saved->isAllowAutoComplete;
    // A shown solution left half-way stays one: nothing of it is counted.
    if (!logic.isAllowAutoComplete) KeepSolutionShown();
    // Counted as played when its first action was made, in whichever run that was: never again.
    settings.isGameStarted = saved->isGameStarted;
    if (hud) {
        hud->SetScore(logic.score);
        hud->SetMove(logic.moves);
        hud->SetTime(logic.WholeSeconds());
        hud->RefreshGameModeLabel();
    }
    board->SetDeckImage(settings.isStandardSet || logic.countDeckTurn < ManagerLogic::DECK_TURN_LIMIT);
    if (DebugGame* debug = Debug()) {
        debug->StopTesting();
        debug->StartTesting(board->DebugView(), solitaire.get());
    }
    // The services learn which screen the player is on, as at a deal.
    game_events::GameStarted(settings.isCalendarGame);
    savedMark_ = CurrentSaveMark();
    platform::Log::Info(std::string(saved_game_messages::kResumed) + std::to_string(saved->history.size()) +
                        " actions on the undo history, " + std::to_string(logic.moves) + " moves");
    lastGame_ = std::make_unique<SavedGame>(std::move(*saved));
    return true;
}

} // namespace session
