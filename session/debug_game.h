#pragma once

#include "engine/debug_card_info.h"
#include "engine/solver/table_check.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/scoped_instance.h"

namespace session {

namespace debug_messages {
inline constexpr const char* kCountError = "Error count cards View cards: ";
inline constexpr const char* kCountErrorLogic = " Logic: ";
inline constexpr const char* kNotEqual = "Cards not equal: \nView:   ";
inline constexpr const char* kNotEqualLogic = "\nLogic: ";
inline constexpr const char* kMatchedCount = "DEBUG: Mached Cards Test Error: matched count ";
inline constexpr const char* kTableDiffers = "Cross-check: no legal action leads to the board's table: ";
inline constexpr const char* kUnreadable =
    "it can't be read (more than 24 cards in the stock and the waste, or a card without a rank)";
} // namespace debug_messages

// The cross-check: each time the board settles after an action, its table is read into the rules model
// of the solver (which lays the pyramid out as the board does) and must follow from the game so far by a
// legal action or an undo; anything else is reported (kTableDiffers and the cards that moved wrongly).
class DebugGame : public platform::Behaviour {
public:
    static inline DebugGame* instance = nullptr;
    static constexpr double kStartDelay = 2.0; // seconds after a deal before checking starts

    DebugGame();
    ~DebugGame() override;
    DebugGame(const DebugGame&) = delete;
    DebugGame& operator=(const DebugGame&) = delete;

    SolitaireEngine::IDebugGame* game1 = nullptr; // the board
    SolitaireEngine::IDebugGame* game2 = nullptr; // the model
    float t = 0.0f;
    bool init = false;

    void StartTesting(SolitaireEngine::IDebugGame* view, SolitaireEngine::IDebugGame* logic);
    void StopTesting() { init = false; }
    void Update(float dt) override;
    // One look at the board's table; logs a difference from the rules.
    void Check();

private:
    platform::Routine StartAfterDelay();
    platform::RoutineId startRoutine = 0;
    SolitaireEngine::Pyramid::TableCheck table;
    bool unreadable = false; // the last look found no table (said once)
    platform::ScopedInstance<DebugGame> instanceView_{instance, this};
};

} // namespace session
