/*
 * Adjusts rectangles and canvas resolutions to the screen's shape, safe area and orientation. Some
 * helpers poll the handler through Vertical() in Update; SpaceHasBanner and SpaceIPX are told of
 * changes through OrientationFollower. ScreenSafeHelper and SpaceIPX, which shift a rectangle
 * relative to its place, keep the unshifted origin and the last position they wrote, so repeated
 * turns do not add up.
 */
#include "layout/layout_helpers.h"

#include "layout/device_orientation_handler.h"
#include "platform/log.h"
#include "platform/world.h"

#include <algorithm>
#include <string>

namespace layout {
namespace {

using platform::Screen;
using platform::Vec2;

// Creates the handler when there is none, unlike OrientationFollower::HandlerIsVertical, which
// then answers true.
bool Vertical() { return DeviceOrientationHandler::instance()->isVertical; }

float LongSide() { return static_cast<float>(std::max(Screen::width, Screen::height)); }
// At least 1, so it can serve as a divisor even when the screen size is zero.
float ShortSide() { return static_cast<float>(std::max(1, std::min(Screen::width, Screen::height))); }

} // namespace

// --- ScreenSafeHelper ---

platform::Node& ScreenSafeHelper::Target() { return rect ? *rect : node(); }

void ScreenSafeHelper::Start() {
    if (waitTime <= 0.0f) Place();
}

Vec2 ScreenSafeHelper::Placed(bool isVertical) {
    float d = ratio - addDistanceAndroid > 0.0f ? ratio - addDistanceAndroid : 1.0f;
    Vec2 p = originPosition;
    if (tallScreen && isVertical) {
        if (Screen::safeArea.height >= static_cast<float>(Screen::height)) valueAndroid = 0.0f;
        // A screen 2400 high with a safe area of 2300 and d = 2 adds -50 to y. The landscape
        // branch subtracts the other way round, so the same numbers as widths add +50 to x.
        p.y += valueAndroid + (Screen::safeArea.height - static_cast<float>(Screen::height)) / d;
    } else if (wideScreen && !isVertical) {
        p.x += valueAndroid + (static_cast<float>(Screen::width) - Screen::safeArea.width) / d;
    }
    return p;
}

void ScreenSafeHelper::Place() {
    platform::Node& target = Target();
    // Remember where the rectangle is, unless it is still where this helper put it: a rectangle moved again
    // from its own moved place would creep by the safe-area margin on every turn.
    if (!update || target.rect.anchoredPosition != lastPlaced_) originPosition = target.rect.anchoredPosition;
    vertical = Vertical();
    target.rect.anchoredPosition = lastPlaced_ = Placed(vertical);
    update = true;
}

void ScreenSafeHelper::Update(float dt) {
    if (!update) {
        waited_ += dt;
        if (waited_ >= waitTime) Place();
        return;
    }
    if (useUpdate && Vertical() != vertical) Place();
}

// --- SpaceHasBanner ---

void SpaceHasBanner::OnEnable() { Apply(); }

void SpaceHasBanner::OnVerticalChanged(bool vertical) {
    isVertical = vertical;
    Apply();
}

void SpaceHasBanner::Apply() {
    platform::Node& target = rect ? *rect : node();
    float value = distance - addDistanceAndroid;
    platform::Log::Info(std::string(helper_log::kRatioScreen) +
                        std::to_string(static_cast<float>(Screen::height) / std::max(1, Screen::width)));
    platform::Log::Info(std::string(helper_log::kValueScreen) + std::to_string(value));
    // Assigned, not added, so repeated calls give the same y; the defaults give 1 - 30 = -29.
    target.rect.anchoredPosition.y = value;
}

// --- SpaceIPX ---

void SpaceIPX::Start() {
    // The base Start reports the current orientation at once; while isUpdate is false it is only
    // stored, and Update applies the latest one after the wait.
    OrientationFollower::Start();
    waited_ = 0.0f;
}

void SpaceIPX::Update(float dt) {
    if (isUpdate || !deviceIsIphoneX) return;
    waited_ += dt;
    if (waited_ < 0.5f) return;
    isUpdate = true;
    Apply(pendingVertical_);
}

void SpaceIPX::OnVerticalChanged(bool vertical) {
    pendingVertical_ = vertical;
    if (isUpdate) Apply(vertical);
}

void SpaceIPX::Apply(bool vertical) {
    platform::Node& target = rect ? *rect : node();
    // As for the safe-area helper: start again from where the rectangle was, not from this helper's own move.
    if (!isGetOriginPosition || target.rect.anchoredPosition != lastPlaced_) {
        originPosition = target.rect.anchoredPosition;
        isGetOriginPosition = true;
    }
    // Starting from the origin also undoes the other orientation's shift: with only wideScreen and
    // distance 10, x goes from 0 to 10 in landscape and back to 0 in portrait.
    Vec2 p = originPosition;
    if (!vertical && wideScreen) p.x += distance;
    if (vertical && tallScreen) p.y += distance;
    target.rect.anchoredPosition = lastPlaced_ = p;
}

// --- ResolutionTablet ---

platform::Canvas* ResolutionTablet::Scaler() { return canvasScaler ? canvasScaler : node().RootCanvas(); }

void ResolutionTablet::Start() {
    platform::Canvas* scaler = Scaler();
    if (!scaler) return;
    // Saved before any change, since Update puts it back in vertical layouts.
    orginResolution = scaler->referenceResolution;
    float longSide = LongSide(), shortSide = ShortSide();
    ratioResolution = longSide / shortSide;
    platform::Log::Info(std::string(helper_log::kMax) + std::to_string(longSide));
    platform::Log::Info(std::string(helper_log::kMin) + std::to_string(shortSide));
    platform::Log::Info(std::string(helper_log::kRatioResolution) + std::to_string(ratioResolution));
    if (longSide >= 1500.0f && !onlyLandscape) {
        scaler->referenceResolution = resolution;
        // 2048 x 1536 has ratio 1.33 and takes resolutionTablet; 2400 x 1080 has 2.22 and keeps
        // resolution. A long side under 1500 leaves the canvas as it was.
        if (ratioResolution <= 1.5f) scaler->referenceResolution = resolutionTablet;
    }
}

void ResolutionTablet::Update(float) {
    if (!onlyLandscape) return;
    platform::Canvas* scaler = Scaler();
    if (!scaler) return;
    if (Vertical()) scaler->referenceResolution = orginResolution;
    else scaler->referenceResolution = ratioResolution <= 1.5f ? resolutionTablet : resolution;
}

// --- LayoutResolution ---

void LayoutResolution::Update(float) {
    platform::Node& element = layoutElement ? *layoutElement : node();
    float minimum = Vertical() ? kVerticalWidth : kLandscapeWidth;
    // Remembered before the first widening; otherwise a landscape width of 1700 would stick in
    // portrait. A natural 1000 becomes 1200 or 1700, while a natural 1500 stays 1500 in portrait.
    if (!natural_) natural_ = element.rect.sizeDelta.x;
    element.rect.sizeDelta.x = std::max(*natural_, minimum);
}

// --- OrientationLayoutScaler ---

void OrientationLayoutScaler::Start() {
    width = static_cast<float>(Screen::width);
    height = static_cast<float>(Screen::height);
    // For 1080 x 1920 this is 0.5625, so a port 1080 wide is placed at y = 960 and a land 1080
    // high becomes 1920 wide.
    float a = ShortSide() / std::max(1.0f, LongSide());
    if (port) port->rect.anchoredPosition = {0.0f, port->Size().x / a * 0.5f};
    if (land) land->rect.sizeDelta.x = land->Size().y / a;
}

} // namespace layout
