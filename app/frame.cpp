#include "app/frame.h"

namespace app {

Rectangle text_panel(const CameraSpace& space)
{
    return Rectangle{kTextPanelLeft, 0.0f, kTextPanelWidth, space.virtual_height};
}

void draw_frame(const CameraSpace& space)
{
    BeginDrawing();
    ClearBackground(kBackgroundColour);
    BeginMode2D(space.camera);
    DrawRectangleRec(text_panel(space), kTextPanelColour);
    // The story view's paragraphs (under the reveal count) and its choices
    // are drawn here, inside the panel, once the view exists.
    EndMode2D();
    EndDrawing();  // also waits for the 60 frames per second target
}

void run_frame_loop(const CameraSpace& space)
{
    while (!WindowShouldClose()) {
        draw_frame(space);
    }
}

}  // namespace app
