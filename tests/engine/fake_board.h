/*
 * Keeps cards as linked chains hanging from root items, so rule code that asks the current
 * IBoardView can be tested without a scene. Put and Lift change the links and the queries walk
 * them afresh, so a change shows in the next call. The items live in one deque, and the slots,
 * stock, waste and links are plain pointers into it.
 */
#pragma once

#include "engine/board_view.h"
#include "platform/error.h"
#include "platform/scoped_instance.h"

#include <deque>
#include <string>
#include <vector>

// A small stand-in for the board: 28 slot roots with the pyramid's blockers, a stock and a waste pile, and
// card objects that lie on them as chains. It registers itself as the current board while it lives.
namespace cardelia_test {

// The links own nothing, and the fields are public so that tests can set hide or read links
// directly.
class FakeCardItem : public SolitaireEngine::IBoardCardItem {
public:
    FakeCardItem(int id, int rank, int suit, bool root) : id(id), rank(rank), suit(suit), root(root) {}
    int Id() const override { return id; }
    int Rank() const override { return rank; }
    int Suit() const override { return suit; }
    bool isRoot() const override { return root; }
    bool Hide() const override { return hide; }
    void SetHide(bool value) override { hide = value; }
    SolitaireEngine::IBoardCardItem* ChildCard() const override { return child; }
    SolitaireEngine::IBoardCardItem* ParentCard() const override { return parent; }

    int id, rank, suit;
    bool root;
    bool hide = false;
    FakeCardItem* child = nullptr;
    FakeCardItem* parent = nullptr;
};

class FakeBoard : public SolitaireEngine::IBoardView {
public:
    FakeBoard() {
        // Slot i gets id -105 - i, so the 28 slots run from -105 to -132. Rank and suit of -1 keep
        // a root from matching a card.
        for (int i = 0; i < 28; ++i) slots.push_back(&items.emplace_back(-105 - i, -1, -1, true));
        stock = &items.emplace_back(-100, -1, -1, true);
        waste = &items.emplace_back(-99, -1, -1, true);
    }
    // A copy would hold pointers into the other board's items.
    FakeBoard(const FakeBoard&) = delete;
    FakeBoard& operator=(const FakeBoard&) = delete;

    // Puts a new card object on top of the pile whose root or top card is `onto`.
    FakeCardItem* Put(FakeCardItem* onto, int id, int rank, int suit) {
        FakeCardItem* card = &items.emplace_back(id, rank, suit, false);
        while (onto->child) onto = onto->child;
        onto->child = card;
        card->parent = onto;
        return card;
    }
    FakeCardItem* PutOnSlot(int slot, int id, int rank, int suit) { return Put(slots[slot], id, rank, suit); }
    // Cuts only the link to the parent, so cards lying on this one go with it. The item stays in
    // the deque and is still found by id.
    void Lift(FakeCardItem* card) {
        if (card->parent) card->parent->child = nullptr;
        card->parent = nullptr;
    }

    // Row r ends just before slot (r + 1)(r + 2) / 2. For slot 4 the bounds 1 and 3 are passed and
    // 6 is not, which gives row 2.
    static int RowOf(int slot) {
        int row = 0;
        while ((row + 1) * (row + 2) / 2 <= slot) ++row;
        return row;
    }
    bool SlotFree(int slot) const {
        const int row = RowOf(slot);
        if (row == 6) return true;
        // Slot 4 is at position 4 - 3 = 1 in row 2, and row 3 starts at 6, so its blockers are
        // slots 7 and 8. Row 6 returns earlier because nothing lies below it.
        const int position = slot - row * (row + 1) / 2;
        const int below = (row + 1) * (row + 2) / 2 + position;
        return !slots[below]->child && !slots[below + 1]->child;
    }

    // Includes the roots, not just the cards.
    std::vector<SolitaireEngine::IBoardCardItem*> CardItems() override {
        std::vector<SolitaireEngine::IBoardCardItem*> all;
        for (auto& item : items) all.push_back(&item);
        return all;
    }
    SolitaireEngine::IBoardCardItem* getCardById(int id) override {
        for (auto& item : items)
            if (item.id == id) return &item;
        // An unknown id raises, so callers never get a null pointer from here.
        platform::Raise(SolitaireEngine::kCantFindCardWithId + std::to_string(id));
    }
    std::vector<SolitaireEngine::IBoardCardItem*> SlotRoots() override { return {slots.begin(), slots.end()}; }
    // Goes through the slots in ascending order, which decides which of several hints comes first.
    std::vector<SolitaireEngine::IBoardCardItem*> CardsCanClick() override {
        std::vector<SolitaireEngine::IBoardCardItem*> free;
        for (int i = 0; i < 28; ++i)
            if (slots[i]->child && SlotFree(i)) free.push_back(slots[i]->child);
        return free;
    }
    // An empty pile gives its root, so the caller sees id -100 or -99 rather than null.
    static SolitaireEngine::IBoardCardItem* Top(FakeCardItem* root) {
        while (root->child) root = root->child;
        return root;
    }
    SolitaireEngine::IBoardCardItem* GetLastStockCardFrom() override { return Top(stock); }
    SolitaireEngine::IBoardCardItem* GetLastStockCardTo() override { return Top(waste); }
    bool Complete() override { return complete; }

    // Declared ahead of boardView, so the items are destroyed only after the board stops being the
    // current one.
    std::deque<FakeCardItem> items; // stable addresses
    // The rules see this board while it lives.
    platform::ScopedInstance<SolitaireEngine::IBoardView> boardView{SolitaireEngine::IBoardView::instance, this};
    std::vector<FakeCardItem*> slots;
    FakeCardItem* stock = nullptr;
    FakeCardItem* waste = nullptr;
    bool complete = false;
};

} // namespace cardelia_test
