#include "board/solitaire_stage_view_helper_class.h"

#include "board/board_view_local.h"
#include "platform/tween.h"
#include "session/manager_commands.h"
#include "session/move_multi_card_command.h"
#include "session/view_commands.h"

#include <cmath>
#include <memory>

// Taps on cards: the selection, the search for an automatic partner, and the removal of a pair or a King
// from the tap until its command runs.

namespace board {

using namespace board_view;
using platform::Vec2;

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

bool SolitaireStageViewHelperClass::IsLifted(const CardItem* card) const {
    if (!card || card->isRoot()) return false;
    return card->Drop || card == cardItemA || (movementManager && movementManager->IsMoving(card->Id()));
}

void SolitaireStageViewHelperClass::pressByCard(CardItem* targetCard) {
    if (!targetCard || !targetCard->CanClick() || IsRemoved(targetCard)) return;
    touchAnywhere();
    platform::Node* pile = &targetCard->getRootCard()->node();
    while (pile->parent() && pile->parent() != &node()) pile = pile->parent();
    if (pile->parent() == &node()) pile->SetAsLastSibling();
}

void SolitaireStageViewHelperClass::clickByCard(CardItem* clicked) {
    if (dealing) return;
    // A card with another on top of it (a waste card while the next draw flies onto it) can't be reached.
    if (!clicked || !clicked->CanClick() || !clicked->isOppened || IsRemoved(clicked) || clicked->hasChildCard())
        return;
    Sound().TouchCard();
    platform::StartRoutine(this, PairingRoutine(clicked));
}

bool SolitaireStageViewHelperClass::TapCard(int id) {
    auto found = cardsOnStage.find(id);
    CardItem* card = found != cardsOnStage.end() ? found->second : nullptr;
    if (!card || dealing || !card->CanClick() || !card->isOppened || IsRemoved(card) || card->hasChildCard())
        return false;
    pressByCard(card);
    // The pairing routine's first step, which decides about a partner, runs within this call.
    plainTap_ = true;
    clickByCard(card);
    plainTap_ = false;
    return true;
}

namespace {
constexpr float kAutoPairSlide = 0.2f; // seconds: the selected card's slide onto its automatic partner
constexpr int kPairBonus = 50;         // points a King or an automatic pair earns beyond the row bonuses

// Counts a removal from the tap until its command is executed (or its routine ends without one), and keeps
// its place among the removals still under way.
struct PendingRemoval {
    PendingRemoval(int& count, std::set<uint64_t>& order, uint64_t& lastTicket)
        : count(count), order(order), ticket(++lastTicket) {
        ++count;
        order.insert(ticket);
    }
    ~PendingRemoval() {
        --count;
        order.erase(ticket);
    }
    PendingRemoval(const PendingRemoval&) = delete;
    PendingRemoval& operator=(const PendingRemoval&) = delete;
    // No removal tapped before this one is still waiting for its command.
    bool IsOldest() const { return !order.empty() && *order.begin() == ticket; }
    int& count;
    std::set<uint64_t>& order;
    uint64_t ticket;
};
} // namespace

platform::Routine SolitaireStageViewHelperClass::PairingRoutine(CardItem* card) {
    if (!Stage()) co_return;

    if (card->Rank() == maxRank) {
        std::vector<CardItem*> snapshot = CardsChildStockFrom();
        bool stockTop = snapshot.size() >= 2 && snapshot.back() == card;
        PendingRemoval pending(pendingRemovals, pendingRemovalOrder, lastRemovalTicket);
        Sound().DestroyKCard();
        card->MoveEffect(MoveEffectType::Center);
        if (stockTop) RevealNext(snapshot, 0.03);
        Removal removal{.first = RefOf(card), .rows = ClaimClearedRows(*this), .bonus = kPairBonus};
        co_await platform::Wait(0.6);
        while (!pending.IsOldest() && removal.first.deal == dealNumber_) co_await platform::NextFrame();
        FinishRemoval(removal);
        co_return;
    }

    if (!cardItemA) {
        cardItemA = card;
        if (!Settings().isAutoTapMoveSet || plainTap_) co_return;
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
        platform::Tweens::Start(
            card->node(), {.property = platform::TweenProperty::AnchoredX, .to = to.x, .duration = kAutoPairSlide});
        platform::Tweens::Start(
            card->node(), {.property = platform::TweenProperty::AnchoredY, .to = to.y, .duration = kAutoPairSlide});
        platform::StartRoutine(this, AutoPairingRoutine(RefOf(card), RefOf(partner)));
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
    PendingRemoval pending(pendingRemovals, pendingRemovalOrder, lastRemovalTicket);
    // The pair is on its way out: a third tap now starts a new selection instead of pairing a leaving card.
    cardItemA = nullptr;
    cardItemB = nullptr;
    Sound().DestroyTwoCard();
    first->MoveEffect(firstRight ? MoveEffectType::Left : MoveEffectType::Right);
    second->MoveEffect(firstRight ? MoveEffectType::Right : MoveEffectType::Left);
    if (stockTop) RevealNext(snapshot, 0.03);
    Removal removal{.first = RefOf(first), .second = RefOf(second), .rows = ClaimClearedRows(*this)};
    co_await platform::Wait(0.6);
    while (!pending.IsOldest() && removal.first.deal == dealNumber_) co_await platform::NextFrame();
    if (removal.first.deal != dealNumber_) co_return; // the table was cleared
    FinishRemoval(removal);
}

platform::Routine SolitaireStageViewHelperClass::AutoPairingRoutine(CardRef firstRef, CardRef partnerRef) {
    PendingRemoval pending(pendingRemovals, pendingRemovalOrder, lastRemovalTicket);
    isAutoConvertCard = true;
    CardItem* first = LookUp(firstRef);
    CardItem* partner = LookUp(partnerRef);
    auto distance = [&] {
        Vec2 a = first->node().WorldPosition(), b = partner->node().WorldPosition();
        return Vec2::Distance(a, b);
    };
    // The slide aims at where the partner was at the tap; a partner still flying (a draw on its way to the
    // waste) is somewhere else by then, so after the slide's time the card is put straight onto it.
    // A partner that keeps moving (a hint still shaking it) is never met exactly, so the wait is bounded too.
    double waited = 0.0; // seconds
    while (first && partner && distance() >= 2.0f && waited <= kAutoPairSlide + 0.1) {
        if (waited > kAutoPairSlide) {
            Vec2 delta = partner->node().WorldPosition() - first->node().WorldPosition();
            platform::Node* parent = first->node().parent();
            first->node().rect.anchoredPosition += parent ? parent->WorldMatrix().Inverse().ApplyVector(delta) : delta;
        }
        co_await platform::Wait(0.02);
        waited += 0.02;
        first = LookUp(firstRef);
        partner = LookUp(partnerRef);
    }
    // Either card gone meanwhile (the table was cleared): the pairing ends with it.
    if (!first || !partner) {
        if (firstRef.deal != dealNumber_) co_return; // a new deal owns the selection now
        isAutoConvertCard = false;
        cardItemA = nullptr;
        cardItemB = nullptr;
        co_return;
    }
    Sound().DestroyTwoCard();
    bool firstRight = std::fabs(first->node().WorldPosition().x) > std::fabs(partner->node().WorldPosition().x);
    first->MoveEffect(firstRight ? MoveEffectType::Left : MoveEffectType::Right);
    partner->MoveEffect(firstRight ? MoveEffectType::Right : MoveEffectType::Left);
    Removal removal{
        .first = RefOf(first), .second = RefOf(partner), .rows = ClaimClearedRows(*this), .bonus = kPairBonus};
    isAutoConvertCard = false;
    cardItemA = nullptr;
    cardItemB = nullptr;
    co_await platform::Wait(1.0);
    while (!pending.IsOldest() && removal.first.deal == dealNumber_) co_await platform::NextFrame();
    FinishRemoval(removal);
}

void SolitaireStageViewHelperClass::FinishRemoval(const Removal& removal) {
    session::StageManager* stage = Stage();
    CardItem* first = LookUp(removal.first);
    CardItem* second = removal.second.id != kNoCardId ? LookUp(removal.second) : nullptr;
    if (!stage || !first || (removal.second.id != kNoCardId && !second)) return;
    ManagerUtils::IManagerBaseCommands* target = stage;
    std::vector<int> paidRows;
    for (int row : removal.rows)
        if (paidRows_.insert(row).second) paidRows.push_back(row);
    bool firstRemoval = paidRemovals_.insert(first->Id()).second;
    if (second) firstRemoval = paidRemovals_.insert(second->Id()).second && firstRemoval;
    for (int row : paidRows) clearRow->ClearRowEffect(RowBonusOf(row), CenterPoint(row));
    stage->AddMove();
    auto command = std::make_unique<ManagerUtils::MoveMultiCardCommand>(false);
    CardItem* pileTop = GetLastCardContainer();
    command->AddComand(first->GetMoveCommand(pileTop ? pileTop->Id() : kRemovedId));
    if (second) command->AddComand(second->GetMoveCommand(first->Id()));
    // Every removal carries a scoring step, 0 when it clears no row; each cleared row adds its bonus.
    if (paidRows.empty()) command->AddComand(std::make_unique<ManagerUtils::ScoringCommand>(target, 0));
    for (int row : paidRows)
        command->AddComand(std::make_unique<ManagerUtils::ScoringCommand>(target, RowBonusOf(row)));
    if (removal.bonus > 0 && firstRemoval)
        command->AddComand(std::make_unique<ManagerUtils::ScoringCommand>(target, removal.bonus));
    for (size_t i = 0; i < removal.rows.size(); ++i)
        command->AddComand(std::make_unique<ManagerUtils::ClearRowCommand>());
    stage->GetExecutor().Execute(std::move(command), true);
}

} // namespace board
