#pragma once

#include "session/i_command.h"
#include "session/i_view_base_commands.h"

namespace ManagerUtils {

// View-side commands: each talks to the board's command target (IViewBaseCommands).

class MoveCardCommand : public UndoableCommand {
public:
    MoveCardCommand(IViewBaseCommands* viewContext, int id, int destination_id, int parent_id, bool animation)
        : viewer(viewContext), id(id), dest_id(destination_id), parent_id(parent_id), animation(animation) {}
    std::string ToString() const override;

    IViewBaseCommands* viewer;
    int id, dest_id, parent_id;
    bool animation;

protected:
    void Do() override { viewer->MoveCard(id, dest_id, animation, false); }
    // Moves the card back, starts the board's stock and waste fix-up and lets the card take presses again.
    void Undo() override;
};

class TurnCardCommand : public UndoableCommand {
public:
    TurnCardCommand(IViewBaseCommands* viewContext, int id) : viewer(viewContext), id(id) {}
    std::string ToString() const override;

    IViewBaseCommands* viewer;
    int id;

protected:
    void Do() override { viewer->TurnCard(id); }
    void Undo() override { viewer->TurnCard(id); }
};

class ShiftDeckCommand : public UndoableCommand {
public:
    ShiftDeckCommand(IViewBaseCommands* viewContext, bool forward) : viewer(viewContext), forward(forward) {}
    std::string ToString() const override;

    IViewBaseCommands* viewer;
    bool forward;

protected:
    void Do() override { viewer->ShiftDeck(forward); }
    void Undo() override { viewer->ShiftDeck(!forward); }
};

class TurnDeckCommand : public UndoableCommand {
public:
    TurnDeckCommand(IViewBaseCommands* viewContext, bool forward) : viewer(viewContext), forward(forward) {}
    std::string ToString() const override;

    IViewBaseCommands* viewer;
    bool forward;

protected:
    void Do() override { viewer->TurnDeck(forward); }
    void Undo() override { viewer->TurnDeck(!forward); }
};

inline constexpr const char* kHintCantBeUnexecuted = "Hint can't be unexecuted!";
inline constexpr const char* kShakeCantBeUnexecuted = "Shake can't be unexecuted!";

// Shows a move as a hint. One-way: it has no undo.
class MoveHintCommand : public ICommand {
public:
    MoveHintCommand(IViewBaseCommands* viewContext, int id, int destination_id)
        : viewer(viewContext), id(id), dest_id(destination_id) {}
    void execute() override { viewer->MoveCard(id, dest_id, false, true); }
    void unexecute() override;
    std::string ToString() const override;

    IViewBaseCommands* viewer;
    int id, dest_id;
};

// Shakes a card (a refused move). One-way: it has no undo.
class ShakeCardCommand : public ICommand {
public:
    ShakeCardCommand(IViewBaseCommands* viewContext, int id) : viewer(viewContext), id(id) {}
    void execute() override { viewer->ShakeCard(id); }
    void unexecute() override;
    std::string ToString() const override;

    IViewBaseCommands* viewer;
    int id;
};

// The row-clear step of a removal: executing it only records that it ran (the board has already moved
// its row index on); undoing it steps the board's row index back up.
class ClearRowCommand : public UndoableCommand {
public:
    ClearRowCommand() = default;
    std::string ToString() const override { return "ClearRowCommand"; }

    bool stockRuns = false; // never set

protected:
    void Do() override {}
    void Undo() override;
};

} // namespace ManagerUtils
