#pragma once

#include "engine/debug_card_info.h"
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
} // namespace debug_messages

// The view/model cross-check: once a second it compares the board's cards with the model's and reports
// every difference. The model only mirrors the moves, so differences are expected; reporting them is the job.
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
    // One comparison; raises the count error when the two lists differ in length.
    void Check();

private:
    platform::Routine StartAfterDelay();
    platform::RoutineId startRoutine = 0;
    platform::ScopedInstance<DebugGame> instanceView_{instance, this};
};

} // namespace session
