#pragma once

namespace session {

// Card input the board hands to the stage manager: stock draws and taps on empty table.
class ICardActions {
public:
    virtual ~ICardActions() = default;
    virtual void OnClickCard(int id, int parent_id, int best_place_id) = 0;
    virtual void OnClickDeck() = 0;
    virtual void OnTurnDeck() = 0;
    virtual void OnClickAnywhere() = 0;
};

} // namespace session
