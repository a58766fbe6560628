#pragma once

#include <vector>

// What the rules read of the board on screen. The board is the authority on which cards are free and when a
// game is complete; the model only mirrors the moves, so the rules that need the layout ask the board
// through this interface. The board is the view IBoardView::instance while it exists (held by a
// platform::ScopedInstance); with no board the rules find no card objects, no free cards and no completed game.
namespace SolitaireEngine {

// A card object of the board, or the root object of a pile (`isRoot`; it has no face).
class IBoardCardItem {
public:
    virtual ~IBoardCardItem() = default;
    virtual int Id() const = 0;
    virtual int Rank() const = 0;
    virtual int Suit() const = 0;
    virtual bool isRoot() const = 0;
    // Set on a card the rules have planned to move; such a card ignores presses.
    virtual bool Hide() const = 0;
    virtual void SetHide(bool hide) = 0;
    // The card lying on this one, or null.
    virtual IBoardCardItem* ChildCard() const = 0;
    // The card or root this one lies on, or null.
    virtual IBoardCardItem* ParentCard() const = 0;
};

class IBoardView {
public:
    // The board of the current scene; null when there is none.
    static inline IBoardView* instance = nullptr;

    virtual ~IBoardView() = default;
    // Every card object of the scene, roots included.
    virtual std::vector<IBoardCardItem*> CardItems() = 0;
    // The registered card or root with this id; raises "Can't find card with id " + id when there is none.
    virtual IBoardCardItem* getCardById(int id) = 0;
    // The 28 pyramid slot roots in slot order.
    virtual std::vector<IBoardCardItem*> SlotRoots() = 0;
    // For each slot in order, the card lying on it when there is one and it is free.
    virtual std::vector<IBoardCardItem*> CardsCanClick() = 0;
    // Top of the stock and of the waste; the pile's root when the pile is empty.
    virtual IBoardCardItem* GetLastStockCardFrom() = 0;
    virtual IBoardCardItem* GetLastStockCardTo() = 0;
    // Every row cleared (and, in clear-all mode, the stock and the waste empty).
    virtual bool Complete() = 0;
    // How many more times the waste may go back into the stock, and whether the game needs the stock and the
    // waste emptied as well as the rows. A board that cannot say gives the stricter answers (no recycle,
    // clear-all): a line found under them is still a win under any rules.
    virtual int RecyclesLeft() const { return 0; }
    virtual bool ClearsStockToo() const { return true; }
};

inline constexpr const char* kCantFindCardWithId = "Can't find card with id "; // followed by the id

// The board of the current scene (IBoardView::instance); null when there is none.
inline IBoardView* BoardView() { return IBoardView::instance; }

} // namespace SolitaireEngine
