#pragma once

#include "engine/contract_command.h"
#include "engine/data.h"
#include "engine/debug_card_info.h"
#include "engine/logic.h"

#include <functional>
#include <optional>
#include <vector>

namespace SolitaireEngine {

// What a solver hands back: the deal its play solves (it may have exchanged cards of the position it was
// given) and the recorded play.
struct SolvedDeal {
    Data::HolderArray deal;
    std::vector<Model::ContractCommand> solution;
};

// Plays a copy of a position forward and returns what it solved, or nothing when it got stuck. The solver
// registers one of these (SetSolveFunction); the engine itself carries none.
using SolveFunction = std::function<std::optional<SolvedDeal>(const Data& position, bool isOneCardSet)>;

inline constexpr const char* kNoSolver = "No solver is linked for solvable deals";

// Solves the game from where it stands on the table (the board's piles, the recycles left, the completion
// rule): the winning play from here as step records, or nothing when there is none or the table cannot be
// read. The solver registers one of these (SetPositionSolveFunction).
using PositionSolveFunction = std::function<std::optional<std::vector<Model::ContractCommand>>()>;

// The engine as the rest of the game sees it: one deal (`data`), the rules over it (`logic`) and the deal's
// recorded solution.
class Solitaire : public IDebugGame {
public:
    // The deal the stage manager hands over for every game, with its recorded solution.
    Solitaire(std::vector<Model::Card> deck, std::vector<Model::ContractCommand> solutionCommands);
    // A random deal with no recorded solution.
    Solitaire();
    // With `isSolvedDeck` false a random deal with no solution; with it true, random deals are tried until
    // the registered solver solves one, which is then dealt with its play as the solution (raises kNoSolver
    // when no solver is registered).
    Solitaire(bool isSolvedDeck, bool isOneCardSet);
    Solitaire(const Solitaire&) = delete; // `logic` points at `data`
    Solitaire& operator=(const Solitaire&) = delete;

    Data data;
    Logic logic{data};
    std::vector<Model::ContractCommand> solutionCommands;

    Model::ConstantContainer GetStackHolderId() const { return data.GetStackHolderId(); }
    std::vector<Model::Card> GetStartingCards() const { return data.GetStartingCards(); }
    std::vector<int> GetStartingCardsId() const { return data.GetStartingCardsId(); }
    Model::Conteiner GetDeck() const { return data.GetDeck(); }
    std::array<Model::Conteiner*, Data::THRON_SLOTS_COUNT> GetThron() { return data.GetThron(); }
    std::vector<Model::Conteiner> GetCommunity() const { return data.GetCommunity(); }

    int GetParentID(int id) const { return data.IdAnalizator(id).parentId; }
    int ShouldOpenDownCard(int id) const { return logic.ShouldOpenDownCard(id); }
    bool IsIdInThronOrThronBase(int id) const;
    bool IsIdInCommunityOrCommunityBase(int id) const;
    bool GetThronCardMove(int id) const { return data.IdAnalizator(id).card.isMovedToThron; }
    void SetThronCardMove(int id, bool isMoved) { data.SetThronCardMove(id, isMoved); }
    bool GetCommunityCardMove(int id) const { return data.IdAnalizator(id).card.isMovedToCommunity; }
    void SetCommunityCardMove(int id, bool isMoved) { data.SetCommunityCardMove(id, isMoved); }

    bool CanAttach(int idFrom, int idTo) { return logic.CanAttach(idFrom, idTo); }
    bool HasBetterPlace(int id) { return logic.HasBetterPlace(id); }
    int GetBetterPlace(int id) { return logic.GetBetterPlace(id); }
    std::vector<Model::ContractCommand> GetHints() { return logic.GetHints(); }
    void ReverseDeck(bool isOpenCard) { logic.ReverseDeck(isOpenCard); }
    bool Move(int idFrom, int idTo) { return logic.Move(idFrom, idTo); }
    void TurnCard(int id) { logic.TurnCard(id); }
    int ShiftDeck() { return logic.GetNextDeckCard(); }
    void UndoShiftDeck() { logic.UndoShiftDeck(); }

    bool IsComplete() const { return logic.IsComplete(); }
    bool IsCommunityHasAllOpenCard() const { return logic.IsCommunityHasAllOpenCard(); }
    bool IsDeckEmpty() const { return logic.IsDeckEmpty(); }
    bool IsDeckOpenedAllCards() const { return logic.IsDeckOpenedAllCards(); }
    int DeckRestCardsCount() const { return logic.DeckRestCardsCount(); }
    int DeckTotalCardsCount() const { return logic.DeckTotalCardsCount(); }
    bool HasHintInDeck(bool isOneCardSet) { return logic.HasHintInDeck(isOneCardSet); }
    int GetLastClosedCardInDeck() const { return logic.GetLastClosedCardInDeck(); }

    const std::vector<Model::ContractCommand>& GetSolution() const { return solutionCommands; }
    // A fresh solution of the current position from the registered solver; empty when it finds none or
    // when there is no solver (logged). With a position solver registered and a board on screen, the position
    // is the one on the table in the middle of a game; else it is this deal as dealt.
    std::vector<Model::ContractCommand> GetCurrentSolution(bool isOneCardSet) const;
    static void SetSolveFunction(SolveFunction solve);
    static void SetPositionSolveFunction(PositionSolveFunction solve);
    // Back to the deal as dealt.
    void Restart() { data.Restart(); }

    std::vector<IDebugCardInfo> GetAllCards() override;
};

} // namespace SolitaireEngine
