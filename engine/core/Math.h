/*
 * Provides small value types for vectors, colours, rectangles and rotations, with the arithmetic
 * defined inline. Vector2 and Vector3 convert into each other implicitly, and Quaternion builds on
 * Vector3 for its axes, Euler angles and rotated points. Angles cross the interface in degrees and
 * become radians only inside the trigonometry. Equality is exact, component by component, with no
 * tolerance.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    constexpr bool operator==(const Vector2&) const = default;
    float Magnitude() const { return std::sqrt(x * x + y * y); }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // t is not clamped: from 0 to 10, t = 1.5 gives 15. Callers that need to stay between the ends
    // can pass t through Clamp01.
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
    // Drops z silently, so a Vector3 can be passed wherever a Vector2 is expected.
    constexpr operator Vector2() const { return {x, y}; }
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    constexpr bool operator==(const Vector3&) const = default;
    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
};

// The default is opaque white, which leaves the other colour unchanged when multiplied.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    // Multiplies all four channels, alpha included, and does not clamp the result.
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    static constexpr Color Lerp(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const Rect&) const = default;
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
    // Half-open on both axes: with x = 0 and width 10, 0 is inside and 10 is not. Rectangles
    // sharing an edge therefore never both claim a point on it, and one of zero width or height
    // contains nothing.
    constexpr bool Contains(Vector2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
};

// Rotations as unit quaternions; Euler angles in degrees, applied Z, then X, then Y, as the content
// authors them.
struct Quaternion {
    // The default is the identity, which turns nothing.
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Quaternion&) const = default;

    // The axis may have any length, since dividing the sine by it normalises the result; a zero
    // axis gives the identity. Half the angle is used because a quaternion acts twice in a
    // rotation: 90 degrees about Z gives z and w of about 0.7071.
    static Quaternion AngleAxis(float degrees, Vector3 axis) {
        float m = axis.Magnitude();
        if (m == 0) return {};
        float h = degrees * kDeg2Rad * 0.5f, s = std::sin(h) / m;
        return {axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
    }
    // The rightmost factor acts first, so the order of this product is what fixes the rotation
    // order.
    static Quaternion Euler(Vector3 e) {
        return AngleAxis(e.y, {0, 1, 0}) * AngleAxis(e.x, {1, 0, 0}) * AngleAxis(e.z, {0, 0, 1});
    }
    // The product a * b turns by b first and then by a; swapping the operands generally gives
    // another rotation.
    constexpr Quaternion operator*(const Quaternion& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    // Rotates without building a matrix, and needs unit length to keep the vector's size. For 90
    // degrees about Z and v = (1, 0, 0), t is (0, 1.414, 0), v + t * w is (1, 1, 0) and the last
    // cross product is (-1, 0, 0), giving (0, 1, 0).
    Vector3 operator*(Vector3 v) const {
        Vector3 u{x, y, z};
        auto cross = [](Vector3 a, Vector3 b) {
            return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        };
        Vector3 t = cross(u, v) * 2.0f;
        return v + t * w + cross(u, t);
    }
    // Only negates the vector part, which equals the inverse for unit quaternions alone.
    constexpr Quaternion Inverse() const { return {-x, -y, -z, w}; }
    // Angles normalised to 0..360.
    Vector3 EulerAngles() const {
        // fmod keeps the sign, so -90 needs the added turn to become 270. Values within 0.0001 of
        // a full turn snap to 0, so rounding noise does not show as 359.9999.
        auto norm = [](float a) {
            a = std::fmod(a, 360.0f);
            if (a < 0) a += 360.0f;
            if (a >= 360.0f - 1e-4f) a = 0;
            return a;
        };
        // In double, and the pitch from atan2 rather than asin: asin loses a few hundredths of a
        // degree near +-90, where pictures turned on their side are common.
        double qx = x, qy = y, qz = z, qw = w;
        double sinx = 2 * (qw * qx - qy * qz);
        double m02 = 2 * (qw * qy + qx * qz), m22 = 1 - 2 * (qx * qx + qy * qy);
        // The two matrix entries are the cosine of the pitch times the sine and cosine of the yaw,
        // so their length is that cosine without its sign. The pitch thus lies within 90 degrees
        // of level: an authored (100, 0, 0) comes back as (80, 180, 180), which is the same
        // rotation.
        double cosx = std::hypot(m02, m22);
        double ex = std::atan2(sinx, cosx);
        double ey, ez;
        // Near plus or minus 90 degrees of pitch, yaw and roll turn about the same line and both
        // atan2 calls would get arguments close to zero, so their split would be noise.
        if (cosx > 1e-5) {
            ey = std::atan2(m02, m22);
            ez = std::atan2(2 * (qw * qz + qx * qy), 1 - 2 * (qx * qx + qz * qz));
        } else {
            // Looking straight up or down: the yaw takes the whole turn.
            ey = std::atan2(-2 * (qx * qz - qw * qy), 1 - 2 * (qy * qy + qz * qz));
            ez = 0;
        }
        constexpr double toDeg = 180.0 / 3.14159265358979323846;
        return {norm(static_cast<float>(ex * toDeg)), norm(static_cast<float>(ey * toDeg)),
                norm(static_cast<float>(ez * toDeg))};
    }
};

inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
// Not clamped either. At t = 1 rounding can leave the result slightly off b.
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

} // namespace engine
