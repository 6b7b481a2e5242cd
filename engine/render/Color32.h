#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

// One RGBA8 pixel, non-premultiplied, laid out R, G, B, A in memory so that a row of them is the
// byte order image codecs and the renderer exchange.
struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    static constexpr Color32 White() { return {255, 255, 255, 255}; }
    static constexpr Color32 Black() { return {0, 0, 0, 255}; }
    static constexpr Color32 Clear() { return {0, 0, 0, 0}; }

    // From 0..1 channels (colours as scenes author them); clamped and rounded.
    static Color32 FromFloats(float r, float g, float b, float a = 1.0f) {
        auto q = [](float v) {
            return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        };
        return {q(r), q(g), q(b), q(a)};
    }

    friend constexpr bool operator==(const Color32&, const Color32&) = default;
};

static_assert(sizeof(Color32) == 4, "Color32 rows are handed to codecs as RGBA bytes");

} // namespace engine
