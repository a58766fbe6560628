#include "ui/smart_orientation_hud.h"

#include "ui/hud_controller.h"

namespace ui {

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
