/*
 * Builds and applies 4x4 matrices for projection and placement. The factories start from the
 * identity or from zero and fill in the entries they need. Products chain right to left, so in
 * projection * view * point the view acts first. MultiplyPoint suits any of these matrices, while
 * MultiplyPoint3x4 ignores the bottom row and so fits only those without perspective.
 */
#pragma once

#include "engine/core/Math.h"

#include <cmath>

namespace engine {

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
};

// A 4x4 matrix for projections, row-major (m[row][column]), acting on column vectors: the layout
// in which projection matrices are usually written down, so they can be typed in row by row.
struct Matrix4x4 {
    // Defaults to the identity, so Ortho, TRS and Scale write only the entries that differ from
    // it.
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix4x4 Identity() { return {}; }
    static Matrix4x4 Zero() {
        Matrix4x4 z;
        for (auto& row : z.m)
            for (float& v : row)
                v = 0;
        return z;
    }

    // Indices are not checked; both must be 0 to 3.
    float operator()(int row, int column) const { return m[row][column]; }
    float& operator()(int row, int column) { return m[row][column]; }

    Matrix4x4 operator*(const Matrix4x4& o) const {
        // The sums accumulate with +=, so the result has to start at zero and not at the default
        // identity. Being separate from both operands, it also allows a = a * b.
        Matrix4x4 r = Zero();
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k)
                    r.m[i][j] += m[i][k] * o.m[k][j];
        return r;
    }
    Vector4 operator*(const Vector4& v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3] * v.w,
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3] * v.w,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3] * v.w,
                m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3] * v.w};
    }
    // A point through the matrix, with the perspective divide.
    Vector3 MultiplyPoint(Vector3 p) const {
        // The point enters with w = 1, which lets the translation column take effect. A result of
        // (4, 2, 1, 2) divides to (2, 1, 0.5).
        Vector4 r = *this * Vector4{p.x, p.y, p.z, 1};
        // With w at 0 the divide is skipped, which avoids infinities but leaves the coordinates
        // unprojected.
        float w = r.w == 0 ? 1 : r.w;
        return {r.x / w, r.y / w, r.z / w};
    }
    // A point through the rotation, scale and translation only (no projection).
    Vector3 MultiplyPoint3x4(Vector3 p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
    }

    // The perspective frustum of these near-plane edges, depth mapped to -1..1.
    static Matrix4x4 Frustum(float left, float right, float bottom, float top, float n, float f) {
        // The camera looks down negative z: the -1 in the bottom row makes w equal to -z, so
        // distant points shrink in the divide. With n = 1 and f = 3 the depth row is -2 and -3, so
        // z = -1 gives -1 / 1 = -1 and z = -3 gives 3 / 3 = 1. Opposite edges must differ, and so
        // must n and f, or the divisions break down.
        Matrix4x4 r = Zero();
        r.m[0][0] = 2 * n / (right - left);
        r.m[0][2] = (right + left) / (right - left);
        r.m[1][1] = 2 * n / (top - bottom);
        r.m[1][2] = (top + bottom) / (top - bottom);
        r.m[2][2] = -(f + n) / (f - n);
        r.m[2][3] = -2 * f * n / (f - n);
        r.m[3][2] = -1;
        return r;
    }
    static Matrix4x4 Perspective(float fovDegrees, float aspect, float n, float f) {
        // The angle is the full vertical one, so half of it gives the top edge: 90 degrees at n =
        // 1 gives h = 1, and aspect 2 then gives w = 2.
        float h = n * std::tan(fovDegrees * 0.5f * kDeg2Rad), w = h * aspect;
        return Frustum(-w, w, -h, h, n, f);
    }
    // Maps the box linearly to -1..1 on each axis, with w staying 1. For left = 0 and right = 10
    // the x row is 0.2 and -1, so x = 0 gives -1 and x = 10 gives 1. Depth is negated as in
    // Frustum: z = -n maps to -1 and z = -f to 1. Opposite bounds must differ.
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float n, float f) {
        Matrix4x4 r;
        r.m[0][0] = 2 / (right - left);
        r.m[0][3] = -(right + left) / (right - left);
        r.m[1][1] = 2 / (top - bottom);
        r.m[1][3] = -(top + bottom) / (top - bottom);
        r.m[2][2] = -2 / (f - n);
        r.m[2][3] = -(f + n) / (f - n);
        return r;
    }
    static Matrix4x4 TRS(Vector3 t, Quaternion q, Vector3 s) {
        // The rotated unit axes become the columns, each stretched by its own scale, so a point is
        // scaled first, then rotated, then moved. Without rotation, scale 2 and t.x = 5 take x = 1
        // to 7.
        Vector3 x = q * Vector3{1, 0, 0}, y = q * Vector3{0, 1, 0}, z = q * Vector3{0, 0, 1};
        Matrix4x4 r;
        r.m[0][0] = x.x * s.x, r.m[0][1] = y.x * s.y, r.m[0][2] = z.x * s.z, r.m[0][3] = t.x;
        r.m[1][0] = x.y * s.x, r.m[1][1] = y.y * s.y, r.m[1][2] = z.y * s.z, r.m[1][3] = t.y;
        r.m[2][0] = x.z * s.x, r.m[2][1] = y.z * s.y, r.m[2][2] = z.z * s.z, r.m[2][3] = t.z;
        return r;
    }
    static Matrix4x4 Scale(Vector3 s) {
        Matrix4x4 r;
        r.m[0][0] = s.x, r.m[1][1] = s.y, r.m[2][2] = s.z;
        return r;
    }

    // General inverse (cofactors); the identity for a singular matrix.
    Matrix4x4 Inverse() const {
        // Views the matrix as 16 floats in row order, so a[4 * row + column] is m[row][column].
        const float* a = &m[0][0];
        float inv[16];
        // inv collects the signed cofactors already transposed: the cofactor of row i, column j
        // lands in row j, column i. Only the division by the determinant is then left.
        inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
                 a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
        inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
                 a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
        inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
                 a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
        inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
                  a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
        inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
                 a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
        inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
                 a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
        inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
                 a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
        inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
                  a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
        inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
                 a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
        inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
                 a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
        inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
                  a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
        inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
                  a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
        inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
                 a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
        inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
                 a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
        inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
                  a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
        inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
                  a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
        // Expands the determinant along the first row, reusing the cofactors in the first column
        // of inv. For Scale({2, 4, 1}) inv[0] is 4 and det is 2 * 4 = 8, so the first entry
        // becomes 0.5.
        float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
        // Only an exact zero counts as singular; a tiny determinant still divides and can give
        // very large entries.
        if (det == 0) return {};
        Matrix4x4 r;
        for (int i = 0; i < 16; ++i)
            (&r.m[0][0])[i] = inv[i] / det;
        return r;
    }
};

} // namespace engine
