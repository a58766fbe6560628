/*
 * Plays the table's rules on Layouts and uses them to check that a game seen from time to time
 * moves on legally. PlayableCards finds the free cards and TakeAway removes them; LegalSteps
 * builds all successors of a position from these, and AfterStep plays one named step.
 * TableCheck::Observe searches its history backwards and a few steps forwards with LegalSteps, and
 * falls back on DescribeChange when nothing fits. Steps are played on copies, so the position
 * passed in stays as it was.
 */
#include "engine/solver/table_check.h"

#include <algorithm>
#include <map>

namespace SolitaireEngine::Pyramid {
namespace {

bool SameCards(const std::vector<LaidCard>& a, const std::vector<LaidCard>& b) {
    // Giving both ends makes piles of different lengths unequal instead of reading past the
    // shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const LaidCard& x, const LaidCard& y) { return x.id == y.id; });
}

bool SlotFilled(const Layout& layout, int slot) { return (layout.emptySlots & (1u << slot)) == 0; }

bool SlotFree(const Layout& layout, int slot) {
    // The mask of covering slots, less the emptied ones, must be 0. A bottom slot has mask 0 and
    // is free as long as it is filled.
    return SlotFilled(layout, slot) && (SlotCoverMask(slot) & ~layout.emptySlots) == 0;
}

// One playable card: where it lies, so it can be taken away.
struct Playable {
    enum class From { Slot, StockTop, WasteTop } from;
    int slot = -1;
    LaidCard card;
};

std::vector<Playable> PlayableCards(const Layout& layout) {
    std::vector<Playable> cards;
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (SlotFree(layout, slot)) cards.push_back({Playable::From::Slot, slot, layout.pyramid[slot]});
    if (!layout.stock.empty()) cards.push_back({Playable::From::StockTop, -1, layout.stock.front()});
    if (!layout.waste.empty()) cards.push_back({Playable::From::WasteTop, -1, layout.waste.back()});
    // The order matters to LegalSteps: slots come first, then the stock's top, then the waste's
    // top.
    return cards;
}

void TakeAway(Layout& layout, const Playable& card) {
    switch (card.from) {
    case Playable::From::Slot:
        layout.emptySlots |= 1u << card.slot;
        layout.pyramid[card.slot] = {};
        break;
    case Playable::From::StockTop: layout.stock.erase(layout.stock.begin()); break;
    case Playable::From::WasteTop: layout.waste.pop_back(); break;
    }
}

// Where each card lies, in words.
std::map<int, std::string> Places(const Layout& layout) {
    // Keyed by card id, so DescribeChange can look a card up in both positions and lists changes
    // in order of id.
    std::map<int, std::string> places;
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (SlotFilled(layout, slot)) places[layout.pyramid[slot].id] = "slot " + std::to_string(slot);
    for (size_t i = 0; i < layout.stock.size(); ++i) places[layout.stock[i].id] = "stock " + std::to_string(i);
    for (size_t i = 0; i < layout.waste.size(); ++i) places[layout.waste[i].id] = "waste " + std::to_string(i);
    return places;
}

} // namespace

bool SameTable(const Layout& a, const Layout& b) {
    if (a.emptySlots != b.emptySlots || a.recyclesLeft != b.recyclesLeft) return false;
    // Emptied slots are skipped, so whatever card data is left in them can't make two equal tables
    // differ.
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (SlotFilled(a, slot) && a.pyramid[slot].id != b.pyramid[slot].id) return false;
    return SameCards(a.stock, b.stock) && SameCards(a.waste, b.waste);
}

bool IsFreshDeal(const Layout& layout) {
    return layout.emptySlots == 0 && layout.stock.size() == static_cast<size_t>(kMaxDeckCards) && layout.waste.empty();
}

std::vector<Layout> LegalSteps(const Layout& from) {
    std::vector<Layout> steps;
    if (!from.stock.empty()) {
        Layout draw = from;
        draw.waste.push_back(draw.stock.front());
        draw.stock.erase(draw.stock.begin());
        steps.push_back(std::move(draw));
    } else if (!from.waste.empty() && from.recyclesLeft > 0) {
        // The waste goes back into the stock so that its bottom card is drawn first again.
        Layout recycle = from;
        // Both piles are stored with the next card to be drawn at the front, so a plain copy keeps
        // the order: waste 5, 9 becomes stock 5, 9, and 5 is drawn first again.
        recycle.stock = from.waste;
        recycle.waste.clear();
        --recycle.recyclesLeft;
        steps.push_back(std::move(recycle));
    }
    const std::vector<Playable> cards = PlayableCards(from);
    for (size_t i = 0; i < cards.size(); ++i) {
        // A King goes alone and can't be half of a pair, as no rank of 1 or more can be added to
        // 13 to give 13.
        if (cards[i].card.rank == kKingRank) {
            Layout king = from;
            TakeAway(king, cards[i]);
            steps.push_back(std::move(king));
            continue;
        }
        // Starting after i gives each pair once and keeps a card from being paired with itself.
        for (size_t j = i + 1; j < cards.size(); ++j) {
            if (cards[i].card.rank + cards[j].card.rank != kPairSum) continue;
            Layout pair = from;
            // The waste's top before the stock's: taking one pile's top never moves the other's.
            TakeAway(pair, cards[j]);
            TakeAway(pair, cards[i]);
            steps.push_back(std::move(pair));
        }
    }
    return steps;
}

std::optional<Layout> AfterStep(const Layout& from, const Step& step) {
    Layout to = from;
    switch (step.kind) {
    case StepKind::Draw:
        if (from.stock.empty()) return std::nullopt;
        to.waste.push_back(to.stock.front());
        to.stock.erase(to.stock.begin());
        return to;
    case StepKind::Recycle:
        if (!from.stock.empty() || from.waste.empty() || from.recyclesLeft <= 0) return std::nullopt;
        to.stock = from.waste;
        to.waste.clear();
        --to.recyclesLeft;
        return to;
    case StepKind::King:
    case StepKind::Pair: break;
    }
    // Playable cards are taken from the position before the step, so both cards of a pair must be
    // free at the same time; a card freed by removing its partner doesn't count. The list holds
    // copies of the cards, so the pointers found below stay good while `to` changes.
    const std::vector<Playable> cards = PlayableCards(from);
    auto find = [&](int id) -> const Playable* {
        for (const Playable& card : cards)
            if (card.card.id == id) return &card;
        return nullptr;
    };
    const Playable* first = find(step.first);
    if (!first) return std::nullopt;
    if (step.kind == StepKind::King) {
        if (first->card.rank != kKingRank) return std::nullopt;
        TakeAway(to, *first);
        return to;
    }
    // A King step names its card twice and has returned by now; a pair that names one card twice
    // is refused.
    const Playable* second = step.second == step.first ? nullptr : find(step.second);
    if (!second || first->card.rank + second->card.rank != kPairSum) return std::nullopt;
    TakeAway(to, *first);
    TakeAway(to, *second);
    return to;
}

// Places include the index within a pile, so one draw shows up on the cards behind it too: with
// stock 5, 9 and an empty waste it gives "card 5: stock 0 -> waste 0, card 9: stock 1 -> stock 0".
std::string DescribeChange(const Layout& from, const Layout& to) {
    const std::map<int, std::string> before = Places(from), after = Places(to);
    std::string text;
    auto add = [&](int id, const std::string& was, const std::string& is) {
        text += (text.empty() ? "" : ", ") + ("card " + std::to_string(id) + ": " + was + " -> " + is);
    };
    for (const auto& [id, place] : before) {
        auto it = after.find(id);
        if (it == after.end()) add(id, place, "removed");
        else if (it->second != place) add(id, place, it->second);
    }
    // The first loop covers cards that were there before; this one adds those that appear only in
    // the new position.
    for (const auto& [id, place] : after)
        if (!before.count(id)) add(id, "removed", place);
    if (from.recyclesLeft != to.recyclesLeft)
        text += (text.empty() ? "" : ", ") +
                ("recycles left " + std::to_string(from.recyclesLeft) + " -> " + std::to_string(to.recyclesLeft));
    return text.empty() ? "no change" : text;
}

std::optional<std::string> TableCheck::Observe(const Layout& layout) {
    if (!history_.empty() && SameTable(history_.back(), layout)) return std::nullopt;
    // Back along the game (undos), then forward again by a few actions.
    for (size_t i = history_.size(); i-- > 0;) {
        if (SameTable(history_[i], layout)) {
            // An undo: with history A, B, C, D and the board back at B, the history becomes A, B.
            history_.resize(i + 1);
            return std::nullopt;
        }
        // Widens one action at a time: the first round compares positions one action away, the
        // second those two away. The number of positions multiplies with each round, so a higher
        // kStepsBetweenLooks makes an unexplained position much dearer to check.
        std::vector<Layout> reach = {history_[i]};
        for (int depth = 0; depth < kStepsBetweenLooks; ++depth) {
            std::vector<Layout> next;
            for (const Layout& position : reach)
                for (Layout& step : LegalSteps(position)) {
                    if (SameTable(step, layout)) {
                        // The positions after i were undone before these actions, so they go
                        // before the new one is added. The position between two actions isn't
                        // recorded.
                        history_.resize(i + 1);
                        history_.push_back(layout);
                        return std::nullopt;
                    }
                    next.push_back(std::move(step));
                }
            reach = std::move(next);
        }
    }
    if (IsFreshDeal(layout)) {
        // A new game starts its own history, so later looks can't be matched to the game before.
        history_ = {layout};
        return std::nullopt;
    }
    std::optional<std::string> difference;
    // Must come before the push, or the layout would be compared with itself. On the first look
    // there is nothing to compare with, so no difference is reported even in mid-game.
    if (!history_.empty()) difference = DescribeChange(history_.back(), layout);
    history_.push_back(layout);
    return difference;
}

} // namespace SolitaireEngine::Pyramid
