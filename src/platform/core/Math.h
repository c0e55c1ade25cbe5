// Vectors, colours and the transform matrix of the scene graph. World space is in units of
// 100 UI pixels, y up, the camera looking along +z (a smaller z is nearer the camera).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    // Compares the floats exactly, with no tolerance.
    friend bool operator==(Vec2 a, Vec2 b) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3 a, Vec3 b) = default;
    // An index other than 0 or 1 gives z; there is no range check.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

// t is not clamped, so values outside 0 to 1 run past the ends: Lerp from 0 to 10 at t = 1.5 gives
// 15 on that axis.
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

struct Color {
    // Opaque white is the default and leaves the other colour unchanged under operator*.
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color x, Color y) = default;
    static Color Lerp(Color x, Color y, float t) {
        // The namespace has to be named, since inside Color the member Lerp hides the free
        // function.
        return {platform::Lerp(x.r, y.r, t), platform::Lerp(x.g, y.g, t),
                platform::Lerp(x.b, y.b, t), platform::Lerp(x.a, y.a, t)};
    }
    Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    uint8_t R8() const { return To8(r); }
    uint8_t G8() const { return To8(g); }
    uint8_t B8() const { return To8(b); }
    uint8_t A8() const { return To8(a); }
    static uint8_t To8(float v) {
        // Clamped before scaling so that the result fits a byte: 2.0 gives 255, and 0.5 gives
        // 127.5, which lround takes up to 128.
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
    }
};

// Column-major 4x4 affine matrix.
struct Mat4 {
    // Starts as the identity, so the builders below write only the elements that differ. The
    // translation sits in m[12] to m[14].
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 Translate(Vec3 t) {
        Mat4 r;
        r.m[12] = t.x, r.m[13] = t.y, r.m[14] = t.z;
        return r;
    }
    static Mat4 Scale(Vec3 s) {
        Mat4 r;
        r.m[0] = s.x, r.m[5] = s.y, r.m[10] = s.z;
        return r;
    }
    // Euler angles in degrees, applied z first, then x, then y.
    static Mat4 Rotate(Vec3 euler_deg);
    // Translation * rotation * scale.
    static Mat4 TRS(Vec3 t, Vec3 euler_deg, Vec3 s) {
        Mat4 r;
        // Without a rotation the scale goes straight onto the diagonal, which saves the sines,
        // cosines and products of Rotate().
        if (euler_deg.x != 0 || euler_deg.y != 0 || euler_deg.z != 0) {
            r = Rotate(euler_deg);
            // Multiplying column 0 by s.x, column 1 by s.y and column 2 by s.z equals a product
            // with Scale(s) on the right, so a point is scaled before it is turned.
            for (int c = 0; c < 3; ++c)
                for (int row = 0; row < 3; ++row)
                    r.m[c * 4 + row] *= c == 0 ? s.x : (c == 1 ? s.y : s.z);
        } else {
            r.m[0] = s.x, r.m[5] = s.y, r.m[10] = s.z;
        }
        r.m[12] = t.x, r.m[13] = t.y, r.m[14] = t.z;
        return r;
    }

    // Product of two affine matrices (the last row stays 0 0 0 1).
    friend Mat4 operator*(const Mat4& a, const Mat4& b) {
        // Row 3 keeps the identity's values and is not computed. The translation of a is added for
        // column 3 only, because an affine b has 1 in the last row there and 0 in the other
        // columns.
        Mat4 r;
        for (int c = 0; c < 4; ++c) {
            const float b0 = b.m[c * 4], b1 = b.m[c * 4 + 1], b2 = b.m[c * 4 + 2];
            for (int row = 0; row < 3; ++row)
                r.m[c * 4 + row] = a.m[row] * b0 + a.m[4 + row] * b1 + a.m[8 + row] * b2 +
                                   (c == 3 ? a.m[12 + row] : 0.f);
        }
        return r;
    }
    Vec3 TransformPoint(Vec3 p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    // Leaves the translation out, as fits directions and offsets; positions need TransformPoint().
    Vec3 TransformVector(Vec3 p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z, m[1] * p.x + m[5] * p.y + m[9] * p.z,
                m[2] * p.x + m[6] * p.y + m[10] * p.z};
    }
    Vec3 Translation() const { return {m[12], m[13], m[14]}; }
    Mat4 InverseAffine() const;
};

}  // namespace platform
