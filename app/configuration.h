// The player's configuration: a Lua chunk that leaves a global table
// `config` with `config.resolution.x` and `config.resolution.y`, the window
// size in pixels. Those two numbers are all that is read.
//
// Reading never stops the player. A chunk that fails to load or run is
// reported on the error stream (the status line then says 1); a resolution
// that is missing or not a pair of whole numbers from 1 up is reported too, and
// the default 1280 x 720 is used instead, and so is a side beyond
// kLargestWindowSide. Every touch of the chunk's globals
// happens inside a protected call, because a configuration may have replaced
// them with anything, and an unprotected Lua error would abort the process.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

struct lua_State;

namespace app {

// Window size in pixels.
struct Resolution {
    int width;
    int height;

    bool operator==(const Resolution&) const = default;
};

inline constexpr Resolution kDefaultResolution{1280, 720};

// The longest window side the player opens, in pixels. The X protocol cannot
// carry a side above 32767 (larger values wrap round and end in an X error
// that kills the process), and a window near that in both directions needs a
// framebuffer of gigabytes that the display cannot hand over either. 16384 is
// twice the width of an 8K display and the largest viewport common graphics
// drivers offer, so no real screen is refused.
inline constexpr int kLargestWindowSide = 16384;

constexpr bool fits_a_display(Resolution resolution) {
    return resolution.width >= 1 && resolution.height >= 1 && resolution.width <= kLargestWindowSide &&
           resolution.height <= kLargestWindowSide;
}

// Runs the chunk in `file` on `lua` and returns the resolution it sets.
// Writes "load file status: 0" (or 1) and a line end to `out`, and failures to
// `err`, exactly as the player prints them.
Resolution read_configuration(lua_State* lua, const std::string& file, std::ostream& out, std::ostream& err);

// The optional `config.save_file` of the chunk that `read_configuration` ran
// on `lua`: a path, relative to the working directory, of the saved game the
// player resumes from and keeps up to date. Nothing when it is not set (or the
// chunk left no `config` table); a value that is not a non-empty string is
// reported on `err` and also means no saved game.
std::optional<std::string> read_save_file(lua_State* lua, std::ostream& err);

}  // namespace app
