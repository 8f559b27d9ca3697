// The player's whole life: start-up, the frame loop, shutdown.
//
// Start-up, in order: the Lua state and the configuration, the window, the
// camera space, the SDF shader, the shared font, the story
// ("assets/ink/Fernhollow.bin"), the story view (which already pulls the
// first passage from the knot "Fall"), the sample paragraph.
//
// Each of them is held by an object declared in that order, so shutdown
// (normal, or by an exception at any step) releases them in reverse: the
// sample paragraph, the view (its runner, globals, typesetter and their
// references to the font and dictionary), the story, the font, the shader,
// the window, the Lua state. The font texture and the shader are thus
// released while the window's graphics context still exists, and an error
// is reported only after the window has closed.
#pragma once

namespace app {

// Runs the player and returns its exit status (0). Throws what start-up or a
// frame raises (a missing or invalid story file, a story runtime error); main
// reports it.
int run_player();

}  // namespace app
