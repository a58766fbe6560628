#pragma once

#include "engine/debug_card_info.h"
#include "session/i_view_base_commands.h"
#include "session/movement_speed.h"

#include <functional>
#include <optional>
#include <vector>

namespace session {

// What the board keeps of a game beside its piles, as the saved game holds it.
struct BoardKeeping {
    std::vector<int> dealtOrder;   // card ids as stacked, first dealt first
    std::vector<int> paidRows;     // rows whose bonus this deal has paid
    std::vector<int> paidRemovals; // cards whose removal this deal has scored
    int indexClearRow = 6;         // the next row expected to clear; -1 when all are
    int stockRunsLeft = 0;         // recycles of the waste left
};

// The board operations the stage manager needs beyond the command target: clearing the table, the view
// reset, the card movement it paces, and the hint queries. The board sets `instance` while it exists.
class IStageBoard {
public:
    static inline IStageBoard* instance = nullptr;

    virtual ~IStageBoard() = default;
    // The board's command target (its StageView).
    virtual ManagerUtils::IViewBaseCommands* View() = 0;
    virtual SolitaireEngine::IDebugGame* DebugView() = 0;
    virtual void RemoveCards() = 0;
    virtual void ResetView() = 0;
    virtual bool IsMoving() const = 0;
    virtual void ClearAllMoves() = 0;
    virtual void SetMovingSpeed(Speed speed) = 0;
    // The deck object's picture: refresh (true) or lock (false).
    virtual void SetDeckImage(bool refresh) = 0;
    // True when the stock is empty and can no longer be refilled from the waste (the hint fallback asks).
    virtual bool CheckStockCounts() const = 0;
    // True while the board animates or waits on its own (deal, pairing, flights, turns, effects).
    virtual bool IsBusy() const = 0;
    // True when no card moves, turns, shakes or waits for its next step; unlike IsBusy, routines of other
    // objects (a service retrying in the background) do not count.
    virtual bool CardsAtRest() const { return !IsBusy(); }
    // True from a tap that removes cards until its removal command has run: an undo then would change the
    // piles under the cards on their way out.
    virtual bool IsRemovalPending() const { return false; }
    // True while a deal is being laid out: undo and hints wait for it.
    virtual bool IsDealing() const { return false; }
    // Lets the draw button take presses again, or locks it when the stock is empty with no recycle left.
    virtual void ButtonDrawCard() {}
    // --- a saved game ---
    // What the board keeps of the game on the table; nullopt when it has none to give.
    virtual std::optional<BoardKeeping> Keeping() const { return std::nullopt; }
    // Builds the cards of a saved deal and lays them out at once in `order` (card ids, first dealt first),
    // with no deal animation. False (nothing laid out) when the order does not name the starting cards.
    virtual bool LayOutSaved(int /*deck_stack_holder*/, const std::array<int, 28>& /*tableau_stack_holder*/,
                             const std::vector<SolitaireEngine::Model::Card>& /*startingCards*/,
                             const ManagerUtils::DealContract& /*deal_contract*/, const std::vector<int>& /*order*/) {
        return false;
    }
    // Once the saved history has been played back onto that layout: every flight landed, the faces, the
    // draw button and the counters as a game at rest shows them, and the board's own records as saved.
    virtual void SettleSaved(const BoardKeeping& /*keeping*/) {}
    // The draw button's action (the keyboard's draw keys take the same path as a press on the button).
    virtual void PressDraw() = 0;
    // A tap on the card with this id, as a player's tap on it goes, except that it never looks for an
    // automatic partner: a played line names both cards of each pair. False when the card is not on the
    // board or cannot take a tap now.
    virtual bool TapCard(int /*id*/) { return false; }
    // The order the current deal was stacked in, first dealt first (empty when no deal is laid out).
    virtual std::vector<int> DealtOrder() const { return {}; }
};

} // namespace session
