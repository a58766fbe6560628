/*
 * Finds cards by id, moves them between piles and answers questions about where they lie. A pile
 * is a chain of cards below a root, and each link is held twice: as the parent's childCard and as
 * the child's parentCard. attachCard sets both and reparents the scene node to match. MoveCard
 * goes through attachCard before it places the card or starts its flight, so the queries see the
 * new order while the card is still travelling. MoveToHeap takes all the chains apart, and
 * MoveToDeck builds the stock up again from a list of ids.
 */
#include "board/solitaire_stage_view_helper_class.h"

#include "board/board_view_local.h"
#include "board/card_items_deck.h"
#include "board/card_stock_runs.h"
#include "platform/error.h"
#include "platform/tween.h"
#include "platform/world.h"

#include <algorithm>

// The card registry, the piles and the moves between them.

namespace board {

using namespace board_view;
using platform::Vec2;
using SolitaireEngine::IBoardCardItem;

// --- registry ---

CardItem* SolitaireStageViewHelperClass::getCardById(int id) {
    // Raises on an unknown id, so this is for ids that must exist; LookUp is the one for a card
    // that may have gone.
    auto it = cardsOnStage.find(id);
    if (it == cardsOnStage.end()) platform::Raise(board_messages::kCantFindCardWithId + std::to_string(id));
    return it->second;
}

// Resolves a reference kept across a wait. The deal number is compared first, so a routine that
// slept through a new deal gets null even when the same id is registered again.
CardItem* SolitaireStageViewHelperClass::LookUp(CardRef ref) const {
    if (ref.deal != dealNumber_) return nullptr;
    auto it = cardsOnStage.find(ref.id);
    if (it == cardsOnStage.end() || !it->second->Alive()) return nullptr;
    return it->second;
}

// The registry answers first; failing that, the subtree of every scene root is searched, which
// costs far more but also reaches cards that aren't registered.
CardItem* SolitaireStageViewHelperClass::FindCardItem(int id) {
    if (auto it = cardsOnStage.find(id); it != cardsOnStage.end()) return it->second;
    for (const auto& root : platform::World::Get().Roots())
        for (CardItem* card : root->GetAllInChildren<CardItem>(true))
            if (card->Id() == id && !card->node().IsDestroyed()) return card;
    return nullptr;
}

// --- moves ---

void SolitaireStageViewHelperClass::attachCard(CardItem* cardFrom, CardItem* cardTo) {
    // Under ableToAttachBack a target that already carries a different card is refused before any
    // link changes. Attaching a card again to its present parent passes.
    if (ableToAttachBack && cardTo->childCard() && cardTo->childCard() != cardFrom)
        platform::Raise(board_messages::kCantAttachPrefix + std::to_string(cardFrom->Id()) +
                        board_messages::kCantAttachMiddle + std::to_string(cardTo->Id()) +
                        board_messages::kCantAttachSuffix);
    // The old parent may hold another card by now, so its link is cleared only while it still
    // points at this one.
    if (cardFrom->parentCard && cardFrom->parentCard->childCard() == cardFrom)
        cardFrom->parentCard->setChildCard(nullptr);
    cardFrom->node().SetParent(&cardTo->node(), true);
    // The pile goes in front of the other piles; the pyramid keeps its own row order, lower rows on top.
    platform::Node* pile = &cardTo->node();
    while (pile->parent() && pile->parent() != &node()) pile = pile->parent();
    // If the climb ends at a node outside the board, no pile is reordered.
    if (pile->parent() == &node()) pile->SetAsLastSibling();
    cardTo->setChildCard(cardFrom);
    cardFrom->parentCard = cardTo;
    if (deckContainer) deckContainer->updateDeckOffsets(true);
}

// Where a child sits relative to cardTo; a card directly on a root gets zero. The closed y decides
// first: at -18 or below, y is -75 for either face. With closed y -10 and open y -30, an open card
// gives -30 and a closed one -10.
Vec2 SolitaireStageViewHelperClass::GetOffset(const CardItem* cardTo) const {
    if (!cardTo || cardTo->isRoot()) return {};
    Vec2 open = cardTo->offsetForAllChildsOpened, closed = cardTo->offsetForAllChilds;
    float x = cardTo->isOppened ? open.x : closed.x;
    float y = closed.y <= -18.0f ? -75.0f : (cardTo->isOppened ? open.y : closed.y);
    return {x, y};
}

// Relinks at once, then either sets the position or leaves the flight to movementManager. Null
// cards raise.
void SolitaireStageViewHelperClass::MoveCard(CardItem* cardFrom, CardItem* cardTo, bool animation, bool offSetZero,
                                             std::function<void()> callback) {
    if (!cardFrom || !cardTo) platform::Raise(board_messages::kCantHighlightNull);
    cardFrom->Drop = false;
    cardTo->Drop = false;
    attachCard(cardFrom, cardTo);
    // Spacing is handed down the pile: whatever later lands on cardFrom reads the same offsets as
    // cardFrom did from cardTo.
    cardFrom->offsetForAllChilds = cardTo->offsetForAllChilds;
    cardFrom->offsetForAllChildsOpened = cardTo->offsetForAllChildsOpened;
    Vec2 offset = offSetZero ? Vec2{} : GetOffset(cardTo);
    // An unanimated move ends here without running the callback, so callers can't rely on it for
    // follow-up work.
    if (!animation) {
        cardFrom->node().rect.anchoredPosition = offset;
        return;
    }
    // The flight holds a reference that is checked on landing, not a raw pointer, because the node
    // may be destroyed on the way.
    platform::NodeRef ref = cardFrom->node().Ref();
    movementManager->Move(cardFrom->Id(), cardFrom->node(), cardTo->node(), offset,
                          [ref, offset, callback = std::move(callback)] {
                              auto card = ref.lock();
                              if (!card || card->IsDestroyed()) platform::Raise(board_messages::kCantHighlightNull);
                              card->rect.anchoredPosition = offset;
                              if (callback) callback();
                          });
}

// Puts a card back at its proper distance from its parent without touching the links, for use when
// the spacing or the parent's face has changed. A card without a parent is left alone.
void SolitaireStageViewHelperClass::updateOffset(CardItem* card, bool animated) {
    CardItem* parent = card ? card->getParentCard() : nullptr;
    if (!parent) return;
    Vec2 offset = GetOffset(parent);
    if (animated) movementManager->Move(card->Id(), card->node(), parent->node(), offset, [] {});
    else card->node().rect.anchoredPosition = offset;
}

// Unlinks every card that isn't a root and parks it face down far to the side. The cards stay
// registered, so their ids still resolve afterwards.
void SolitaireStageViewHelperClass::MoveToHeap() {
    for (auto& [id, card] : cardsOnStage) {
        if (card->isRoot()) continue;
        if (card->parentCard && card->parentCard->childCard() == card) card->parentCard->setChildCard(nullptr);
        // A card still flying off or shaking stops where it is.
        platform::StopAllRoutines(card);
        platform::Tweens::CancelAll(card->node());
        if (auto* shaker = card->node().Get<CardShakerAnim>()) shaker->shake = false;
        card->node().rect.rotation = 0.0f;
        card->turn = false;
        card->time = 1.0f;
        card->ScalePictures(1.0f);
        card->Drop = false;
        card->SetHide(false);
        if (bg) card->node().SetParent(bg, true);
        card->openCard(false);
        card->node().rect.anchoredPosition = {10000.0f, 0.0f};
        card->parentCard = nullptr;
    }
    // Roots were skipped above; this pass covers them too and removes any child link that the
    // match test left standing.
    for (auto& [id, card] : cardsOnStage) card->setChildCard(nullptr);
    movementManager->DropAllMoves();
}

// Works from the last id to the first, so the first id ends on top: {5, 7, 9} attaches 9, then 7,
// then 5. Each step needs the previous link already made to find the new top.
void SolitaireStageViewHelperClass::MoveToDeck(const std::vector<int>& ids) {
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        MoveCard(getCardById(*it), GetLastStockCardFrom(), false, true, nullptr);
}

// --- queries ---

std::vector<CardItem*> SolitaireStageViewHelperClass::PileList(CardItem* root) const {
    // The root itself is element 0, so an empty pile has size 1 and callers test for at least 2 or
    // start at index 1.
    std::vector<CardItem*> list;
    if (!root) return list;
    for (CardItem* card = root; card; card = card->childCard()) list.push_back(card);
    return list;
}

std::vector<CardItem*> SolitaireStageViewHelperClass::CardsCanClickItems() {
    std::vector<CardItem*> cards;
    for (CardItem* slot : tableuStacks)
        if (CardItem* card = slot->childCard(); card && card->CanClick()) cards.push_back(card);
    return cards;
}

// True when neither a recycle nor a stock card is left; the waste isn't looked at.
bool SolitaireStageViewHelperClass::CheckStockCounts() const {
    bool noRuns = !stockRunCard || stockRunCard->valueMove <= 0;
    return noRuns && (!stockFromCard || !stockFromCard->hasChildCard());
}

std::vector<CardItem*> SolitaireStageViewHelperClass::CardsChildStockFrom() const { return PileList(stockFromCard); }
std::vector<CardItem*> SolitaireStageViewHelperClass::CardsChildStockTo() const { return PileList(stockToCard); }
std::vector<CardItem*> SolitaireStageViewHelperClass::CardsChildRemoved() const { return PileList(cardItemCotainer); }

CardItem* SolitaireStageViewHelperClass::GetLastStockCardFrom() {
    return stockFromCard ? stockFromCard->getChildestCard() : nullptr;
}

CardItem* SolitaireStageViewHelperClass::GetLastStockCardTo() {
    return stockToCard ? stockToCard->getChildestCard() : nullptr;
}

CardItem* SolitaireStageViewHelperClass::GetLastCardContainer() {
    return cardItemCotainer ? cardItemCotainer->getChildestCard() : nullptr;
}

// indexClearRow falls below 0 once the last row has been claimed. Clear-all mode also wants stock
// and waste empty.
bool SolitaireStageViewHelperClass::Complete() {
    if (indexClearRow >= 0) return false;
    if (Settings().isClearAllMode) {
        if (stockFromCard && stockFromCard->hasChildCard()) return false;
        if (stockToCard && stockToCard->hasChildCard()) return false;
    }
    return true;
}

int SolitaireStageViewHelperClass::RecyclesLeft() const {
    return stockRunCard ? std::max(stockRunCard->valueMove, 0) : 0;
}

bool SolitaireStageViewHelperClass::ClearsStockToo() const { return Settings().isClearAllMode; }

int SolitaireStageViewHelperClass::GetSolitaireType() const { return Settings().isClearAllMode ? 1 : 0; }

// --- the rules' view ---

std::vector<IBoardCardItem*> SolitaireStageViewHelperClass::CardItems() {
    // Unlike GetAllCards, this doesn't filter out roots.
    std::vector<IBoardCardItem*> items;
    for (auto& [id, card] : cardsOnStage) items.push_back(card);
    return items;
}

std::vector<IBoardCardItem*> SolitaireStageViewHelperClass::SlotRoots() {
    return {tableuStacks.begin(), tableuStacks.end()};
}

std::vector<IBoardCardItem*> SolitaireStageViewHelperClass::CardsCanClick() {
    std::vector<CardItem*> cards = CardsCanClickItems();
    return {cards.begin(), cards.end()};
}

std::vector<SolitaireEngine::IDebugCardInfo> SolitaireStageViewHelperClass::GetAllCards() {
    using SolitaireEngine::IDebugCardInfo;
    std::vector<IDebugCardInfo> infos;
    for (auto& [id, card] : cardsOnStage) {
        if (card->isRoot()) continue;
        IDebugCardInfo info;
        info.id = card->Id();
        info.isOpen = card->isOppened;
        if (card->Rank() < 1 || card->Rank() > 13) platform::Raise(board_messages::kBadRank);
        if (card->Suit() < 0 || card->Suit() > 3) platform::Raise(board_messages::kBadSuit);
        info.rank = static_cast<IDebugCardInfo::Rank>(card->Rank());
        info.suit = static_cast<IDebugCardInfo::Suit>(card->Suit());
        // A card without a parent, as after MoveToHeap, gets no root: it is reported as Tableu
        // with both indexes at -1.
        CardItem* root = card->parentCard ? card : nullptr;
        while (root && root->parentCard) root = root->parentCard;
        if (root && root->isFoundation) info.zone = IDebugCardInfo::Zone::Foundation;
        else if (root && root->isDeck) info.zone = IDebugCardInfo::Zone::Deck;
        else info.zone = IDebugCardInfo::Zone::Tableu;
        info.zoneIndex = root ? root->debugZoneIndex : -1;
        info.cardIndexInStack = -1;
        if (root) {
            std::vector<CardItem*> pile = PileList(root);
            pile.erase(pile.begin());
            auto it = std::find(pile.begin(), pile.end(), card);
            if (it != pile.end()) {
                int fromBottom = static_cast<int>(it - pile.begin());
                // Deck zone 0 counts from the top, other piles from the bottom. In a deck of 24
                // the top card, 23 from the bottom, gets 24 - 1 - 23 = 0.
                bool fromTop = root->isDeck && root->debugZoneIndex == 0;
                info.cardIndexInStack = fromTop ? static_cast<int>(pile.size()) - 1 - fromBottom : fromBottom;
            }
        }
        infos.push_back(info);
    }
    return infos;
}

} // namespace board
