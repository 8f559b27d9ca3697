// affine2d.h: a 2D affine transform, the only kind of matrix the layer needs.
//
// A point p maps to (a*p.x + c*p.y + tx, b*p.x + d*p.y + ty). The camera and
// DrawTextPro's placement are both such transforms; vertices are transformed
// on the CPU when they enter the batch, so the shaders' mvp is the plain
// screen projection.
#ifndef FERNHOLLOW_PLATFORM_AFFINE2D_H
#define FERNHOLLOW_PLATFORM_AFFINE2D_H

#include "raylib.h"

namespace platform {

struct Affine2D {
    float a = 1.0f, b = 0.0f;    // image of the x axis
    float c = 0.0f, d = 1.0f;    // image of the y axis
    float tx = 0.0f, ty = 0.0f;  // translation, in the target space's units

    Vector2 apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

    static Affine2D translation(float x, float y) { return {1.0f, 0.0f, 0.0f, 1.0f, x, y}; }
    static Affine2D scaling(float s) { return {s, 0.0f, 0.0f, s, 0.0f, 0.0f}; }
    static Affine2D rotation(float degrees);

    // The transform that applies `first`, then this one.
    Affine2D after(const Affine2D& first) const;
    // The inverse; the identity when this transform is singular (zoom 0).
    Affine2D inverse() const;
};

// World to screen for a raylib camera: the target lands on the offset, scaled
// by zoom and rotated by rotation degrees about it.
Affine2D camera_transform(const Camera2D& camera);

}  // namespace platform

#endif
