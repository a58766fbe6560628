#pragma once

#include "platform/scene.h"
#include "platform/scoped_instance.h"
#include "session/i_stage_hud.h"
#include "session/stage_context.h"

#include <functional>
#include <string>

namespace board {

// A small HUD for a game scene built without the real one (the board's tests and benchmarks, which do not
// build the ui layer): score, moves and time, the game-mode label,
// the deal's input blocker, the win notice and result, and the developer keys
// (U undo, H hint, N new winning deal, R random shuffle, Space or D draw, Backspace restart).
class HudStandIn : public platform::Behaviour, public session::IStageHud {
public:
    HudStandIn();
    ~HudStandIn() override;
    HudStandIn(const HudStandIn&) = delete;
    HudStandIn& operator=(const HudStandIn&) = delete;

    platform::Node* layout = nullptr; // the status bar
    platform::Text* scoreText = nullptr;
    platform::Text* movesText = nullptr;
    platform::Text* timeText = nullptr;
    platform::Text* modeText = nullptr;
    platform::Node* blocker = nullptr;
    platform::Node* panel = nullptr; // win notice and result
    platform::Text* panelText = nullptr;
    platform::Node* panelButton = nullptr;
    platform::Text* panelButtonText = nullptr;
    // The scene's collaborators, handed over by the scene's builder (the class-wide views without one).
    session::StageContext* context = nullptr;

    void Update(float dt) override;

    void ResetStatusBars() override;
    void SetScore(int score) override;
    void SetMove(int moves) override;
    void SetTime(int seconds) override;
    void ShowStatusBars(bool moveTime, bool score) override;
    void RefreshGameModeLabel() override;
    void VisibleLayout(bool visible) override;
    void ShowInputBlocker() override;
    void HideInputBlockers() override;
    void ShowWin(std::function<void()> onClose) override;
    void ShowResult(const session::GameResult& result, std::function<void()> onNewGame) override;

    // The panel's button: closes the panel and runs its action.
    void PressPanelButton();
    bool PanelShown() const;

    // Builds the stand-in's nodes under the canvas.
    static HudStandIn& Build(platform::Node& canvas);

private:
    std::function<void()> panelAction_;
    platform::ScopedInstance<session::IStageHud> hudView_{session::IStageHud::instance, this};
};

} // namespace board
