/*
 * Turns the banner's pixel height into an inset in scene units on each update and writes it to the
 * node's rect only when the inset or the edge has changed.
 */
#include "ui/banner_space.h"

#include "ui/ads_facade.h"

namespace ui {

void BannerSpace::Update(float) {
    platform::Canvas* canvas = node().RootCanvas();
    float scale = canvas && canvas->ScaleFactor() > 0 ? canvas->ScaleFactor() : 1.0f;
    bool shown = AdvertisementManager::IsBannerShown();
    bool top = AdvertisementManager::BannerEdge() == BannerPosition::top;
    float inset = shown ? AdvertisementManager::GetBannerHeightInPixels() / scale : 0.0f;
    if (inset == inset_ && top == top_) return;
    inset_ = inset;
    top_ = top;
    platform::RectTransform& rect = node().rect;
    rect.sizeDelta.y = -inset;
    // At scale 2 the inset is 80 / 2 = 40: the rect loses 40 in height and shifts by 20.
    rect.anchoredPosition.y = top ? -inset * 0.5f : inset * 0.5f;
}

} // namespace ui
