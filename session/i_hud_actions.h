#pragma once

namespace session {

// What the HUD's buttons (and the developer keys) ask of the stage manager.
class IHUDActions {
public:
    virtual ~IHUDActions() = default;
    virtual void OnBackToMenuPressed() = 0;
    virtual void OnOptionsPressed() = 0;
    virtual void OnSolutionPressed() = 0;
    virtual void OnNewGamePressed(bool random) = 0;
    virtual void OnRestartPressed() = 0;
    virtual void OnDailyChallengePressed() = 0;
    virtual void OnStatisticPressed() = 0;
    virtual void OnHintsPressed() = 0;
    virtual void OnUndoPressed() = 0;
    virtual void OnNoUsefulHintsPressed() = 0;
    virtual void OnExitSolution() = 0;
};

} // namespace session
