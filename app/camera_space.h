// The drawing space of every frame: a Camera2D whose zoom makes the space
// 1080 units wide whatever the window's width, and the height of that space
// in the same units (the virtual height). All layout constants of the frame
// are in these camera units, never in pixels.
#pragma once

#include "app/configuration.h"
#include "raylib.h"

namespace app {

// Width of the drawing space in camera units.
inline constexpr float kCameraSpaceWidth = 1080.0f;

struct CameraSpace {
    Camera2D camera;       // offset and target at the origin, no rotation
    float virtual_height;  // camera units: window height / window width * 1080
};

CameraSpace make_camera_space(Resolution window);

}  // namespace app
