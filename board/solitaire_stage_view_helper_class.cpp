#include "board/solitaire_stage_view_helper_class.h"

#include "board/board_layout.h"
#include "board/card_faces.h"
#include "board/card_items_builder.h"
#include "board/card_items_deck.h"
#include "board/card_stock_runs.h"
#include "board/draw_button.h"
#include "board/stage_view.h"
#include "engine/solver/winning_arrangement.h"
#include "platform/error.h"
#include "platform/log.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "session/i_stage_hud.h"
#include "session/manager_commands.h"
#include "session/move_multi_card_command.h"
#include "session/stage_manager.h"
#include "session/view_commands.h"
#include "storage/game_settings.h"
#include "storage/sound.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace board {
namespace {

using platform::Vec2;
using SolitaireEngine::IBoardCardItem;

storage::GameSettings& Settings() { return storage::GameSettings::Instance(); }

session::StageManager* Stage() { return session::StageManager::instance; }

session::IStageHud* Hud() { return session::IStageHud::instance; }

storage::Sound& Sound() { return storage::Sound::Instance(); }

constexpr int kRows = BoardLayout::kRows;

} // namespace

SolitaireStageViewHelperClass::SolitaireStageViewHelperClass() { instance = this; }

SolitaireStageViewHelperClass::~SolitaireStageViewHelperClass() {
    if (instance == this) instance = nullptr;
    if (SolitaireEngine::BoardView() == this) SolitaireEngine::SetBoardView(nullptr);
    if (ManagerUtils::IBoardCommands::instance == this) ManagerUtils::IBoardCommands::instance = nullptr;
    if (session::IStageBoard::instance == this) session::IStageBoard::instance = nullptr;
}

void SolitaireStageViewHelperClass::Awake() {
    instance = this;
    SolitaireEngine::SetBoardView(this);
    ManagerUtils::IBoardCommands::instance = this;
    session::IStageBoard::instance = this;
    Settings().isCalendarGame = false;
    indexClearRow = static_cast<int>(cardRowClearInfos.size()) - 1;
}

void SolitaireStageViewHelperClass::Start() {
    manager = Stage();
    ApplyLayout();
}

void SolitaireStageViewHelperClass::OnDestroy() {
    if (instance == this) instance = nullptr;
    if (SolitaireEngine::BoardView() == this) SolitaireEngine::SetBoardView(nullptr);
    if (ManagerUtils::IBoardCommands::instance == this) ManagerUtils::IBoardCommands::instance = nullptr;
    if (session::IStageBoard::instance == this) session::IStageBoard::instance = nullptr;
}

void SolitaireStageViewHelperClass::Update(float) {
    bool portrait = platform::Screen::Orientation() == platform::ScreenOrientation::Portrait;
    if (!layoutApplied_ || portrait != portraitLayout_) ApplyLayout();
}

ManagerUtils::IViewBaseCommands* SolitaireStageViewHelperClass::View() { return stageView; }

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
    if (!Settings().randomDeal || Settings().isCalendarGame) cards = BuildProvenWinningDeal(cards);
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
    DealCard(nullptr);
}

void SolitaireStageViewHelperClass::Reset(const std::vector<int>& originCards, std::function<void()> callback) {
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
    platform::StartRoutine(this, DealRoutine(std::move(callback)));
}

platform::Routine SolitaireStageViewHelperClass::DealRoutine(std::function<void()> callback) {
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
    platform::NodeRef ref = card->node().Ref();
    MoveCard(card, cardTo, true, false, [ref, card, isFaceUp] {
        if (isFaceUp && !ref.expired()) card->openCardAnim(true, 8.0f);
    });
}

void SolitaireStageViewHelperClass::AddCardWinningMode(std::vector<CardItem*>& low, std::vector<CardItem*>& high,
                                                       std::vector<CardItem*>& list, int pick) {
    std::vector<CardItem*>* half = pick == 0 ? &low : pick == 1 ? &high : nullptr;
    if (!half) return;
    Shuffle(*half);
    list.insert(list.end(), half->begin(), half->end());
    half->clear();
}

void SolitaireStageViewHelperClass::SortCardRank(std::vector<CardItem*>& list) {
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j)
            if (list[j]->Rank() < list[i]->Rank()) std::swap(list[i], list[j]);
}

void SolitaireStageViewHelperClass::AddRemainCardWinningMode(std::vector<CardItem*> first, std::vector<CardItem*> second,
                                                             std::vector<CardItem*>& list) {
    SortCardRank(first);
    SortCardRank(second);
    size_t n = std::min(first.size(), second.size());
    for (size_t i = 0; i < n; ++i) {
        list.push_back(first[i]);
        list.push_back(second[n - 1 - i]);
    }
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

std::vector<CardItem*> SolitaireStageViewHelperClass::BuildWinningDeal(std::vector<CardItem*> cards) {
    std::vector<CardItem*> kings;
    std::array<std::vector<CardItem*>, 4> low, high;
    for (CardItem* card : cards) {
        if (card->Rank() == maxRank) kings.push_back(card);
        else if (card->Suit() >= 0 && card->Suit() < 4) (card->Rank() <= 6 ? low : high)[card->Suit()].push_back(card);
    }
    int pick = utils.random.Next(0, 2);
    std::vector<CardItem*> b;
    AddCardWinningMode(low[0], high[0], b, pick);
    AddCardWinningMode(low[1], high[1], b, 1 - pick);
    AddCardWinningMode(low[2], high[2], b, pick);
    AddCardWinningMode(low[3], high[3], b, 1 - pick);
    Shuffle(kings);
    for (size_t k = 1; k < kings.size(); ++k) b.push_back(kings[k]);
    for (int i = 0; i < 3; ++i) Shuffle(b);
    std::vector<CardItem*> c;
    auto remaining = [&](int suit) { return low[suit].empty() ? high[suit] : low[suit]; };
    AddRemainCardWinningMode(remaining(0), remaining(1), c);
    AddRemainCardWinningMode(remaining(2), remaining(3), c);
    if (!kings.empty()) c.push_back(kings[0]);
    if (!Settings().isClearAllMode) {
        Shuffle(c);
        Shuffle(c);
    }
    b.insert(b.end(), c.begin(), c.end());
    return b;
}

// --- registry ---

CardItem* SolitaireStageViewHelperClass::getCardById(int id) {
    auto it = cardsOnStage.find(id);
    if (it == cardsOnStage.end()) platform::Raise(board_messages::kCantFindCardWithId + std::to_string(id));
    return it->second;
}

CardItem* SolitaireStageViewHelperClass::FindCardItem(int id) {
    if (auto it = cardsOnStage.find(id); it != cardsOnStage.end()) return it->second;
    for (const auto& root : platform::World::Get().Roots())
        for (CardItem* card : root->GetAllInChildren<CardItem>(true))
            if (card->Id() == id && !card->node().IsDestroyed()) return card;
    return nullptr;
}

// --- moves ---

void SolitaireStageViewHelperClass::attachCard(CardItem* cardFrom, CardItem* cardTo) {
    if (ableToAttachBack && cardTo->childCard() && cardTo->childCard() != cardFrom)
        platform::Raise(board_messages::kCantAttachPrefix + std::to_string(cardFrom->Id()) +
                        board_messages::kCantAttachMiddle + std::to_string(cardTo->Id()) +
                        board_messages::kCantAttachSuffix);
    if (cardFrom->parentCard && cardFrom->parentCard->childCard() == cardFrom) cardFrom->parentCard->setChildCard(nullptr);
    cardFrom->node().SetParent(&cardTo->node(), true);
    // The pile goes in front of the other piles; the pyramid keeps its own row order, lower rows on top.
    platform::Node* pile = &cardTo->node();
    while (pile->parent() && pile->parent() != &node()) pile = pile->parent();
    if (pile->parent() == &node()) pile->SetAsLastSibling();
    cardTo->setChildCard(cardFrom);
    cardFrom->parentCard = cardTo;
    if (deckContainer) deckContainer->updateDeckOffsets(true);
}

Vec2 SolitaireStageViewHelperClass::GetOffset(const CardItem* cardTo) const {
    if (!cardTo || cardTo->isRoot()) return {};
    Vec2 open = cardTo->offsetForAllChildsOpened, closed = cardTo->offsetForAllChilds;
    float x = cardTo->isOppened ? open.x : closed.x;
    float y = closed.y <= -18.0f ? -75.0f : (cardTo->isOppened ? open.y : closed.y);
    return {x, y};
}

void SolitaireStageViewHelperClass::MoveCard(CardItem* cardFrom, CardItem* cardTo, bool animation, bool offSetZero,
                                             std::function<void()> callback) {
    if (!cardFrom || !cardTo) platform::Raise(board_messages::kCantHighlightNull);
    cardFrom->Drop = false;
    cardTo->Drop = false;
    attachCard(cardFrom, cardTo);
    cardFrom->offsetForAllChilds = cardTo->offsetForAllChilds;
    cardFrom->offsetForAllChildsOpened = cardTo->offsetForAllChildsOpened;
    Vec2 offset = offSetZero ? Vec2{} : GetOffset(cardTo);
    if (!animation) {
        cardFrom->node().rect.anchoredPosition = offset;
        return;
    }
    platform::NodeRef ref = cardFrom->node().Ref();
    movementManager->Move(cardFrom->Id(), cardFrom->node(), cardTo->node(), offset,
                          [ref, offset, callback = std::move(callback)] {
                              auto card = ref.lock();
                              if (!card || card->IsDestroyed()) platform::Raise(board_messages::kCantHighlightNull);
                              card->rect.anchoredPosition = offset;
                              if (callback) callback();
                          });
}

void SolitaireStageViewHelperClass::updateOffset(CardItem* card, bool animated) {
    CardItem* parent = card ? card->getParentCard() : nullptr;
    if (!parent) return;
    Vec2 offset = GetOffset(parent);
    if (animated) movementManager->Move(card->Id(), card->node(), parent->node(), offset, [] {});
    else card->node().rect.anchoredPosition = offset;
}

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
    for (auto& [id, card] : cardsOnStage) card->setChildCard(nullptr);
    movementManager->DropAllMoves();
}

void SolitaireStageViewHelperClass::MoveToDeck(const std::vector<int>& ids) {
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) MoveCard(getCardById(*it), GetLastStockCardFrom(), false, true, nullptr);
}

// --- queries ---

std::vector<CardItem*> SolitaireStageViewHelperClass::PileList(CardItem* root) const {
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

CardItem* SolitaireStageViewHelperClass::GetLastStockCardTo() { return stockToCard ? stockToCard->getChildestCard() : nullptr; }

CardItem* SolitaireStageViewHelperClass::GetLastCardContainer() {
    return cardItemCotainer ? cardItemCotainer->getChildestCard() : nullptr;
}

bool SolitaireStageViewHelperClass::Complete() {
    if (indexClearRow >= 0) return false;
    if (Settings().isClearAllMode) {
        if (stockFromCard && stockFromCard->hasChildCard()) return false;
        if (stockToCard && stockToCard->hasChildCard()) return false;
    }
    return true;
}

int SolitaireStageViewHelperClass::GetSolitaireType() const { return Settings().isClearAllMode ? 1 : 0; }

// --- view ---

void SolitaireStageViewHelperClass::ResetView() {
    platform::Log::Info(board_messages::kResetView);
    blinkCards.clear();
    indexClearRow = static_cast<int>(cardRowClearInfos.size()) - 1;
    movementManager->ClearAllMoves();
}

void SolitaireStageViewHelperClass::RemoveCards() {
    // Nothing of the old deal may run on after its cards are gone.
    platform::StopAllRoutines(this);
    movementManager->DropAllMoves();
    // Cards lie inside one another; each is taken out of its pile first so destroying one never takes the
    // cards lying on it along while they are still listed.
    std::vector<platform::NodePtr> doomed;
    for (auto& [id, card] : cardsOnStage) {
        if (card->isRoot()) continue;
        platform::StopAllRoutines(card);
        platform::Tweens::CancelAll(card->node());
        doomed.push_back(card->node().Shared());
    }
    for (auto& [id, card] : cardsOnStage) card->setChildCard(nullptr);
    for (const platform::NodePtr& n : doomed) n->SetParent(bg ? bg : &node(), false);
    for (const platform::NodePtr& n : doomed) platform::Destroy(n);
    cardsOnStage.clear();
    cardItemA = nullptr;
    cardItemB = nullptr;
    isAutoConvertCard = false;
    blinkCards.clear();
    dealtOrder.clear();
}

void SolitaireStageViewHelperClass::SetActiveCards(bool active) {
    for (auto& [id, card] : cardsOnStage)
        if (!card->isRoot()) card->node().SetActive(active);
}

void SolitaireStageViewHelperClass::UpdateViewSettings() {
    bool portrait = platform::Screen::Orientation() == platform::ScreenOrientation::Portrait;
    if (bg && bg->image()) {
        platform::SpritePtr table = CardFaces::Table(portrait);
        bg->image()->sprite = table;
        bg->image()->color = table ? platform::Color{1, 1, 1, 1} : platform::Color::Rgb(0x1f6b45);
    }
    bool any = false;
    for (auto& [id, card] : cardsOnStage)
        if (!card->isRoot()) {
            card->UpdateCardBack();
            any = true;
        }
    (void)any;
    if (session::IStageHud* hud = Hud()) hud->ShowStatusBars(Settings().isMoveTimeSet, Settings().isScoreSet);
    ApplyLayout();
}

void SolitaireStageViewHelperClass::ChangeCardFace() {
    CardFaces::Refresh();
    for (auto& [id, card] : cardsOnStage)
        if (!card->isRoot() && card->faceImage && card->faceImage->image())
            card->faceImage->image()->sprite = CardFaces::Face(card->Id());
}

void SolitaireStageViewHelperClass::ShakeCard(CardItem* card) {
    if (!card) platform::Raise(board_messages::kCantHighlightNull);
    auto* shaker = card->node().Get<CardShakerAnim>();
    if (!shaker) platform::Raise(board_messages::kNoShaker);
    shaker->Shake();
}

void SolitaireStageViewHelperClass::blinkStack(CardItem* card, bool on) {
    if (!card) platform::Raise(board_messages::kCantBlinkNull);
    for (CardItem* c = card; c; c = c->childCard()) {
        if (on) ShakeCard(c);
        blinkCards.push_back(c->node().Ref());
    }
}

void SolitaireStageViewHelperClass::UnblinkAll() {
    for (const auto& ref : blinkCards)
        if (ref.expired()) {
            platform::Log::Error(board_messages::kNullInBlinkCards);
            break;
        }
    blinkCards.clear();
}

void SolitaireStageViewHelperClass::ShowMoveHint(CardItem* cardFrom, CardItem* cardTo) {
    // The hinted cards keep taking taps: on this card template the pictures are the only hit area.
    ShakeCard(cardFrom);
    if (cardTo != cardFrom) ShakeCard(cardTo);
}

void SolitaireStageViewHelperClass::enableHintEffect(bool on) {
    if (!hintEffect) return;
    if (!on) {
        hintEffect->stop();
        return;
    }
    if (CheckStockCounts()) return;
    hintEffect->start();
}

void SolitaireStageViewHelperClass::ButtonDrawCard() {
    if (!buttonDrawCard) return;
    if (auto* button = buttonDrawCard->Get<PushButton>()) button->SetInteractable(!CheckStockCounts());
}

Vec2 SolitaireStageViewHelperClass::CenterPoint(int row) const {
    const auto& points = portraitLayout_ ? centerPointPortrait : centerPointLandspace;
    if (row < 0 || row >= static_cast<int>(points.size())) return {};
    return points[row];
}

void SolitaireStageViewHelperClass::ApplyLayout() {
    const BoardLayout& layout = BoardLayout::Instance();
    portraitLayout_ = platform::Screen::Orientation() == platform::ScreenOrientation::Portrait;
    layoutApplied_ = true;
    const OrientationLayout& o = layout.For(portraitLayout_);
    if (platform::Canvas* canvas = node().RootCanvas()) {
        canvas->referenceResolution = o.reference;
        canvas->Refresh();
    }
    for (size_t i = 0; i < tableuStacks.size() && i < slotPlaces.size(); ++i) {
        tableuStacks[i]->node().rect.anchoredPosition = o.Slot(slotPlaces[i][0], slotPlaces[i][1]);
        tableuStacks[i]->node().rect.sizeDelta = o.card;
    }
    auto place = [&](CardItem* root, Vec2 at) {
        if (!root) return;
        platform::Node* n = &root->node();
        // The stock root lies inside the deck container: place the container.
        if (deckContainer && root == stockFromCard) n = &deckContainer->node();
        n->rect.anchoredPosition = at;
        root->node().rect.sizeDelta = o.card;
    };
    place(stockFromCard, o.stock);
    place(stockToCard, o.waste);
    place(cardItemCotainer, o.removed);
    if (deckContainer) deckContainer->node().rect.sizeDelta = o.card;
    if (deckContainer && deckContainer->deckOpenedContainer) deckContainer->deckOpenedContainer->node().rect.sizeDelta = o.card;
    if (buttonDrawCard) {
        buttonDrawCard->rect.anchoredPosition = o.drawButton;
        buttonDrawCard->rect.sizeDelta = o.drawButtonSize;
    }
    for (auto& [id, card] : cardsOnStage)
        if (!card->isRoot()) card->node().rect.sizeDelta = o.card;
    centerPointPortrait.assign(layout.portrait.centerPoints.begin(), layout.portrait.centerPoints.end());
    centerPointLandspace.assign(layout.landscape.centerPoints.begin(), layout.landscape.centerPoints.end());
    if (bg && bg->image()) bg->image()->sprite = CardFaces::Table(portraitLayout_);
}

// --- play ---

void SolitaireStageViewHelperClass::touchAnywhere() {
    if (!manager) manager = Stage();
    if (manager) manager->OnClickAnywhere();
}

// Cards on the removed pile stay where they landed and show on screen, but they have left the game: a tap
// on one must not pair or remove it a second time.
bool SolitaireStageViewHelperClass::IsRemoved(CardItem* card) {
    CardItem* root = card->getRootCard();
    return root && root->isFoundation;
}

void SolitaireStageViewHelperClass::pressByCard(CardItem* targetCard) {
    if (!targetCard || !targetCard->CanClick() || IsRemoved(targetCard)) return;
    touchAnywhere();
    platform::Node* pile = &targetCard->getRootCard()->node();
    while (pile->parent() && pile->parent() != &node()) pile = pile->parent();
    if (pile->parent() == &node()) pile->SetAsLastSibling();
}

void SolitaireStageViewHelperClass::clickByCard(CardItem* clicked) {
    // A card with another on top of it (a waste card while the next draw flies onto it) can't be reached.
    if (!clicked || !clicked->CanClick() || !clicked->isOppened || IsRemoved(clicked) || clicked->hasChildCard()) return;
    Sound().TouchCard();
    platform::StartRoutine(this, PairingRoutine(clicked));
}

int SolitaireStageViewHelperClass::CheckClearRow() {
    for (int r = static_cast<int>(cardRowClearInfos.size()) - 1; r >= 0; --r) {
        for (CardItem* slot : cardRowClearInfos[r].tableus) {
            CardItem* card = slot->childCard();
            if (card && !card->Drop) {
                indexClearRow = r;
                return -1;
            }
        }
        if (r == indexClearRow) break;
    }
    return indexClearRow >= 0 ? indexClearRow : -1;
}

int SolitaireStageViewHelperClass::RowBonusOf(int row) const {
    if (row < 0 || row >= static_cast<int>(cardRowClearInfos.size())) return 0;
    return cardRowClearInfos[row].scoreClear;
}

namespace {
// The rows a removal has just emptied, lowest first. Each is claimed at once (the expected row moves up),
// so a second removal during the first one's wait cannot claim the same row again, and two rows emptied by
// one removal are both awarded.
std::vector<int> ClaimClearedRows(SolitaireStageViewHelperClass& board) {
    std::vector<int> rows;
    for (int row = board.CheckClearRow(); row >= 0 && board.RowBonusOf(row) > 0; row = board.CheckClearRow()) {
        rows.push_back(row);
        --board.indexClearRow;
    }
    return rows;
}
} // namespace

namespace {
constexpr float kAutoPairSlide = 0.2f; // seconds: the selected card's slide onto its automatic partner

// Counts a removal from the tap until its command is executed (or its routine ends without one).
struct PendingRemoval {
    explicit PendingRemoval(int& count) : count(count) { ++count; }
    ~PendingRemoval() { --count; }
    PendingRemoval(const PendingRemoval&) = delete;
    PendingRemoval& operator=(const PendingRemoval&) = delete;
    int& count;
};
} // namespace

platform::Routine SolitaireStageViewHelperClass::PairingRoutine(CardItem* card) {
    session::StageManager* stage = Stage();
    if (!stage) co_return;
    ManagerUtils::IManagerBaseCommands* target = stage;
    // Runs the removal once its wait is over: the card moves, the points and the row-clear steps.
    auto finish = [this, stage, target](CardItem* first, CardItem* second, const std::vector<int>& rows, bool fifty) {
        for (int row : rows) clearRow->ClearRowEffect(RowBonusOf(row), CenterPoint(row));
        stage->AddMove();
        auto removal = std::make_unique<ManagerUtils::MoveMultiCardCommand>(false);
        CardItem* pileTop = GetLastCardContainer();
        removal->AddComand(first->GetMoveCommand(pileTop ? pileTop->Id() : kRemovedId));
        if (second) removal->AddComand(second->GetMoveCommand(first->Id()));
        if (rows.empty()) removal->AddComand(std::make_unique<ManagerUtils::ScoringCommand>(target, 0));
        for (int row : rows) removal->AddComand(std::make_unique<ManagerUtils::ScoringCommand>(target, RowBonusOf(row)));
        if (fifty) removal->AddComand(std::make_unique<ManagerUtils::ScoringCommand>(target, 50));
        for (size_t i = 0; i < rows.size(); ++i) removal->AddComand(std::make_unique<ManagerUtils::ClearRowCommand>());
        stage->GetExecutor().Execute(std::move(removal), true);
    };

    if (card->Rank() == maxRank) {
        std::vector<CardItem*> snapshot = CardsChildStockFrom();
        bool stockTop = snapshot.size() >= 2 && snapshot.back() == card;
        PendingRemoval pending(pendingRemovals);
        Sound().DestroyKCard();
        card->MoveEffect(MoveEffectType::Center);
        if (stockTop) RevealNext(snapshot, 0.03);
        std::vector<int> rows = ClaimClearedRows(*this);
        co_await platform::Wait(0.6);
        finish(card, nullptr, rows, true);
        co_return;
    }

    if (!cardItemA) {
        cardItemA = card;
        if (!Settings().isAutoTapMoveSet) co_return;
        std::vector<CardItem*> snapshot = CardsChildStockFrom();
        CardItem* partner = nullptr;
        bool partnerIsStockTop = false;
        auto consider = [&](CardItem* candidate) {
            if (partner || !candidate || candidate == card) return false;
            cardItemB = candidate;
            if (candidate->Rank() + card->Rank() != maxRank) return false;
            partner = candidate;
            return true;
        };
        for (auto it = tableuStacks.rbegin(); it != tableuStacks.rend() && !partner; ++it)
            if (CardItem* c = (*it)->childCard(); c && c->CanClick()) consider(c);
        if (!partner && stockFromCard->hasChildCard()) partnerIsStockTop = consider(GetLastStockCardFrom());
        if (!partner && stockToCard->hasChildCard()) consider(GetLastStockCardTo());
        if (!partner) {
            Sound().MissCard();
            ShakeCard(card);
            cardItemA = nullptr;
            cardItemB = nullptr;
            co_return;
        }
        // The selected card slides onto its partner, then both go.
        Vec2 delta = partner->node().WorldPosition() - card->node().WorldPosition();
        platform::Node* parent = card->node().parent();
        Vec2 local = parent ? parent->WorldMatrix().Inverse().ApplyVector(delta) : delta;
        Vec2 to = card->node().rect.anchoredPosition + local;
        platform::Tweens::Start(card->node(), {.property = platform::TweenProperty::AnchoredX, .to = to.x, .duration = kAutoPairSlide});
        platform::Tweens::Start(card->node(), {.property = platform::TweenProperty::AnchoredY, .to = to.y, .duration = kAutoPairSlide});
        platform::StartRoutine(this, AutoPairingRoutine(card, partner));
        bool selectedIsStockTop = snapshot.size() >= 2 && snapshot.back() == card;
        if (partnerIsStockTop && snapshot.size() >= 2) RevealNext(snapshot, 0.2 + 0.03);
        else if (selectedIsStockTop) RevealNext(snapshot, 0.03);
        co_return;
    }

    if (card == cardItemA || isAutoConvertCard) co_return;
    // The selected card was covered or taken since its tap: this tap starts a new selection.
    if (cardItemA->hasChildCard() || IsRemoved(cardItemA)) {
        cardItemA = nullptr;
        platform::StartRoutine(this, PairingRoutine(card));
        co_return;
    }
    cardItemB = card;
    std::vector<CardItem*> snapshot = CardsChildStockFrom();
    CardItem* first = cardItemA;
    CardItem* second = card;
    if (first->Rank() + second->Rank() != maxRank) {
        Sound().MissCard();
        ShakeCard(first);
        ShakeCard(second);
        cardItemA = nullptr;
        cardItemB = nullptr;
        co_return;
    }
    bool firstRight = std::fabs(first->node().WorldPosition().x) > std::fabs(second->node().WorldPosition().x);
    bool stockTop = snapshot.size() >= 2 && (snapshot.back() == first || snapshot.back() == second);
    PendingRemoval pending(pendingRemovals);
    Sound().DestroyTwoCard();
    first->MoveEffect(firstRight ? MoveEffectType::Left : MoveEffectType::Right);
    second->MoveEffect(firstRight ? MoveEffectType::Right : MoveEffectType::Left);
    if (stockTop) RevealNext(snapshot, 0.03);
    std::vector<int> rows = ClaimClearedRows(*this);
    co_await platform::Wait(0.6);
    cardItemA = nullptr;
    cardItemB = nullptr;
    finish(first, second, rows, false);
}

platform::Routine SolitaireStageViewHelperClass::AutoPairingRoutine(CardItem* first, CardItem* partner) {
    PendingRemoval pending(pendingRemovals);
    isAutoConvertCard = true;
    auto distance = [&] {
        Vec2 a = first->node().WorldPosition(), b = partner->node().WorldPosition();
        return Vec2::Distance(a, b);
    };
    // The slide aims at where the partner was at the tap; a partner still flying (a draw on its way to the
    // waste) is somewhere else by then, so after the slide's time the card is put straight onto it.
    // A partner that keeps moving (a hint still shaking it) is never met exactly, so the wait is bounded too.
    double waited = 0.0; // seconds
    while (distance() >= 2.0f && waited <= kAutoPairSlide + 0.1) {
        if (waited > kAutoPairSlide) {
            Vec2 delta = partner->node().WorldPosition() - first->node().WorldPosition();
            platform::Node* parent = first->node().parent();
            first->node().rect.anchoredPosition += parent ? parent->WorldMatrix().Inverse().ApplyVector(delta) : delta;
        }
        co_await platform::Wait(0.02);
        waited += 0.02;
    }
    Sound().DestroyTwoCard();
    bool firstRight = std::fabs(first->node().WorldPosition().x) > std::fabs(partner->node().WorldPosition().x);
    first->MoveEffect(firstRight ? MoveEffectType::Left : MoveEffectType::Right);
    partner->MoveEffect(firstRight ? MoveEffectType::Right : MoveEffectType::Left);
    std::vector<int> rows = ClaimClearedRows(*this);
    isAutoConvertCard = false;
    cardItemA = nullptr;
    cardItemB = nullptr;
    co_await platform::Wait(1.0);
    session::StageManager* stage = Stage();
    if (!stage) co_return;
    ManagerUtils::IManagerBaseCommands* target = stage;
    for (int row : rows) clearRow->ClearRowEffect(RowBonusOf(row), CenterPoint(row));
    stage->AddMove();
    auto removal = std::make_unique<ManagerUtils::MoveMultiCardCommand>(false);
    CardItem* pileTop = GetLastCardContainer();
    removal->AddComand(first->GetMoveCommand(pileTop ? pileTop->Id() : kRemovedId));
    removal->AddComand(partner->GetMoveCommand(first->Id()));
    if (rows.empty()) removal->AddComand(std::make_unique<ManagerUtils::ScoringCommand>(target, 0));
    for (int row : rows) removal->AddComand(std::make_unique<ManagerUtils::ScoringCommand>(target, RowBonusOf(row)));
    removal->AddComand(std::make_unique<ManagerUtils::ScoringCommand>(target, 50));
    for (size_t i = 0; i < rows.size(); ++i) removal->AddComand(std::make_unique<ManagerUtils::ClearRowCommand>());
    stage->GetExecutor().Execute(std::move(removal), true);
}

void SolitaireStageViewHelperClass::RevealNext(const std::vector<CardItem*>& snapshot, double waitTime) {
    if (snapshot.size() < 2) return;
    platform::StartRoutine(this, RevealRoutine(snapshot[snapshot.size() - 2], waitTime));
}

platform::Routine SolitaireStageViewHelperClass::RevealRoutine(CardItem* card, double waitTime) {
    co_await platform::Wait(waitTime);
    clickMoveCard = true;
    if (card && !card->isRoot()) card->openCardAnim(true, 8.0f);
}

void SolitaireStageViewHelperClass::OnPressMoveCard() {
    // An automatic pairing may be flying toward the stock's top card: drawing it away now would leave the
    // pairing waiting for ever. And while a tapped pair or King is on its way out, a draw would change the
    // waste under the removal, whose undo then puts its card back onto a covered one.
    if (!clickMoveCard || isAutoConvertCard || IsRemovalPending()) return;
    Sound().DrawCard();
    CardItem* top = GetLastStockCardFrom();
    if (!top) return;
    bool stockEmpty = top->isRoot();
    if (stockEmpty && (!stockRunCard || stockRunCard->valueMove <= 0)) return;
    std::vector<CardItem*> waste = CardsChildStockTo();
    // An empty stock with an empty waste has nothing to recycle; a press must not use up a recycle.
    if (stockEmpty && waste.size() < 2) return;
    if (hintEffect) hintEffect->stop();
    cardItemA = nullptr;
    session::StageManager* stage = Stage();
    if (!stage) return;
    stage->AddMove();
    double wait = 0.03;
    if (stockEmpty) {
        auto recycle = std::make_unique<ManagerUtils::MoveMultiCardCommand>(true);
        CardItem* destination = stockFromCard;
        for (size_t i = waste.size() - 1; i >= 1; --i) {
            recycle->AddComand(waste[i]->GetMoveCommand(destination->Id()));
            destination = waste[i];
        }
        if (waste.size() >= 3)
            for (size_t i = 1; i < waste.size(); ++i) waste[i]->openCardAnim(false, 6.0f);
        movementManager->SetMovingSpeed(session::Speed::Deck);
        stage->GetExecutor().Execute(std::move(recycle), true);
        wait = 0.4;
    } else {
        CardItem* wasteTop = GetLastStockCardTo();
        stage->OnClickCard(top->Id(), top->parentCard ? top->parentCard->Id() : stockFromCard->Id(), wasteTop->Id());
        ButtonDrawCard();
        platform::StartRoutine(this, DrawHintCheck(top));
    }
    clickMoveCard = false;
    platform::StartRoutine(this, RevealRoutine(GetLastStockCardFrom(), wait));
}

platform::Routine SolitaireStageViewHelperClass::DrawHintCheck(CardItem* drawn) {
    co_await platform::Wait(0.1);
    for (auto it = tableuStacks.rbegin(); it != tableuStacks.rend(); ++it) {
        CardItem* c = (*it)->childCard();
        if (c && c->CanClick() && c->Rank() + drawn->Rank() == maxRank) {
            ShakeCard(c);
            break;
        }
    }
}

void SolitaireStageViewHelperClass::UndoCard() { platform::StartRoutine(this, UndoCardRoutine()); }

platform::Routine SolitaireStageViewHelperClass::UndoCardRoutine() {
    co_await platform::Wait(0.03);
    platform::Log::Info(std::string(board_messages::kStockTo) + (stockToCard->hasChildCard() ? "true" : "false"));
    platform::Log::Info(std::string(board_messages::kStockFrom) + (stockFromCard->hasChildCard() ? "true" : "false"));
    std::vector<CardItem*> stock = CardsChildStockFrom();
    if (stock.size() >= 3) stock[stock.size() - 2]->openCardAnim(false, 8.0f);
    if (stock.size() >= 2) stock.back()->openCard(true);
    std::vector<CardItem*> waste = CardsChildStockTo();
    for (size_t i = 1; i < waste.size(); ++i) waste[i]->openCard(true);
}

void SolitaireStageViewHelperClass::SetStockRunsValueMove(int delta) {
    if (stockRunCard) stockRunCard->SetValueMove(delta);
}

// --- the rules' view ---

std::vector<IBoardCardItem*> SolitaireStageViewHelperClass::CardItems() {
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
                bool fromTop = root->isDeck && root->debugZoneIndex == 0;
                info.cardIndexInStack = fromTop ? static_cast<int>(pile.size()) - 1 - fromBottom : fromBottom;
            }
        }
        infos.push_back(info);
    }
    return infos;
}

// --- the stage manager's view ---

void SolitaireStageViewHelperClass::ClearAllMoves() { movementManager->ClearAllMoves(); }

void SolitaireStageViewHelperClass::SetMovingSpeed(session::Speed speed) { movementManager->SetMovingSpeed(speed); }

void SolitaireStageViewHelperClass::SetDeckImage(bool refresh) {
    if (deckContainer) deckContainer->SetDeckImage(refresh);
}

bool SolitaireStageViewHelperClass::IsRemovalPending() const { return pendingRemovals > 0; }

bool SolitaireStageViewHelperClass::IsBusy() const {
    if (IsMoving() || isAutoConvertCard) return true;
    if (platform::RunningRoutines() > 0 || platform::Tweens::Count() > 0) return true;
    for (const auto& [id, card] : cardsOnStage) {
        if (card->turn) return true;
        if (auto* shaker = card->node().Get<CardShakerAnim>(); shaker && shaker->shake) return true;
    }
    return false;
}

} // namespace board
