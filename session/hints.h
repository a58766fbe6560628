#pragma once

#include "engine/contract_command.h"

#include <functional>
#include <vector>

namespace SolitaireEngine {
class IBoardView;
}

namespace session {

// The HUD's tap catcher while a hint plays: it leaves the HUD reachable and stops the hint on a tap. The
// HUD sets `instance` while it exists; without one a hint simply plays to its end.
class IHintTapCatcher {
public:
    static inline IHintTapCatcher* instance = nullptr;

    virtual ~IHintTapCatcher() = default;
    virtual void ShowTapCatcher(std::function<void()> onTap) = 0;
    virtual void HideTapCatcher() = 0;
};

// A card as the hint fallback reads it.
struct HintCard {
    int id = 0;
    int rank = 0;
};

// What the hint fallback reads of the board.
struct HintBoardState {
    std::vector<HintCard> clickable; // the free pyramid cards, in slot order
    std::vector<HintCard> stockFrom; // the stock pile's cards, bottom first (its root left out)
    std::vector<HintCard> stockTo;   // the waste pile's cards, bottom first
    bool noRecycleLeft = false;      // the stock is empty and can't be refilled any more
};

// Reads the free cards and both piles from the board; `noRecycleLeft` comes from the caller, who knows the
// stock runs.
HintBoardState ReadHintBoard(SolitaireEngine::IBoardView& board, bool noRecycleLeft);

// The stock hint (-1, -1) when a partner of a free pyramid card waits in the stock or the waste and can
// still be reached; nothing otherwise.
std::vector<SolitaireEngine::Model::ContractCommand> StockFallbackHint(const HintBoardState& board);

// The stage manager's hint list: the engine's search when it finds something (asked a second time and that
// answer kept, since its place choice is random), else the stock fallback.
std::vector<SolitaireEngine::Model::ContractCommand> SelectHints(
    const std::function<std::vector<SolitaireEngine::Model::ContractCommand>()>& engineSearch,
    const std::function<HintBoardState()>& readBoard);

// Plays a hint list on request: lands moving cards, resets the list runner, shows every hint as a one-way
// hint command at the hint speed, with the tap catcher up until the list ends or the player taps (which
// stops the hint and lands the cards). Nothing is recorded for undo. Uses the scene's runner, board and
// tap catcher; without a runner nothing plays.
void PlayHints(const std::vector<SolitaireEngine::Model::ContractCommand>& hints);

} // namespace session
