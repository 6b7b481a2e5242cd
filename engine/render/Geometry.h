#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

struct PointF {
    float x = 0.0f;
    float y = 0.0f;
    friend constexpr bool operator==(const PointF&, const PointF&) = default;
};

// Pixel-grid rectangle (clip rectangles, read-back areas).
struct RectI {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool Empty() const { return w <= 0 || h <= 0; }
    RectI Intersect(const RectI& o) const {
        int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        int x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
        return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    friend constexpr bool operator==(const RectI&, const RectI&) = default;
};

// Rectangle in logical pixels, top-left origin, y down.
struct RectF {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    // Edges rounded to the nearest pixel, so adjacent rectangles share edges without gaps.
    RectI Round() const {
        int x0 = static_cast<int>(std::lround(x)), y0 = static_cast<int>(std::lround(y));
        int x1 = static_cast<int>(std::lround(x + w)), y1 = static_cast<int>(std::lround(y + h));
        return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    friend constexpr bool operator==(const RectF&, const RectF&) = default;
};

} // namespace engine
