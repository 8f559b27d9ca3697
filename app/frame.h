// One frame of the player and the loop that repeats it until the window is
// asked to close (the close button, or raylib's exit key Escape).
//
// A frame clears to black and draws the dark text panel on the right of the
// camera space: x 660 to 1080, the whole virtual height. The story's
// paragraphs and choices are drawn inside that panel once the story view
// exists; until then the panel stays empty.
#pragma once

#include "app/camera_space.h"
#include "raylib.h"

namespace app {

inline constexpr Color kBackgroundColour{0, 0, 0, 255};
inline constexpr Color kTextPanelColour{20, 20, 20, 255};
inline constexpr float kTextPanelLeft = 660.0f;   // camera units
inline constexpr float kTextPanelWidth = 420.0f;  // camera units, to the right edge

// The text panel rectangle in camera units.
Rectangle text_panel(const CameraSpace& space);

void draw_frame(const CameraSpace& space);

// Draws frames until WindowShouldClose answers true; draws none if it already does.
void run_frame_loop(const CameraSpace& space);

}  // namespace app
