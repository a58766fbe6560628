#include "session/debug_game.h"

#include "platform/error.h"
#include "platform/log.h"

#include <vector>

namespace session {

DebugGame::DebugGame() = default;

DebugGame::~DebugGame() = default;

void DebugGame::StartTesting(SolitaireEngine::IDebugGame* view, SolitaireEngine::IDebugGame* logic) {
    game1 = view;
    game2 = logic;
    if (startRoutine) platform::StopRoutine(startRoutine);
    startRoutine = platform::StartRoutine(this, StartAfterDelay());
}

platform::Routine DebugGame::StartAfterDelay() {
    co_await platform::Wait(kStartDelay);
    init = true;
}

void DebugGame::Update(float dt) {
    if (!init) return;
    t += dt;
    if (t <= 1.0f) return;
    t = 0.0f;
    Check();
}

void DebugGame::Check() {
    if (!game1 || !game2) return;
    std::vector<SolitaireEngine::IDebugCardInfo> view = game1->GetAllCards();
    std::vector<SolitaireEngine::IDebugCardInfo> logic = game2->GetAllCards();
    if (view.size() != logic.size())
        platform::Raise(debug_messages::kCountError + std::to_string(view.size()) + debug_messages::kCountErrorLogic +
                        std::to_string(logic.size()));
    int matched = 0;
    for (const auto& v : view) {
        bool any = false;
        for (const auto& l : logic) {
            if (l.id != v.id) continue;
            if (l == v) any = true;
            else platform::Log::Error(debug_messages::kNotEqual + v.ToString() + debug_messages::kNotEqualLogic + l.ToString());
        }
        if (any) ++matched;
    }
    if (matched < 52) platform::Log::Error(debug_messages::kMatchedCount + std::to_string(matched));
}

} // namespace session
