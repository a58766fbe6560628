#pragma once

#include "platform/math.h"

#include <vector>

namespace board {

// One figure of the win celebration: closed tracks in the unit square, each with its cards and lap time.
struct DancerData {
    std::vector<std::vector<platform::Vec2>> track;
    std::vector<int> cardCount;
    std::vector<float> circleTime; // seconds per lap

    // Computed by Init.
    std::vector<std::vector<float>> trackDeltaNode; // edge lengths; the last edge closes the polygon
    std::vector<float> trackLength;
    std::vector<float> currentTime; // seconds into the current lap
    std::vector<bool> isLoop;       // the first lap is complete

    void Add(std::vector<platform::Vec2> points, int cards, float lapSeconds);
    // Measures the tracks; true when every track has a length, cards and a lap time.
    bool Init();
    bool Valid() const;
    int TotalCards() const;

    // The point at fraction f (0 to 1) along track t, in the unit square.
    platform::Vec2 PointAt(size_t t, float f) const;
    // The card places of track t at fraction f: f, f + 1/n, f + 2/n ... (wrapped), in reverse order.
    std::vector<platform::Vec2> Pivots(size_t t, float f) const;
};

} // namespace board
