/*
 * Records the calls that session commands make as short lines of text in one Journal, which the
 * fakes share by reference, so a test can compare the order of model, view and board calls with an
 * expected list. The prefix tells the target: "M." for the manager, "V." for the viewer, "B." for
 * the board hooks. The manager can also pass calls on to a real facade, while the board hooks are
 * found through their registered instance. The Journal must be created before the fakes and
 * outlive them.
 */
#pragma once

#include "engine/solitaire.h"
#include "platform/scoped_instance.h"
#include "session/i_manager_base_commands.h"
#include "session/i_view_base_commands.h"

#include <string>
#include <vector>

// Command targets that write every call into one journal, so tests can check what ran and in which order.
namespace cardelia_test {

using Journal = std::vector<std::string>;

// Spells the flag as a word, since std::to_string on a bool would put 1 or 0 in the journal.
inline std::string B(bool value) { return value ? "true" : "false"; }

// The model-side target as the stage manager implements it: forwards to a facade when one is given.
class JournalManager : public ManagerUtils::IManagerBaseCommands {
public:
    // Without a facade the calls are only recorded. A facade that is given is not owned and must
    // outlive this object.
    explicit JournalManager(Journal& journal, SolitaireEngine::Solitaire* solitaire = nullptr)
        : journal(journal), solitaire(solitaire) {}
    void Move(int idFrom, int idTo) override {
        journal.push_back("M.Move(" + std::to_string(idFrom) + "," + std::to_string(idTo) + ")");
        if (solitaire) solitaire->Move(idFrom, idTo);
    }
    void TurnCard(int id) override {
        journal.push_back("M.TurnCard(" + std::to_string(id) + ")");
        if (solitaire) solitaire->TurnCard(id);
    }
    void ShiftDeck() override {
        journal.push_back("M.ShiftDeck");
        if (solitaire) solitaire->ShiftDeck();
    }
    void UndoShiftDeck() override {
        journal.push_back("M.UndoShiftDeck");
        if (solitaire) solitaire->UndoShiftDeck();
    }
    void ReverseDeck(bool isOpenCard) override {
        journal.push_back("M.ReverseDeck(" + B(isOpenCard) + ")");
        if (solitaire) solitaire->ReverseDeck(isOpenCard);
    }
    // Not passed to the facade: the points add up here, so 50 and then 25 leave score at 75.
    void Score(int value) override {
        journal.push_back("M.Score(" + std::to_string(value) + ")");
        score += value;
    }
    void SetThronCardMove(int id, bool isMoved) override {
        journal.push_back("M.SetThronCardMove(" + std::to_string(id) + "," + B(isMoved) + ")");
        if (solitaire) solitaire->SetThronCardMove(id, isMoved);
    }
    void SetCommunityCardMove(int id, bool isMoved) override {
        journal.push_back("M.SetCommunityCardMove(" + std::to_string(id) + "," + B(isMoved) + ")");
        if (solitaire) solitaire->SetCommunityCardMove(id, isMoved);
    }

    Journal& journal;
    SolitaireEngine::Solitaire* solitaire;
    int score = 0;
};

class JournalViewer : public ManagerUtils::IViewBaseCommands {
public:
    explicit JournalViewer(Journal& journal) : journal(journal) {}
    // Only the number of cards is recorded; the other arguments are ignored, so a test can't check
    // them through the journal.
    void Init(int, int, const std::array<int, 4>&, const std::array<int, 28>&,
              const std::vector<SolitaireEngine::Model::Card>& cards, const ManagerUtils::DealContract&) override {
        journal.push_back("V.Init(" + std::to_string(cards.size()) + ")");
    }
    // Runs the callback before returning, so the restart counts as finished at once; an empty
    // callback is skipped.
    void Restart(const std::vector<int>& ids, std::function<void()> callback) override {
        journal.push_back("V.Restart(" + std::to_string(ids.size()) + ")");
        if (callback) callback();
    }
    void MoveCard(int id, int destination_id, bool animation, bool move_back_to_parent) override {
        journal.push_back("V.MoveCard(" + std::to_string(id) + "," + std::to_string(destination_id) + "," +
                          B(animation) + "," + B(move_back_to_parent) + ")");
    }
    void TurnCard(int id) override { journal.push_back("V.TurnCard(" + std::to_string(id) + ")"); }
    void ShakeCard(int id) override { journal.push_back("V.ShakeCard(" + std::to_string(id) + ")"); }
    void BlinkCard(int id) override { journal.push_back("V.BlinkCard(" + std::to_string(id) + ")"); }
    void UnblinkAll() override { journal.push_back("V.UnblinkAll"); }
    // The answer is -1 in both directions; only the journal line tells them apart.
    int ShiftDeck(bool forward) override {
        journal.push_back("V.ShiftDeck(" + B(forward) + ")");
        return -1;
    }
    void TurnDeck(bool forward) override { journal.push_back("V.TurnDeck(" + B(forward) + ")"); }

    Journal& journal;
};

// The board's command hooks; registers itself while it lives.
class JournalBoardHooks : public ManagerUtils::IBoardCommands {
public:
    explicit JournalBoardHooks(Journal& journal) : journal(journal) {}
    void UndoCard() override { journal.push_back("B.UndoCard"); }
    // Keeps a running sum: from 2, a delta of -1 gives 1 and a delta of 1 brings back 2.
    void SetStockRunsValueMove(int delta) override {
        journal.push_back("B.SetStockRunsValueMove(" + std::to_string(delta) + ")");
        valueMove += delta;
    }
    void UpIndexClearRow() override { journal.push_back("B.UpIndexClearRow"); }

    Journal& journal;
    int valueMove = 0;
    // Declared last, so the registration starts once journal and valueMove are ready and ends
    // before they are destroyed.
    platform::ScopedInstance<ManagerUtils::IBoardCommands> hooksView{instance, this};
};

} // namespace cardelia_test
