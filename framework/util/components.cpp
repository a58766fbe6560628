/*
 * Small components that act when their object wakes or starts. Two of them pass a single request
 * to the platform. The third fits a panel to the safe area: Refresh compares the current area in
 * pixels with the last one, and ApplySafeArea turns a changed one into anchors. Nothing here
 * watches for changes, so a later one needs another call to Refresh.
 */
#include "framework/util/components.h"

#include "platform/log.h"
#include "platform/screen_saver.h"
#include "platform/world.h"

#include <charconv>

namespace framework {
namespace {

std::string Number(float value) {
    char buffer[32];
    // to_chars adds no terminating zero, so the string is built up to the end it reports.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : "0";
}

} // namespace

void DontDestroyOnLoad::Start() { platform::World::Get().DontDestroyOnLoad(node()); }

void PreventDeviceFromSleep::Awake() { platform::SetScreenSleepTimeout(platform::ScreenSleep::NeverSleep); }

void SafeArea::Awake() {
    if (!Panel) Panel = &node().rect;
    Refresh();
}

void SafeArea::Refresh() {
    platform::Rect area = GetSafeArea();
    if (area != LastSafeArea) ApplySafeArea(area);
}

platform::Rect SafeArea::GetSafeArea() const {
    platform::Rect area = platform::Screen::safeArea;
    if (Sim == SimDevice::iPhoneX) {
        // The simulated fractions are scaled to pixels to match the device's own area; a square
        // screen takes the landscape set.
        const platform::Rect& n = platform::Screen::height > platform::Screen::width ? NSA_iPhoneX.portrait
                                                                                     : NSA_iPhoneX.landscape;
        auto w = static_cast<float>(platform::Screen::width);
        auto h = static_cast<float>(platform::Screen::height);
        area = {n.x * w, n.y * h, n.width * w, n.height * h};
    }
    return area;
}

void SafeArea::ApplySafeArea(platform::Rect r) {
    LastSafeArea = r;
    auto w = static_cast<float>(platform::Screen::width);
    auto h = static_cast<float>(platform::Screen::height);
    if (!Panel || w <= 0 || h <= 0) return;
    // Turns pixels back into fractions: on a screen 2000 high, y = 100 and height 1800 give 0.05
    // and 0.95. A bottom panel starts at 0 instead, reaching the screen edge.
    Panel->anchorMin = {r.x / w, isBottomPanel ? 0.0f : r.y / h};
    Panel->anchorMax = {(r.x + r.width) / w, (r.y + r.height) / h};
    Panel->anchoredPosition = {};
    Panel->sizeDelta = {};
    platform::Log::Info("New safe area applied to " + node().name + ": x=" + Number(r.x) + ", y=" + Number(r.y) +
                        ", w=" + Number(r.width) + ", h=" + Number(r.height) + " on full extents w=" +
                        std::to_string(platform::Screen::width) + ", h=" + std::to_string(platform::Screen::height));
}

} // namespace framework
