#pragma once

#include "layout/canvas_smart_orientation.h"
#include "platform/json.h"
#include "platform/scene.h"

namespace ui {

class HUDController;

// The HUD canvas's orientation layout: the portrait and the landscape control sets, and no controls at all
// while the win sequence hides the HUD.
class SmartOrientationHUD : public layout::CanvasSmartOrientation {
public:
    HUDController* hud = nullptr;

    void Start() override;
    void OnDestroy() override;
    void UpdateObjects(bool isVertical) override;
    void OnDeviceOrientationChanged(bool isVertical) override;
    // The bottom panel of the layout on screen: {"shown": the HUD's state, "place": "open", "closed" or
    // "moving"}.
    platform::Json BottomPanelState() const;
};

// The main menu's orientation layout: `portraitLayout` shown exactly when vertical, `landscapeLayout`
// exactly when not.
class SmartOrientationMainMenu : public layout::OrientationFollower {
public:
    platform::NodeRef portraitLayout;
    platform::NodeRef landscapeLayout;

protected:
    void OnVerticalChanged(bool isVertical) override;
};

} // namespace ui
