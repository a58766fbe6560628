/*
 * Wraps each change to the engine's model in an object that can be run and taken back: Do calls
 * the manager, and Undo calls the opposite operation or, for points, nothing. The commands store
 * ids and amounts but no snapshot of the model, so an undo fits only once later changes have been
 * taken back. Their public fields are what session/saved_game.cpp reads to store a command and
 * fills in to build it again.
 */
#pragma once

#include "session/i_command.h"
#include "session/i_manager_base_commands.h"

namespace ManagerUtils {

// Model-side commands: each talks to the stage manager (IManagerBaseCommands), which changes the engine.

class MoveCardSolitCommand : public UndoableCommand {
public:
    MoveCardSolitCommand(IManagerBaseCommands* managerContext, int id, int destination_id, int parent_id)
        : manager(managerContext), id(id), dest_id(destination_id), parent_id(parent_id) {}
    std::string ToString() const override;

    // Borrowed, not owned, so it must outlive the command. The saved-game check builds commands
    // with null here; those may be inspected but not run.
    IManagerBaseCommands* manager;
    // parent_id is where undo puts the card: a move of card 5 from 12 to 30 is undone by Move(5,
    // 12).
    int id, dest_id, parent_id;

protected:
    void Do() override { manager->Move(id, dest_id); }
    void Undo() override { manager->Move(id, parent_id); }
};

// A turn is a toggle, so undoing it turns the card again.
class TurnCardSolitCommand : public UndoableCommand {
public:
    TurnCardSolitCommand(IManagerBaseCommands* managerContext, int id) : manager(managerContext), id(id) {}
    std::string ToString() const override;

    IManagerBaseCommands* manager;
    int id;

protected:
    void Do() override { manager->TurnCard(id); }
    void Undo() override { manager->TurnCard(id); }
};

// Names no card, so undo depends on the deck being as this command left it.
class ShiftDeckSolitCommand : public UndoableCommand {
public:
    explicit ShiftDeckSolitCommand(IManagerBaseCommands* managerContext) : manager(managerContext) {}
    std::string ToString() const override { return "ShiftDeckSolitCommand"; }

    IManagerBaseCommands* manager;

protected:
    void Do() override { manager->ShiftDeck(); }
    void Undo() override { manager->UndoShiftDeck(); }
};

class TurnDeckSolitCommand : public UndoableCommand {
public:
    explicit TurnDeckSolitCommand(IManagerBaseCommands* managerContext) : manager(managerContext) {}
    std::string ToString() const override { return "TurnDeckSolitCommand"; }

    IManagerBaseCommands* manager;

protected:
    // The flag is false for doing and true for undoing; it does not follow the `forward` flag of
    // the view's TurnDeck.
    void Do() override { manager->ReverseDeck(false); }
    void Undo() override { manager->ReverseDeck(true); }
};

class SetThronCradCommand : public UndoableCommand {
public:
    SetThronCradCommand(IManagerBaseCommands* managerContext, int id) : manager(managerContext), id(id) {}
    std::string ToString() const override;

    IManagerBaseCommands* manager;
    int id;

protected:
    // Undo writes false instead of restoring an earlier value, so the flag is taken to be clear
    // before Do.
    void Do() override { manager->SetThronCardMove(id, true); }
    void Undo() override { manager->SetThronCardMove(id, false); }
};

class SetCommunityCardCommand : public UndoableCommand {
public:
    SetCommunityCardCommand(IManagerBaseCommands* managerContext, int id) : manager(managerContext), id(id) {}
    std::string ToString() const override;

    IManagerBaseCommands* manager;
    int id;

protected:
    void Do() override { manager->SetCommunityCardMove(id, true); }
    void Undo() override { manager->SetCommunityCardMove(id, false); }
};

// Awards points. Points once given stay given: the undo only clears the flag.
class ScoringCommand : public UndoableCommand {
public:
    ScoringCommand(IManagerBaseCommands* managerContext, int score) : manager(managerContext), score(score) {}
    std::string ToString() const override;

    IManagerBaseCommands* manager;
    int score;

protected:
    void Do() override { manager->Score(score); }
    void Undo() override {}
};

} // namespace ManagerUtils
