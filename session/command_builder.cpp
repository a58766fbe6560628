/*
 * Builds the commands that change the game and its display together. Each basic step is a pair
 * with the manager's command first and the viewer's second, and larger steps nest such pairs. The
 * two Convert methods turn a list of contract records into commands in record order, one for
 * normal play and one for auto-complete. Nothing is executed here; parents are looked up while the
 * commands are being built.
 */
#include "session/command_builder.h"

#include "engine/board_view.h"
#include "platform/error.h"
#include "platform/log.h"
#include "session/commands_pair.h"
#include "session/manager_commands.h"
#include "session/view_commands.h"

namespace ManagerUtils {

using SolitaireEngine::Model::ContractCommand;
using State = ContractCommand::State;

namespace {
CommandPtr Pair(CommandPtr first, CommandPtr second) {
    return std::make_unique<CommandsPair>(std::move(first), std::move(second));
}
} // namespace

// Moves a card and, when ShouldOpenDownCard names one, also turns a card. The result is then
// ((model move, model turn), (view move, view turn)), so the whole model half comes before the
// view half. The model turns the card the game names, the view turns id_view_parent, so both turn
// the same card only if the caller passes that id.
CommandPtr CommandBuilder::CreateMoveCardAndTryOpenParentCommand(int id_who, int id_where, int id_view_parent,
                                                                 bool anim) {
    const int parent = solitaire->GetParentID(id_who);
    CommandPtr model = std::make_unique<MoveCardSolitCommand>(manager, id_who, id_where, parent);
    CommandPtr view = std::make_unique<MoveCardCommand>(viewer, id_who, id_where, id_view_parent, anim);
    const int open = solitaire->ShouldOpenDownCard(id_who);
    if (open != SolitaireEngine::Data::NULL_CARD) {
        model = Pair(std::move(model), std::make_unique<TurnCardSolitCommand>(manager, open));
        view = Pair(std::move(view), std::make_unique<TurnCardCommand>(viewer, id_view_parent));
    }
    return Pair(std::move(model), std::move(view));
}

// Moves without turning anything; a card to be opened needs a turn command of its own.
CommandPtr CommandBuilder::CreateUnitarMoveCommand(int id_who, int id_where, int id_view_parent, bool anim) {
    return Pair(std::make_unique<MoveCardSolitCommand>(manager, id_who, id_where, solitaire->GetParentID(id_who)),
                std::make_unique<MoveCardCommand>(viewer, id_who, id_where, id_view_parent, anim));
}

CommandPtr CommandBuilder::CreateUnitarTurnCardCommand(int id_who) {
    return Pair(std::make_unique<TurnCardSolitCommand>(manager, id_who),
                std::make_unique<TurnCardCommand>(viewer, id_who));
}

CommandPtr CommandBuilder::CreateShiftDeckCommand() {
    return Pair(std::make_unique<ShiftDeckSolitCommand>(manager), std::make_unique<ShiftDeckCommand>(viewer, true));
}

// Nests the shifts into a single command: 2 gives (s2, s3) and 3 gives (s1, (s2, s3)). Any other
// count, 0 included, gives one shift.
CommandPtr CommandBuilder::CreateShiftDeckCommand(int times) {
    CommandPtr s1 = CreateShiftDeckCommand();
    CommandPtr s2 = CreateShiftDeckCommand();
    CommandPtr s3 = CreateShiftDeckCommand();
    if (times == 2) return Pair(std::move(s2), std::move(s3));
    if (times == 3) return Pair(std::move(s1), Pair(std::move(s2), std::move(s3)));
    return s1;
}

CommandPtr CommandBuilder::CreateTurnDeckCommand() {
    return Pair(std::make_unique<TurnDeckSolitCommand>(manager), std::make_unique<TurnDeckCommand>(viewer, true));
}

// The card's parent as the board view has it, while the model commands take theirs from the game.
// A missing card and a card without a parent both give NULL_CARD; only a missing board raises an
// error.
int CommandBuilder::BoardParentOf(int id) const {
    SolitaireEngine::IBoardView* board = SolitaireEngine::BoardView();
    if (!board) platform::Raise(SolitaireEngine::kCantFindCardWithId + std::to_string(id));
    const SolitaireEngine::IBoardCardItem* card = board->getCardById(id);
    const SolitaireEngine::IBoardCardItem* parent = card ? card->ParentCard() : nullptr;
    return parent ? parent->Id() : SolitaireEngine::Data::NULL_CARD;
}

std::vector<CommandPtr> CommandBuilder::ConvertContractCommandToICommand(
    const std::vector<ContractCommand>& contractComands, bool isOneCard) {
    std::vector<CommandPtr> commands;
    for (const ContractCommand& record : contractComands) {
        switch (record.action) {
        case State::Move:
            platform::Log::Info(kMoveGameLog);
            commands.push_back(CreateUnitarMoveCommand(record.idFrom, record.idTo, BoardParentOf(record.idFrom), true));
            break;
        case State::TurnCard: commands.push_back(CreateUnitarTurnCardCommand(record.idFrom)); break;
        case State::ShiftDeckOnece: commands.push_back(CreateShiftDeckCommand()); break;
        case State::ShiftDeckTwice:
        case State::ShiftDeckThird: {
            const int times = record.action == State::ShiftDeckTwice ? 2 : 3;
            // With isOneCard each shift is a list entry of its own, so ShiftDeckThird adds three;
            // otherwise it adds one entry holding all three.
            if (isOneCard)
                for (int i = 0; i < times; ++i) commands.push_back(CreateShiftDeckCommand());
            else commands.push_back(CreateShiftDeckCommand(times));
            break;
        }
        case State::ReverseDeck: commands.push_back(CreateTurnDeckCommand()); break;
        // Adds no entry, so list positions need not match record positions.
        case State::Nothing: break;
        }
    }
    return commands;
}

// Unlike the normal conversion, this gives one entry for each record other than Nothing, so
// repeated shifts stay nested in one command. Each entry is wrapped in an outer pair.
std::vector<CommandPtr> CommandBuilder::ConvertAutoCompleteContractCommandToICommand(
    const std::vector<ContractCommand>& contractComands, bool /*isStandardGame: changes nothing*/) {
    std::vector<CommandPtr> commands;
    for (const ContractCommand& record : contractComands) {
        switch (record.action) {
        case State::Move:
            platform::Log::Info(kMoveGameAutoCompleteLog);
            commands.push_back(
                Pair(CreateUnitarMoveCommand(record.idFrom, record.idTo, BoardParentOf(record.idFrom), true),
                     std::make_unique<ScoringCommand>(manager, 0)));
            break;
        // The second half is null here and in the deck cases below, so CommandsPair has to accept
        // a missing second command.
        case State::TurnCard: commands.push_back(Pair(CreateUnitarTurnCardCommand(record.idFrom), nullptr)); break;
        case State::ShiftDeckOnece: commands.push_back(Pair(CreateShiftDeckCommand(), nullptr)); break;
        case State::ShiftDeckTwice: commands.push_back(Pair(CreateShiftDeckCommand(2), nullptr)); break;
        case State::ShiftDeckThird: commands.push_back(Pair(CreateShiftDeckCommand(3), nullptr)); break;
        case State::ReverseDeck: commands.push_back(Pair(CreateTurnDeckCommand(), nullptr)); break;
        case State::Nothing: break;
        }
    }
    return commands;
}

} // namespace ManagerUtils
