#pragma once

namespace ManagerUtils {

// The model-side target of the commands: the stage manager, which forwards to the engine facade.
class IManagerBaseCommands {
public:
    virtual ~IManagerBaseCommands() = default;
    virtual void Move(int idFrom, int idTo) = 0;
    virtual void TurnCard(int id) = 0;
    virtual void ShiftDeck() = 0;
    virtual void UndoShiftDeck() = 0;
    virtual void ReverseDeck(bool isOpenCard) = 0;
    virtual void Score(int score) = 0;
    virtual void SetThronCardMove(int id, bool isMoved) = 0;
    virtual void SetCommunityCardMove(int id, bool isMoved) = 0;
};

} // namespace ManagerUtils
