#pragma once

#include "engine/contract_command.h"
#include "engine/solitaire.h"
#include "session/i_command.h"
#include "session/i_manager_base_commands.h"
#include "session/i_view_base_commands.h"

#include <vector>

namespace ManagerUtils {

// Makes the commands of one deal: every change is a model-side command paired with its view-side command,
// so one execution or one undo always touches both sides. A new builder is made for every deal.
class CommandBuilder {
public:
    static constexpr int LOW_PAYMENT = 5;
    static constexpr int HI_PAYMENT = 10;
    static constexpr const char* kMoveGameLog = "Move Game";
    static constexpr const char* kMoveGameAutoCompleteLog = "Move Game 1";

    CommandBuilder(SolitaireEngine::Solitaire* solitaire, IManagerBaseCommands* manager, IViewBaseCommands* viewer)
        : solitaire(solitaire), manager(manager), viewer(viewer) {}

    SolitaireEngine::Solitaire* solitaire;
    IManagerBaseCommands* manager;
    IViewBaseCommands* viewer;

    // A card move that also turns the model card it uncovers, when that one is a face-down Community card,
    // and the board's parent card with it. Runs: model move, model turn, board move, board turn.
    CommandPtr CreateMoveCardAndTryOpenParentCommand(int id_who, int id_where, int id_view_parent, bool anim);
    CommandPtr CreateUnitarMoveCommand(int id_who, int id_where, int id_view_parent, bool anim);
    CommandPtr CreateUnitarTurnCardCommand(int id_who);
    CommandPtr CreateShiftDeckCommand();
    // Two or three draws as one command; any other number gives a single draw.
    CommandPtr CreateShiftDeckCommand(int times);
    CommandPtr CreateTurnDeckCommand();

    bool IsIdInThronOrThronBase(int id) const { return solitaire->IsIdInThronOrThronBase(id); }
    bool GetThronCardMove(int id) const { return solitaire->GetThronCardMove(id); }
    bool IsIdInCommunityOrCommunityBase(int id) const { return solitaire->IsIdInCommunityOrCommunityBase(id); }
    bool GetCommunityCardMove(int id) const { return solitaire->GetCommunityCardMove(id); }

    // One command per step record, in order (`Nothing` records give none). With `isOneCard` a draw of two
    // or three cards becomes that many single draws. Move records read the board for the card's parent.
    std::vector<CommandPtr> ConvertContractCommandToICommand(
        const std::vector<SolitaireEngine::Model::ContractCommand>& contractComands, bool isOneCard);
    // As above for automatic completion: every entry is a pair, a move paired with a 0-point score and the
    // rest with nothing; draws of two or three cards are always one command.
    std::vector<CommandPtr> ConvertAutoCompleteContractCommandToICommand(
        const std::vector<SolitaireEngine::Model::ContractCommand>& contractComands, bool isStandardGame);

private:
    // The id of the card or root the board shows card `id` lying on.
    int BoardParentOf(int id) const;
};

} // namespace ManagerUtils
