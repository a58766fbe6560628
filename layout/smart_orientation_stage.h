#pragma once

#include "board/solitaire_stage_view_helper_class.h"
#include "layout/canvas_smart_orientation.h"
#include "platform/json.h"
#include "platform/routine.h"

#include <functional>
#include <vector>

namespace layout {

// One object's places for both orientations and both hands.
struct SmartTransformHand {
    platform::NodeRef target;
    platform::Vec2 portraitLeft, portraitRight, landscapeLeft, landscapeRight;

    platform::Vec2 Anchor(bool isVertical, bool leftHand) const {
        if (isVertical) return leftHand ? portraitLeft : portraitRight;
        return leftHand ? landscapeLeft : landscapeRight;
    }
};

// One object's places for both orientations.
struct SmartTransform {
    platform::NodeRef target;
    platform::Vec2 portrait, landscape;
};

namespace stage_log {
inline constexpr const char* kHideBanner = "---------------------------------------HideBanner Landscape";
inline constexpr const char* kShowBanner = "---------------------------------------ShowBanner Portrait";
} // namespace stage_log

// The stage's orientation layout, on the board's object: a second after each turn it moves the piles and
// the pyramid's slots to the anchors of the new orientation and the player's hand and resizes the cards, and
// a second after the turn it shows the banner in portrait or hides it in landscape (a newer turn cancels a
// banner decision still waiting). The anchors come from the board's layout record.
class SmartOrientationStage : public CanvasSmartOrientation, public board::IStageOrientationLayout {
public:
    static constexpr double kMoveDelay = 1.0;   // seconds after a turn
    static constexpr double kBannerDelay = 1.0; // seconds after a turn

    platform::RoutineId bannerRoutine = 0;
    std::vector<SmartTransformHand> stackTransforms;   // stock, waste, draw button, removed pile
    std::vector<SmartTransformHand> tableuTransforms;  // the 28 slots
    std::vector<SmartTransform> tableuSmartTransforms; // kept with the scene; turns do not apply them

    // The advertising banner, as the layers above see it; unset parts do nothing.
    std::function<bool()> bannerReady;
    std::function<bool()> isIpadBanner;
    std::function<void()> showBanner;
    std::function<void()> hideBanner;
    // The HUD's bottom panel switch.
    std::function<void()> toggleBottomPanel;

    void Awake() override;
    void Start() override;
    // Lays the board out again when the player switches hands.
    void Update(float dt) override;
    void OnDestroy() override;

    // After the view settings changed: the objects for the orientation and the bars for the (new) table.
    void Refresh() override {
        CanvasSmartOrientation::Refresh();
        PaintLetterbox();
    }
    void OnDeviceOrientationChanged(bool isVertical) override;
    // Forwards to the HUD.
    void ToggleBottomPanel();

    // Screen rectangles (window pixels, [x, y, w, h], y down) of the stock, the waste, the draw button and
    // the pyramid's apex slot.
    platform::Json LayoutState() const;

private:
    void BuildTransforms();
    // The bars round a letterboxed screen take the table's colour.
    void PaintLetterbox() const;
    platform::Routine MoveToAnchors(bool isVertical);
    platform::Routine BannerDecision(bool isVertical);
    board::SolitaireStageViewHelperClass* board_ = nullptr;
    bool leftHand_ = true; // the hand the board was last laid out for
};

} // namespace layout
