/*
 * Keeps the HUD and the main menu in step with the screen's orientation. The HUD part also
 * publishes the bottom panel's state for scripts from Start until OnDestroy, and hides the layouts
 * again after an orientation update while the game is won.
 */
#include "ui/smart_orientation_hud.h"

#include "platform/script.h"
#include "ui/hud_controller.h"

namespace ui {
namespace {
constexpr const char* kStateMember = "bottomPanel";
} // namespace

void SmartOrientationHUD::Start() {
    platform::ScriptState::Add(kStateMember, [this] { return BottomPanelState(); });
    CanvasSmartOrientation::Start();
}

void SmartOrientationHUD::OnDestroy() {
    // The registered lambda holds a bare `this`, so it must be gone before this object is.
    platform::ScriptState::Remove(kStateMember);
    CanvasSmartOrientation::OnDestroy();
}

platform::Json SmartOrientationHUD::BottomPanelState() const {
    platform::Json state = platform::Json::object();
    if (!hud) return state;
    state["shown"] = hud->isBottomPanelShown;
    HideBottomPanelAnim* panel = HandlerIsVertical() ? hud->bottomPanel : hud->bottomPanelLandscape;
    std::string place = "moving";
    if (panel && panel->targetPanel && !panel->anim) {
        float y = panel->targetPanel->rect.anchoredPosition.y;
        // Exact comparison is meant for a panel at rest: with no animation running, a height equal
        // to neither anchor still reads as "moving", as does a missing panel.
        if (y == panel->openedAnchor.y) place = "open";
        else if (y == panel->closedAnchor.y) place = "closed";
    }
    state["place"] = place;
    return state;
}

void SmartOrientationHUD::UpdateObjects(bool isVertical) {
    CanvasSmartOrientation::UpdateObjects(isVertical);
    // The won game keeps both layouts hidden until the next game shows them again.
    if (hud && hud->WinGame) hud->VisibleLayout(false);
}

void SmartOrientationHUD::OnDeviceOrientationChanged(bool) {
    if (hud && hud->WinGame) hud->VisibleLayout(false);
}

void SmartOrientationMainMenu::OnVerticalChanged(bool isVertical) {
    if (platform::NodePtr portrait = portraitLayout.lock()) portrait->SetActive(isVertical);
    if (platform::NodePtr landscape = landscapeLayout.lock()) landscape->SetActive(!isVertical);
}

} // namespace ui
