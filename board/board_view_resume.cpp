#include "board/solitaire_stage_view_helper_class.h"

#include "board/board_view_local.h"
#include "board/card_items_deck.h"
#include "board/card_stock_runs.h"
#include "board/draw_button.h"
#include "platform/error.h"

#include <set>
#include <unordered_map>

// A saved game laid out again: the deal stacked in its saved order and put down at once, and, once its
// history has been played back, the board's records and faces as they were.

namespace board {

std::optional<session::BoardKeeping> SolitaireStageViewHelperClass::Keeping() const {
    if (dealtOrder.empty()) return std::nullopt;
    return session::BoardKeeping{.dealtOrder = dealtOrder,
                                 .paidRows = {paidRows_.begin(), paidRows_.end()},
                                 .paidRemovals = {paidRemovals_.begin(), paidRemovals_.end()},
                                 .indexClearRow = indexClearRow,
                                 .stockRunsLeft = stockRunCard ? stockRunCard->valueMove : 0};
}

bool SolitaireStageViewHelperClass::LayOutSaved(int deck_stack_holder, const std::array<int, 28>& tableau_stack_holder,
                                                const std::vector<SolitaireEngine::Model::Card>& startingCards,
                                                const ManagerUtils::DealContract& deal_contract,
                                                const std::vector<int>& order) {
    std::multiset<int> given(order.begin(), order.end());
    std::multiset<int> dealt;
    for (const auto& card : startingCards) dealt.insert(card.id);
    if (given != dealt || given.size() < tableuStacks.size() ||
        std::set<int>(order.begin(), order.end()).size() != order.size())
        return false;

    std::vector<CardItem*> built = BuildDealCards(deck_stack_holder, startingCards);
    std::unordered_map<int, CardItem*> byId;
    for (CardItem* card : built) byId[card->Id()] = card;
    std::vector<CardItem*> cards;
    for (int id : order) cards.push_back(byId.at(id));
    StackDeal(cards, tableau_stack_holder, deal_contract);

    // The deal's end state without its flights: every slot takes the stock's top card face up.
    firstDeal = false;
    if (buttonDrawCard)
        if (auto* button = buttonDrawCard->Get<PushButton>()) button->SetInteractable(true);
    if (session::IStageHud* hud = Hud()) hud->RefreshGameModeLabel();
    dealContract = std::vector<std::vector<std::string>>(1, std::vector<std::string>(tableuStacks.size(), "1"));
    for (CardItem* slot : tableuStacks) {
        CardItem* card = GetLastStockCardFrom();
        if (!card || card->isRoot()) platform::Raise(board_messages::kCardFromDeckNull);
        if (card->parentCard && card->parentCard->childCard() == card) card->parentCard->setChildCard(nullptr);
        card->parentCard = nullptr;
        MoveCard(card, slot->getChildestCard(), false, false, nullptr);
        card->openCard(true);
    }
    dealing = false;
    clickMoveCard = true;
    if (stockRunCard) stockRunCard->Init();
    return true;
}

void SolitaireStageViewHelperClass::SettleSaved(const session::BoardKeeping& keeping) {
    movementManager->ClearAllMoves();
    paidRows_ = {keeping.paidRows.begin(), keeping.paidRows.end()};
    paidRemovals_ = {keeping.paidRemovals.begin(), keeping.paidRemovals.end()};
    indexClearRow = keeping.indexClearRow;
    if (stockRunCard) {
        stockRunCard->valueMove = keeping.stockRunsLeft;
        stockRunCard->RefreshBadge();
    }
    // The faces a game at rest shows: the pyramid and the waste face up, the stock face down but its top.
    for (CardItem* slot : tableuStacks)
        if (CardItem* card = slot->childCard()) card->openCard(true);
    std::vector<CardItem*> stock = CardsChildStockFrom();
    for (size_t i = 1; i < stock.size(); ++i) stock[i]->openCard(i + 1 == stock.size());
    std::vector<CardItem*> waste = CardsChildStockTo();
    for (size_t i = 1; i < waste.size(); ++i) waste[i]->openCard(true);
    if (deckContainer) deckContainer->updateDeckOffsets(false);
    ButtonDrawCard();
    movementManager->ClearAllMoves();
}

} // namespace board
