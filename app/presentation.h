// The player's presentation without its story: the configuration, the
// window with its frame pacing, the camera space, the SDF shader, the shared
// font and the canvas the frame draws on. The player and the preview both
// open their window through it, so a story looks the same in either.
//
// Start-up, in order: the Lua state and the configuration
// ("assets/lua/config.lua"), the window (with its 60 frames per second
// target), the camera space, the SDF shader, the shared font, the canvas.
// All paths are relative to the working directory. Members are declared in
// that order, so shutdown (normal, or by an exception at any step of
// start-up) releases them in reverse: the font texture and the shader go
// while the window's graphics context still exists.
#pragma once

#include <iosfwd>
#include <memory>

#include "app/camera_space.h"
#include "app/configuration.h"
#include "app/frame.h"
#include "app/lua_state.h"
#include "app/raylib_font.h"
#include "app/shader_guard.h"
#include "app/window_guard.h"

namespace app {

// The hyphenation dictionary every story is typeset with.
inline constexpr const char* kDictionaryFile = "assets/hyph_en_US.dic";

class Presentation {
public:
    // The status line goes to `out`, configuration failures to `err`. Throws
    // what a step raises (no window, no shader, no font).
    Presentation(std::ostream& out, std::ostream& err);

    Presentation(const Presentation&) = delete;
    Presentation& operator=(const Presentation&) = delete;

    // The Lua state the configuration ran on, for its other fields.
    lua_State* lua() const { return lua_.get(); }
    const CameraSpace& space() const { return space_; }
    const std::shared_ptr<raylib::Font>& font() const { return font_; }
    RaylibCanvas& canvas() { return canvas_; }

private:
    // Sets the frame pacing once the window is open.
    struct FramePacing {
        explicit FramePacing(int frames_per_second);
    };

    LuaState lua_;
    Resolution resolution_;
    WindowGuard window_;
    FramePacing pacing_;
    CameraSpace space_;
    ShaderGuard shader_;
    std::shared_ptr<raylib::Font> font_;
    RaylibCanvas canvas_;
};

}  // namespace app
