#pragma once

#include "engine/card.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace ManagerUtils {

// The face-up pattern of a deal: 7 rows of 7 cells, each "1" or empty.
using DealContract = std::array<std::array<std::string, 7>, 7>;

// The board-side target of the commands (the board's StageView). Ids are card or pile root ids.
class IViewBaseCommands {
public:
    virtual ~IViewBaseCommands() = default;
    // Builds the card objects for the starting cards, gives the piles the reserved ids and deals.
    virtual void Init(int null_card, int deck_stack_holder, const std::array<int, 4>& foundation_stack_holder,
                      const std::array<int, 28>& tableau_stack_holder,
                      const std::vector<SolitaireEngine::Model::Card>& startingCards,
                      const DealContract& dealContract) = 0;
    // Takes all cards back and deals the listed ids again; `callback` runs once they are dealt.
    virtual void Restart(const std::vector<int>& ids, std::function<void()> callback) = 0;
    // With move_back_to_parent false, moves the card (and what lies on it) onto the destination; with it
    // true, shows that move as a hint. An unknown id shows the stock hint instead.
    virtual void MoveCard(int id, int destination_id, bool animation, bool move_back_to_parent) = 0;
    // Raises "can't find card" for an unknown id (also ShakeCard).
    virtual void TurnCard(int id) = 0;
    virtual void ShakeCard(int id) = 0;
    // An unknown id does nothing.
    virtual void BlinkCard(int id) = 0;
    virtual void UnblinkAll() = 0;
    // Draws from (true) or puts back to (false) the deck object; returns the id of the card moved.
    virtual int ShiftDeck(bool forward) = 0;
    // Turns the whole waste back into the deck (true) or the reverse (false).
    virtual void TurnDeck(bool forward) = 0;
};

// The board operations some commands reach besides the view interface: the stock and waste fix-up after a
// card move is undone, the recycle counter and the row-clear index. The board sets `instance` while it
// exists; with no board there is nothing on screen to fix and the commands skip these steps.
class IBoardCommands {
public:
    static inline IBoardCommands* instance = nullptr;

    virtual ~IBoardCommands() = default;
    // Starts the board's fix-up routine that runs after every undone card move.
    virtual void UndoCard() = 0;
    // Changes the number of stock recycles left by `delta`.
    virtual void SetStockRunsValueMove(int delta) = 0;
    // Steps the next row expected to clear back up by one (the undo of a row clear).
    virtual void UpIndexClearRow() = 0;
};

} // namespace ManagerUtils
