/*
 * Builds, chains and inverts the transforms that camera_transform joins into one world-to-screen
 * mapping; every function returns a new value and keeps no state.
 */
#include "affine2d.h"

#include <cmath>

namespace platform {

Affine2D Affine2D::rotation(float degrees) {
    const float radians = degrees * 3.14159265358979f / 180.0f;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    return {cosine, sine, -sine, cosine, 0.0f, 0.0f};
}

Affine2D Affine2D::after(const Affine2D& first) const {
    return {a * first.a + c * first.b, b * first.a + d * first.b,        a * first.c + c * first.d,
            b * first.c + d * first.d, a * first.tx + c * first.ty + tx, b * first.tx + d * first.ty + ty};
}

Affine2D Affine2D::inverse() const {
    if (b == 0.0f && c == 0.0f) {
        // No rotation: plain reciprocals keep the usual camera exact to the last bit.
        if (a == 0.0f || d == 0.0f) return {};
        return {1.0f / a, 0.0f, 0.0f, 1.0f / d, -tx / a, -ty / d};
    }
    const float determinant = a * d - b * c;
    if (determinant == 0.0f) return {};
    const float ia = d / determinant;
    const float ib = -b / determinant;
    const float ic = -c / determinant;
    const float id = a / determinant;
    // The old translation, sent through the inverted axes and negated, so that (tx, ty) maps back
    // to the origin.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

// Read the chain from last to first: with zoom 2, no rotation, target x 10 and offset x 100, world
// x 15 becomes 5, then 10, then 110.
Affine2D camera_transform(const Camera2D& camera) {
    return Affine2D::translation(camera.offset.x, camera.offset.y)
        .after(Affine2D::rotation(camera.rotation))
        .after(Affine2D::scaling(camera.zoom))
        .after(Affine2D::translation(-camera.target.x, -camera.target.y));
}

}  // namespace platform
