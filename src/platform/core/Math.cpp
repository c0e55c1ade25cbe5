/*
 * Builds rotation matrices from Euler angles and inverts affine transforms, both in the
 * column-major layout where element (row, c) is m[c * 4 + row].
 */
#include "platform/core/Math.h"

namespace platform {

Mat4 Mat4::Rotate(Vec3 e) {
    constexpr float kDeg = 3.14159265358979f / 180.f;
    auto rz = [](float a) {
        Mat4 r;
        float c = std::cos(a), s = std::sin(a);
        r.m[0] = c, r.m[1] = s, r.m[4] = -s, r.m[5] = c;
        return r;
    };
    auto rx = [](float a) {
        Mat4 r;
        float c = std::cos(a), s = std::sin(a);
        r.m[5] = c, r.m[6] = s, r.m[9] = -s, r.m[10] = c;
        return r;
    };
    auto ry = [](float a) {
        Mat4 r;
        float c = std::cos(a), s = std::sin(a);
        r.m[0] = c, r.m[2] = -s, r.m[8] = s, r.m[10] = c;
        return r;
    };
    if (e.x == 0 && e.y == 0 && e.z == 0) return Mat4{};
    // The rightmost factor acts on a point first, which gives the order z, x, y.
    return ry(e.y * kDeg) * rx(e.x * kDeg) * rz(e.z * kDeg);
}

Mat4 Mat4::InverseAffine() const {
    // Inverse of the upper 3x3 by cofactors, then the translation.
    const float a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6],
                i = m[10];
    float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    Mat4 r;
    // A matrix that flattens space, such as one with a zero scale on an axis, has no inverse; the
    // identity is returned instead.
    if (std::fabs(det) < 1e-12f) return r;
    float inv = 1.f / det;
    r.m[0] = (e * i - f * h) * inv;
    r.m[4] = (c * h - b * i) * inv;
    r.m[8] = (b * f - c * e) * inv;
    r.m[1] = (f * g - d * i) * inv;
    r.m[5] = (a * i - c * g) * inv;
    r.m[9] = (c * d - a * f) * inv;
    r.m[2] = (d * h - e * g) * inv;
    r.m[6] = (b * g - a * h) * inv;
    r.m[10] = (a * e - b * d) * inv;
    // From q = A*p + t follows p = A⁻¹*q - A⁻¹*t, so the new translation is the old one through
    // the inverted 3x3, negated.
    Vec3 t = r.TransformVector(Translation());
    r.m[12] = -t.x, r.m[13] = -t.y, r.m[14] = -t.z;
    return r;
}

}  // namespace platform
