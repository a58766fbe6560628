#pragma once

#include "board/board_layout.h"
#include "board/card_item.h"
#include "board/card_items_builder.h"
#include "board/clear_row.h"
#include "board/smooth_movement_manager.h"
#include "engine/board_view.h"
#include "engine/card.h"
#include "engine/debug_card_info.h"
#include "engine/utils.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/scoped_instance.h"
#include "session/i_card_actions.h"
#include "session/i_stage_board.h"
#include "session/i_view_base_commands.h"
#include "session/stage_context.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace board {

class CardItemsDeck;
class CardStockRuns;
class BlinkEffect;
class StageView;

// What the board asks of the stage's orientation layout, which lives in a layer above the board.
class IStageOrientationLayout {
public:
    virtual ~IStageOrientationLayout() = default;
    // Applies the current orientation to the layout's objects again (after the view settings changed).
    virtual void Refresh() = 0;
};

// Ids the board gives its own piles; they do not collide with the engine's holder ids.
inline constexpr int kWasteId = -99;
inline constexpr int kRemovedId = -300;
inline constexpr int kOpenedDeckId = -123123123;
inline constexpr int kNoCardId = -1; // names no card or pile

// A card as a routine or a flight holds it across waits: its id and the deal it belongs to. A new game or a
// restart starts a new deal, so a handle of an earlier one finds nothing, even where the new deal has a
// card with the same id.
struct CardRef {
    int id = kNoCardId;
    int deal = 0;
};

// Log and error texts of the board.
namespace board_messages {
inline constexpr const char* kCantFindCardWithId = "Can't find card with id ";
inline constexpr const char* kCantFindCard = "Can't find card";
inline constexpr const char* kCantAttachPrefix = "Can't attach card id ";
inline constexpr const char* kCantAttachMiddle = " to card id ";
inline constexpr const char* kCantAttachSuffix = ". It already contains a card!";
inline constexpr const char* kCantBlinkNull = "Can't blink card is null!";
inline constexpr const char* kCantHighlightNull = "Can't highlight card is null!";
inline constexpr const char* kNoShaker = "Can't find shaker anim";
inline constexpr const char* kCardFromDeckNull = "Card from deck is null!";
inline constexpr const char* kBadRank = "Can't parse card item rank!";
inline constexpr const char* kBadSuit = "Can't parse card item suit!";
inline constexpr const char* kNullInBlinkCards = "Detected null reference in blink cards. List forced cleared!";
inline constexpr const char* kWinningMode = "Winning Mode";
inline constexpr const char* kResetView = "ResetView";
inline constexpr const char* kStockTo = "stockToCard ";
inline constexpr const char* kStockFrom = "stockFromCard ";
} // namespace board_messages

// The pyramid board: owns every card object on screen, builds and deals them, keeps the registry from id
// to card, carries out every visual move a command asks for, turns taps into removals and draws, and
// answers the rules' questions about the pyramid (which cards are free, which rows are cleared, whether
// the game is complete).
//
// This class is the front the rest of the game talks to; its work is spread over files named for each part:
//   board_view_registry.cpp  the card registry, the piles and the moves between them
//   board_view_deal.cpp      building the cards, the deal and the winning-deal arrangement
//   board_view_pairing.cpp   taps, the selection, the partner search and the pending removal with its command
//   board_view_scoring.cpp   the rows a removal clears and their bonus
//   board_view_draw.cpp      draws from the stock, recycles and undo's touch-up of the piles
//   board_view_layout.cpp    the layout for the screen's orientation and the view settings
class SolitaireStageViewHelperClass : public platform::Behaviour,
                                      public ICardItemActions,
                                      public SolitaireEngine::IBoardView,
                                      public SolitaireEngine::IDebugGame,
                                      public ManagerUtils::IBoardCommands,
                                      public session::IStageBoard {
public:
    static inline SolitaireStageViewHelperClass* instance = nullptr;
    static constexpr int maxRank = 13;

    SolitaireStageViewHelperClass();
    ~SolitaireStageViewHelperClass() override;
    SolitaireStageViewHelperClass(const SolitaireStageViewHelperClass&) = delete;
    SolitaireStageViewHelperClass& operator=(const SolitaireStageViewHelperClass&) = delete;

    // --- scene values ---
    CardTemplate originCard;
    CardItemsDeck* deckContainer = nullptr;
    CardItem* cardItemCotainer = nullptr; // removed-card pile root
    CardItem* stockFromCard = nullptr;    // stock root
    CardItem* stockToCard = nullptr;      // waste root
    CardStockRuns* stockRunCard = nullptr;
    std::vector<CardItem*> tableuStacks;        // the 28 slots in deal order
    std::vector<std::array<int, 2>> slotPlaces; // row and place in row of each slot, same order
    SmoothMovementManager* movementManager = nullptr;
    std::vector<CardRowClearInfo> cardRowClearInfos;
    ClearRow* clearRow = nullptr;
    session::ICardActions* manager = nullptr;
    std::unordered_map<int, CardItem*> cardsOnStage;
    int indexClearRow = 6;
    platform::Node* buttonDrawCard = nullptr;
    platform::Node* bg = nullptr;
    // The stage orientation layout, when the scene has one; refreshed with the view settings.
    IStageOrientationLayout* smartOrientation = nullptr;
    CardItem* cardItemA = nullptr;
    CardItem* cardItemB = nullptr;
    std::vector<std::vector<std::string>> dealContract;
    bool isAutoConvertCard = false;
    int pendingRemovals = 0; // taps whose removal command has not been executed yet
    // Those taps by the order they came in, oldest first. A removal's command waits for those tapped before
    // it, so the undo history keeps the order of the taps: a card uncovered by a removal still flying off
    // (the stock's next card under an automatic partner) can be removed quicker than the removal that
    // uncovered it, and undoing that one first would put its card back onto one that has left.
    std::set<uint64_t> pendingRemovalOrder;
    uint64_t lastRemovalTicket = 0;
    BlinkEffect* hintEffect = nullptr;
    std::vector<platform::Vec2> centerPointPortrait;
    std::vector<platform::Vec2> centerPointLandspace;
    bool firstDeal = true;
    bool ableToAttachBack = true;
    std::vector<platform::NodeRef> blinkCards;
    bool clickMoveCard = true;
    bool dealing = false; // from a deal's start until its cards are down: draws, taps, undo and hints wait
    StageView* stageView = nullptr;
    // The scene's collaborators, handed over by the scene's builder.
    session::StageContext* context = nullptr;
    // The order the current deal was stacked in, first dealt first: a restart deals exactly this again.
    std::vector<int> dealtOrder;
    SolitaireEngine::Utility::Utils utils; // the random choices of the winning deal

    // The front (solitaire_stage_view_helper_class.cpp): the component's life, the stage manager's view,
    // the effects a command or a hint asks for.
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // --- building and dealing (board_view_deal.cpp) ---
    void Init(int null_card, int deck_stack_holder, const std::array<int, 4>& foundation_stack_holder,
              const std::array<int, 28>& tableau_stack_holder,
              const std::vector<SolitaireEngine::Model::Card>& startingCards,
              const ManagerUtils::DealContract& deal_contract);
    void Reset(const std::vector<int>& originCards, std::function<void()> callback);
    // The first half of Init: the pile roots and one card object per starting card, in reverse starting
    // order, face down and not yet stacked.
    std::vector<CardItem*> BuildDealCards(int deck_stack_holder,
                                          const std::vector<SolitaireEngine::Model::Card>& startingCards);
    // The second half: stacks the cards (the first one on top, dealt first), names the piles and lays the
    // board out; the deal itself is left to the caller.
    void StackDeal(const std::vector<CardItem*>& cards, const std::array<int, 28>& tableau_stack_holder,
                   const ManagerUtils::DealContract& deal_contract);
    void DealCard(std::function<void()> callback);
    void DealOneCard(CardItem* card, CardItem* cardTo, bool isFaceUp);
    // The winning-deal arrangement (engine/solver/winning_arrangement.h) over the cards in reverse starting
    // order; returns the new order B.
    std::vector<CardItem*> BuildWinningDeal(const std::vector<CardItem*>& cards);
    // The arrangement above, rebuilt until the solver proves it winnable (or its bound is reached).
    std::vector<CardItem*> BuildProvenWinningDeal(const std::vector<CardItem*>& cards);
    // The board's shuffle on any list, drawing from the winning deal's generator.
    template <typename T> void Shuffle(std::vector<T>& list);

    // --- the card registry and the piles (board_view_registry.cpp) ---
    bool hasCardById(int id) const { return cardsOnStage.count(id) > 0; }
    CardItem* getCardById(int id) override;
    CardItem* FindCardItem(int id);
    // A handle of a registered card or pile root, and the card again from it: null once the card is gone
    // or its deal is over (a new game, a restart, the scene's end). A routine holds handles and looks its
    // cards up again after every wait.
    CardRef RefOf(const CardItem* card) const { return {card ? card->Id() : kNoCardId, dealNumber_}; }
    CardItem* LookUp(CardRef ref) const;
    void Register(CardItem* card) { cardsOnStage[card->Id()] = card; }
    void MoveCard(CardItem* cardFrom, CardItem* cardTo, bool animation, bool offSetZero,
                  std::function<void()> callback);
    void attachCard(CardItem* cardFrom, CardItem* cardTo);
    platform::Vec2 GetOffset(const CardItem* cardTo) const;
    void updateOffset(CardItem* card, bool animated);
    void MoveToHeap();
    void MoveToDeck(const std::vector<int>& ids);
    std::vector<CardItem*> CardsCanClickItems();
    bool CheckStockCounts() const override;
    std::vector<CardItem*> CardsChildStockFrom() const;
    std::vector<CardItem*> CardsChildStockTo() const;
    std::vector<CardItem*> CardsChildRemoved() const;
    CardItem* GetLastStockCardFrom() override;
    CardItem* GetLastStockCardTo() override;
    CardItem* GetLastCardContainer();
    bool Complete() override;
    int RecyclesLeft() const override;
    bool ClearsStockToo() const override;
    int GetSolitaireType() const;
    int GetIndexClearRow() const { return indexClearRow; }
    CardStockRuns* GetCardStockRuns() const { return stockRunCard; }
    CardItem* GetCardItemCotainer() const { return cardItemCotainer; }
    const std::vector<CardItem*>& GetTableuStacks() const { return tableuStacks; }
    // The rules' view of the board.
    std::vector<SolitaireEngine::IBoardCardItem*> CardItems() override;
    std::vector<SolitaireEngine::IBoardCardItem*> SlotRoots() override;
    std::vector<SolitaireEngine::IBoardCardItem*> CardsCanClick() override;
    std::vector<SolitaireEngine::IDebugCardInfo> GetAllCards() override;

    // --- view (the front) ---
    void ResetView() override;
    void RemoveCards() override;
    void SetActiveCards(bool active);
    void ChangeCardFace();
    void ShakeCard(CardItem* card);
    void HighlightCard(CardItem* card) { blinkStack(card, true); }
    void blinkStack(CardItem* card, bool on);
    void UnblinkAll();
    void ShowMoveHint(CardItem* cardFrom, CardItem* cardTo);
    void enableHintEffect(bool on);
    void ButtonDrawCard() override;

    // --- layout (board_view_layout.cpp) ---
    // Follows the screen's orientation by itself unless a stage orientation layout is attached, which then
    // decides when the board is laid out again.
    void Update(float dt) override;
    void UpdateViewSettings();
    // Lays the board out for the current orientation and hand (slot, pile and effect positions, card sizes).
    void ApplyLayout();
    // The sizes for an orientation: the canvas's reference resolution, card, slot and pile sizes, the row
    // effects' centre points and the table picture. Pile positions are left alone.
    void ScaleCard(bool isPortrait);
    // The layout of an orientation and the player's hand, its rows fitted to the canvas on screen.
    OrientationLayout FittedLayout(bool portrait) const;
    platform::Vec2 CanvasSize() const; // canvas units

    // --- pairing (board_view_pairing.cpp): taps, the selection, the partner search, the pending removal ---
    void pressByCard(CardItem* targetCard) override;
    void clickByCard(CardItem* clicked) override;
    static bool IsRemoved(CardItem* card);
    // True for a card lifted off the table: the selected card, a card in flight, a pair flying off.
    bool IsLifted(const CardItem* card) const;
    void startDragCard(CardItem*) override {}
    void dragCard(platform::Vec2) override {}
    void endDragCard(CardItem*) override {}
    void pressByVoid() { touchAnywhere(); }
    void pressByDeck() { touchAnywhere(); }
    void touchAnywhere();

    // --- scoring (board_view_scoring.cpp): the rows a removal clears and their bonus ---
    int CheckClearRow();
    int RowBonusOf(int row) const;
    void UpIndexClearRow() override { ++indexClearRow; }

    // --- the stock: draws, recycles, undo (board_view_draw.cpp) ---
    void OnPressMoveCard();
    void UndoCard() override;
    void SetStockRunsValueMove(int delta) override;

    // --- the stage manager's view of the board (the front) ---
    ManagerUtils::IViewBaseCommands* View() override;
    SolitaireEngine::IDebugGame* DebugView() override { return this; }
    bool IsMoving() const override { return movementManager && movementManager->isMoving(); }
    void ClearAllMoves() override;
    void SetMovingSpeed(session::Speed speed) override;
    void SetDeckImage(bool refresh) override;
    bool IsBusy() const override;
    bool CardsAtRest() const override;
    bool IsRemovalPending() const override;
    bool IsDealing() const override { return dealing; }
    void PressDraw() override { OnPressMoveCard(); }
    bool TapCard(int id) override;
    std::vector<int> DealtOrder() const override { return dealtOrder; }
    // --- a saved game (board_view_resume.cpp) ---
    std::optional<session::BoardKeeping> Keeping() const override;
    bool LayOutSaved(int deck_stack_holder, const std::array<int, 28>& tableau_stack_holder,
                     const std::vector<SolitaireEngine::Model::Card>& startingCards,
                     const ManagerUtils::DealContract& deal_contract, const std::vector<int>& order) override;
    void SettleSaved(const session::BoardKeeping& keeping) override;

    // True when the cards of a deal are on the table and nothing animates or waits.
    bool IsDealt() const { return cardsOnStage.size() > 52 && !IsBusy(); }

private:
    // The stage manager and the HUD: from the context when the scene's builder handed one over, else the
    // class-wide views (a board made on its own).
    session::StageManager* Stage() const;
    session::IStageHud* Hud() const;

    // A pair or a King on its way out, from the tap until its command runs.
    struct Removal {
        CardRef first;         // the card that goes onto the removed pile first
        CardRef second;        // its partner; none for a King
        std::vector<int> rows; // the rows it cleared, lowest first
        int bonus = 0;         // points beyond the row bonuses: a King or an automatic pair earns 50
    };
    // The removal once its wait is over: the row-clear effects, the move count and the one command that
    // moves the cards to the removed pile and scores them. Cards gone meanwhile (a new game) end it.
    void FinishRemoval(const Removal& removal);

    platform::Routine DealRoutine(std::function<void()> callback);
    platform::Routine DealCards(std::vector<std::vector<std::string>> mask, double waitTime,
                                std::function<void()> callback);
    platform::Routine PairingRoutine(CardItem* card);
    platform::Routine AutoPairingRoutine(CardRef firstRef, CardRef partnerRef);
    platform::Routine RevealRoutine(CardRef cardRef, double waitTime);
    platform::Routine DrawHintCheck(int drawnRank, int deal);
    platform::Routine UndoCardRoutine();
    void RevealNext(const std::vector<CardItem*>& snapshot, double waitTime);
    void InitRoot(CardItem* root, int id);
    std::vector<CardItem*> PileList(CardItem* root) const;
    platform::Vec2 CenterPoint(int row) const;
    bool plainTap_ = false; // the tap under way looks for no automatic partner (TapCard)
    bool portraitLayout_ = false;
    bool layoutApplied_ = false;
    float fittedHeight_ = 0.0f; // canvas units: the height the rows were last fitted to
    // What this deal has paid for: cards whose removal and rows whose bonus were scored. Undo takes no
    // points back, so a removal or a row cleared again after an undo must pay nothing.
    std::set<int> paidRemovals_;
    std::set<int> paidRows_;
    int dealNumber_ = 0; // counts the deals laid out (each new game and restart): the deal of a CardRef
    // The board is each of these views while it lives.
    platform::ScopedInstance<SolitaireStageViewHelperClass> instanceView_{instance, this};
    platform::ScopedInstance<SolitaireEngine::IBoardView> boardView_{SolitaireEngine::IBoardView::instance, this};
    platform::ScopedInstance<ManagerUtils::IBoardCommands> boardCommandsView_{ManagerUtils::IBoardCommands::instance,
                                                                              this};
    platform::ScopedInstance<session::IStageBoard> stageBoardView_{session::IStageBoard::instance, this};
};

template <typename T> void SolitaireStageViewHelperClass::Shuffle(std::vector<T>& list) {
    // Every card leaves its place: j is drawn from the positions below i only.
    for (int i = static_cast<int>(list.size()) - 1; i >= 1; --i) {
        int j = utils.random.Next(0, i);
        std::swap(list[i], list[j]);
    }
}

} // namespace board
