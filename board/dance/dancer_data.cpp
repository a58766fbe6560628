/*
 * Holds a figure as parallel lists, one entry per track, and turns a lap fraction into points on
 * the closed track. Add fills the inputs, Init must then measure the edges, and only after that
 * can PointAt and Pivots be used.
 */
#include "board/dance/dancer_data.h"

#include <cmath>
#include <numeric>

namespace board {

void DancerData::Add(std::vector<platform::Vec2> points, int cards, float lapSeconds) {
    track.push_back(std::move(points));
    cardCount.push_back(cards);
    circleTime.push_back(lapSeconds);
}

bool DancerData::Init() {
    trackDeltaNode.assign(track.size(), {});
    trackLength.assign(track.size(), 0.0f);
    currentTime.assign(track.size(), 0.0f);
    isLoop.assign(track.size(), false);
    for (size_t t = 0; t < track.size(); ++t) {
        const auto& points = track[t];
        for (size_t i = 0; i < points.size(); ++i) {
            platform::Vec2 a = points[i], b = points[(i + 1) % points.size()];
            float length = std::hypot(b.x - a.x, b.y - a.y);
            trackDeltaNode[t].push_back(length);
            trackLength[t] += length;
        }
    }
    return Valid();
}

bool DancerData::Valid() const {
    // Differing sizes mean that a track was added after the last Init.
    if (track.empty() || trackLength.size() != track.size()) return false;
    for (size_t t = 0; t < track.size(); ++t)
        if (trackLength[t] <= 0.0f || t >= cardCount.size() || cardCount[t] <= 0 || t >= circleTime.size() ||
            circleTime[t] <= 0.0f)
            return false;
    return true;
}

int DancerData::TotalCards() const { return std::accumulate(cardCount.begin(), cardCount.end(), 0); }

platform::Vec2 DancerData::PointAt(size_t t, float f) const {
    const auto& points = track[t];
    const auto& deltas = trackDeltaNode[t];
    float target = f * trackLength[t];
    float walked = 0.0f;
    for (size_t i = 0; i < points.size(); ++i) {
        float edge = deltas[i];
        // Skipping empty edges avoids a division by zero when two neighbouring points coincide. On
        // a unit square from (0, 0) through (1, 0) and (1, 1), f = 0.375 gives target 1.5, so k =
        // 0.5 on the second edge: (1, 0.5).
        if (walked + edge >= target && edge > 0.0f) {
            float k = (target - walked) / edge;
            platform::Vec2 a = points[i], b = points[(i + 1) % points.size()];
            return {a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k};
        }
        walked += edge;
    }
    return points.front();
}

std::vector<platform::Vec2> DancerData::Pivots(size_t t, float f) const {
    int n = cardCount[t];
    std::vector<platform::Vec2> pivots;
    for (int i = 0; i < n; ++i) {
        float g = f + static_cast<float>(i) / static_cast<float>(n);
        if (g > 1.0f) g -= 1.0f;
        pivots.push_back(PointAt(t, g));
    }
    // Reversed so that index 0 leads in the direction of travel. With n = 4 and f = 0.5 the loop
    // uses 0.5, 0.75, 1.0 and 0.25, returned as the points at 0.25, 1.0, 0.75 and 0.5.
    return {pivots.rbegin(), pivots.rend()};
}

} // namespace board
