/*
 * Derives the frame's camera from the window size, with one zoom for both axes.
 */
#include "app/camera_space.h"

namespace app {

CameraSpace make_camera_space(Resolution window) {
    const float width = static_cast<float>(window.width);
    const float height = static_cast<float>(window.height);
    CameraSpace space{};
    space.camera.offset = Vector2{0.0f, 0.0f};
    space.camera.target = Vector2{0.0f, 0.0f};
    space.camera.rotation = 0.0f;
    space.camera.zoom = width / kCameraSpaceWidth;
    // A 1280 x 720 window gives 0.5625 * 1080 = 607.5 units.
    space.virtual_height = height / width * kCameraSpaceWidth;
    return space;
}

}  // namespace app
