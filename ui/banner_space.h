#pragma once

#include "platform/scene.h"

namespace ui {

// Keeps a stretched layout clear of the ad banner: while a banner strip is on screen, the layout's edge on the
// banner's side moves in by the strip's height, so no control sits under it; when the banner goes, the
// layout fills the screen again.
class BannerSpace : public platform::Behaviour {
public:
    void Update(float dt) override;
    // The inset in scene units the layout keeps now (0 without a banner).
    float Inset() const { return inset_; }

private:
    float inset_ = 0.0f;
    bool top_ = false;
};

} // namespace ui
