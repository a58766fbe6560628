/*
 * Declares the object through which the game's commands reach the board, published by a static
 * pointer. It implements the command interface and keeps plain pointers to its two targets, which
 * it does not delete.
 */
#pragma once

#include "platform/scene.h"
#include "platform/scoped_instance.h"
#include "session/i_view_base_commands.h"

namespace board {

// Declarations are enough here, since this header uses the two classes just through pointers and
// references; the source file includes the full types.
class SolitaireStageViewHelperClass;
class CardItemsDeck;

// The board's command target: forwards what the commands ask to the board and the deck container.
class StageView : public platform::Behaviour, public ManagerUtils::IViewBaseCommands {
public:
    static inline StageView* instance = nullptr;

    StageView();
    ~StageView() override;
    StageView(const StageView&) = delete;
    StageView& operator=(const StageView&) = delete;

    SolitaireStageViewHelperClass* board = nullptr;
    CardItemsDeck* deck = nullptr;

    void Start() override;

    void Init(int null_card, int deck_stack_holder, const std::array<int, 4>& foundation_stack_holder,
              const std::array<int, 28>& tableau_stack_holder,
              const std::vector<SolitaireEngine::Model::Card>& startingCards,
              const ManagerUtils::DealContract& dealContract) override;
    void Restart(const std::vector<int>& ids, std::function<void()> callback) override;
    void MoveCard(int id, int destination_id, bool animation, bool move_back_to_parent) override;
    void TurnCard(int id) override;
    void ShakeCard(int id) override;
    void BlinkCard(int id) override;
    void UnblinkAll() override;
    int ShiftDeck(bool forward) override;
    void TurnDeck(bool forward) override;

private:
    SolitaireStageViewHelperClass& Board();
    // Built from the address of this very object, which a copy would not share, hence the deleted
    // copy operations. As the last member it is constructed after board and deck and destroyed
    // before them.
    platform::ScopedInstance<StageView> instanceView_{instance, this};
};

} // namespace board
