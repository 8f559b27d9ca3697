// The player's whole life: start-up, the frame loop, shutdown.
//
// Start-up, in order: the Lua state and the configuration, the window, the
// camera space, the SDF shader, the shared font (the story and its view
// follow once they exist). Each resource is held by a guard declared in that
// order, so shutdown (normal or by an exception) releases them in reverse:
// font, shader, window, Lua state. The font texture and the shader are thus
// released while the window's graphics context still exists.
#pragma once

namespace app {

// Runs the player and returns its exit status (0). Throws what start-up or a
// frame raises; main reports it.
int run_player();

}  // namespace app
