#include "board/solitaire_stage_view_helper_class.h"

#include "board/board_view_local.h"
#include "board/card_items_builder.h"
#include "board/card_items_deck.h"
#include "board/card_stock_runs.h"
#include "board/draw_button.h"
#include "engine/solver/winning_arrangement.h"
#include "platform/error.h"
#include "platform/log.h"

#include <algorithm>
#include <set>
#include <unordered_map>

// Building the cards of a deal, dealing them onto the slots, and the winning-deal arrangement.

namespace board {
namespace {

// FNV-1a over a text: the same value on every machine and library.
std::uint64_t DealTextSeed(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

using namespace board_view;
using platform::Vec2;

// --- building and dealing ---

void SolitaireStageViewHelperClass::InitRoot(CardItem* root, int id) {
    if (!root) return;
    root->isRootCard = true;
    root->initCard(id, false, -1, -1);
    root->setChildCard(nullptr);
    Register(root);
}

void SolitaireStageViewHelperClass::Init(int, int deck_stack_holder, const std::array<int, 4>&,
                                         const std::array<int, 28>& tableau_stack_holder,
                                         const std::vector<SolitaireEngine::Model::Card>& startingCards,
                                         const ManagerUtils::DealContract& deal_contract) {
    std::vector<CardItem*> cards = BuildDealCards(deck_stack_holder, startingCards);
    if (Settings().isCalendarGame && !Settings().calendarData[0].empty()) {
        // A day's deal is laid out alike for everyone who plays it with the same stock runs, so the day's
        // results compare: its arrangement draws from a generator seeded by the deal text. Later deals go on
        // from the board's own generator.
        SolitaireEngine::Utility::Random own = utils.random;
        utils.random = SolitaireEngine::Utility::Random(DealTextSeed(Settings().calendarData[0]));
        cards = BuildProvenWinningDeal(cards);
        utils.random = own;
    } else if (!Settings().randomDeal || Settings().isCalendarGame) {
        cards = BuildProvenWinningDeal(cards);
    }
    StackDeal(cards, tableau_stack_holder, deal_contract);
    DealCard(nullptr);
}

std::vector<CardItem*> SolitaireStageViewHelperClass::BuildDealCards(
    int deck_stack_holder, const std::vector<SolitaireEngine::Model::Card>& startingCards) {
    paidRemovals_.clear();
    paidRows_.clear();
    ++dealNumber_;
    UpdateViewSettings();
    CardItemsBuilder builder(originCard, deckContainer ? &deckContainer->node() : &node());
    InitRoot(stockFromCard, deck_stack_holder);
    if (deckContainer) InitRoot(deckContainer->deckOpenedContainer, kOpenedDeckId);

    std::vector<CardItem*> cards;
    for (auto it = startingCards.rbegin(); it != startingCards.rend(); ++it) {
        CardItem* card = builder.BuildNewCardItem(it->id, it->isOpened, it->suit, it->rank);
        card->attachListener(this);
        card->openCard(false);
        cards.push_back(card);
    }
    return cards;
}

void SolitaireStageViewHelperClass::StackDeal(const std::vector<CardItem*>& cards,
                                              const std::array<int, 28>& tableau_stack_holder,
                                              const ManagerUtils::DealContract& deal_contract) {
    for (auto it = cards.rbegin(); it != cards.rend(); ++it) {
        MoveCard(*it, GetLastStockCardFrom(), false, false, nullptr);
        Register(*it);
    }
    dealtOrder.clear();
    for (CardItem* card : cards) dealtOrder.push_back(card->Id());

    InitRoot(cardItemCotainer, kRemovedId);
    InitRoot(stockToCard, kWasteId);
    for (size_t i = 0; i < tableuStacks.size() && i < tableau_stack_holder.size(); ++i)
        InitRoot(tableuStacks[i], tableau_stack_holder[i]);

    dealContract.clear();
    for (const auto& row : deal_contract) dealContract.emplace_back(row.begin(), row.end());
    ApplyLayout();
}

void SolitaireStageViewHelperClass::Reset(const std::vector<int>& originCards, std::function<void()> callback) {
    paidRemovals_.clear();
    paidRows_.clear();
    ++dealNumber_; // the same cards, but a new deal: nothing of the old one may act on them
    MoveToHeap();
    // The stock is stacked in the order this deal was first stacked in, so the player sees the same layout
    // again; an id list naming other cards than the deal's is stacked as given.
    std::multiset<int> given(originCards.begin(), originCards.end());
    std::multiset<int> dealt(dealtOrder.begin(), dealtOrder.end());
    MoveToDeck(given == dealt ? dealtOrder : originCards);
    SetActiveCards(true);
    platform::StopAllRoutines(this);
    DealCard(std::move(callback));
    cardItemA = nullptr;
    cardItemB = nullptr;
    isAutoConvertCard = false;
    indexClearRow = static_cast<int>(cardRowClearInfos.size()) - 1;
}

void SolitaireStageViewHelperClass::DealCard(std::function<void()> callback) {
    // A draw during the deal would take the stock's top while the deal is still taking cards from it.
    dealing = true;
    platform::StartRoutine(this, DealRoutine(std::move(callback)));
}

platform::Routine SolitaireStageViewHelperClass::DealRoutine(std::function<void()> callback) {
    // The deal takes its cards from the stock's top: a draw before it is over would take one of them.
    clickMoveCard = false;
    // The first deal of the scene comes with the scene itself and is dealt in silence.
    if (!firstDeal) Sound().StartNew();
    firstDeal = false;
    if (buttonDrawCard)
        if (auto* button = buttonDrawCard->Get<PushButton>()) button->SetInteractable(true);
    if (session::IStageHud* hud = Hud()) hud->RefreshGameModeLabel();
    std::vector<std::vector<std::string>> mask(1, std::vector<std::string>(tableuStacks.size(), "1"));
    dealContract = mask;
    platform::StartRoutine(this, DealCards(mask, 0.3, std::move(callback)));
    co_await platform::Wait(1.5);
    dealing = false;
    clickMoveCard = true;
    if (stockRunCard) stockRunCard->Init();
}

platform::Routine SolitaireStageViewHelperClass::DealCards(std::vector<std::vector<std::string>> mask, double waitTime,
                                                           std::function<void()> callback) {
    movementManager->SetMovingSpeed(session::Speed::Deal);
    co_await platform::Wait(waitTime);
    if (session::IStageHud* hud = Hud()) hud->ShowInputBlocker();
    for (size_t i = 0; i < tableuStacks.size(); ++i) {
        const std::string& entry = mask.empty() || i >= mask[0].size() ? std::string() : mask[0][i];
        if (entry != "0" && entry != "1") continue;
        DealOneCard(GetLastStockCardFrom(), tableuStacks[i]->getChildestCard(), entry == "1");
        co_await platform::Wait(0.03);
    }
    if (session::IStageHud* hud = Hud()) hud->HideInputBlockers();
    if (callback) callback();
    co_await platform::Wait(0.1);
    std::vector<CardItem*> stock = CardsChildStockFrom();
    for (size_t i = 1; i < stock.size(); ++i) stock[i]->openCard(false);
    if (stock.size() >= 2) stock.back()->openCardAnim(true, 8.0f);
}

void SolitaireStageViewHelperClass::DealOneCard(CardItem* card, CardItem* cardTo, bool isFaceUp) {
    if (!card || card->isRoot()) platform::Raise(board_messages::kCardFromDeckNull);
    if (card->parentCard && card->parentCard->childCard() == card) card->parentCard->setChildCard(nullptr);
    card->parentCard = nullptr;
    // The card is looked up again when it lands: the table may have been cleared during the flight.
    MoveCard(card, cardTo, true, false, [ref = card->node().Ref(), isFaceUp] {
        platform::NodePtr landed = ref.lock();
        CardItem* item = landed && !landed->IsDestroyed() ? landed->Get<CardItem>() : nullptr;
        if (isFaceUp && item) item->openCardAnim(true, 8.0f);
    });
}

std::vector<CardItem*> SolitaireStageViewHelperClass::BuildProvenWinningDeal(const std::vector<CardItem*>& cards) {
    platform::Log::Info(board_messages::kWinningMode);
    // The arrangement pairs the cards up, but that alone does not make the deal winnable (with one stock run
    // most arrangements are not): build it again with fresh draws until the solver proves the layout under
    // the player's stock runs and completion mode, within the search's bound.
    std::vector<CardItem*> arranged;
    auto arrange = [&] {
        arranged = BuildWinningDeal(cards);
        std::vector<SolitaireEngine::Pyramid::LaidCard> laid;
        for (const CardItem* card : arranged) laid.push_back({card->Id(), card->Rank(), card->Suit()});
        return laid;
    };
    SolitaireEngine::Pyramid::FindWinnableOrder(
        arrange, {.stockRuns = std::max(1, Settings().stockRuns),
                  .completion = Settings().isClearAllMode ? SolitaireEngine::Pyramid::Completion::ClearAll
                                                          : SolitaireEngine::Pyramid::Completion::Rows});
    return arranged;
}

std::vector<CardItem*> SolitaireStageViewHelperClass::BuildWinningDeal(const std::vector<CardItem*>& cards) {
    namespace Pyramid = SolitaireEngine::Pyramid;
    std::vector<Pyramid::LaidCard> laid;
    std::unordered_map<int, CardItem*> byId;
    for (CardItem* card : cards) {
        laid.push_back({card->Id(), card->Rank(), card->Suit()});
        byId[card->Id()] = card;
    }
    Pyramid::Completion completion = Settings().isClearAllMode ? Pyramid::Completion::ClearAll
                                                               : Pyramid::Completion::Rows;
    std::vector<Pyramid::LaidCard> order = Pyramid::ArrangeWinningOrder(laid, completion, [this](int low, int high) {
        return utils.random.Next(low, high);
    });
    std::vector<CardItem*> arranged;
    for (const Pyramid::LaidCard& card : order) arranged.push_back(byId.at(card.id));
    return arranged;
}

} // namespace board
