// platform_state.h: the state behind raylib's context-free C API.
//
// raylib's functions take no handle, so the layer keeps one process-wide
// PlatformState: the trace level, the open window when there is one, and
// the indexes of the loaded fonts' glyphs.
// Everything that needs the window or its OpenGL context lives in OpenWindow,
// which exists exactly while IsWindowReady() is true; functions that need it
// begin by asking current_window() and do nothing when it is null. Only the
// main thread may call into the layer.
#ifndef FERNHOLLOW_PLATFORM_PLATFORM_STATE_H
#define FERNHOLLOW_PLATFORM_PLATFORM_STATE_H

#include <memory>

#include "gif_recorder.h"
#include "glyph_index.h"
#include "input_state.h"
#include "quad_batch.h"
#include "raylib.h"

struct GLFWwindow;
struct GLFWcursor;

namespace platform {

// Frame pacing, in seconds of GLFW time.
struct FrameClock {
    double target = 0.0;    // wanted duration of a frame; 0 means unpaced
    double previous = 0.0;  // end of the previous frame (or the window's opening)
    double frame = 0.0;     // duration of the last completed frame
};

// Screenshots and the animated GIF recording, numbered by one running counter.
struct CaptureState {
    int counter = 0;                   // next screenshot%03i / screenrec%03i number
    int recorded_frames = 0;           // frames since the recording started
    double last_recorded = 0.0;        // GLFW time of the last frame written, seconds
    std::unique_ptr<GifRecorder> gif;  // non-null while recording
};

class OpenWindow {
public:
    OpenWindow(GLFWwindow* handle, int width, int height);  // takes ownership of handle
    ~OpenWindow();                                          // batch, cursors, window, GLFW
    OpenWindow(const OpenWindow&) = delete;
    OpenWindow& operator=(const OpenWindow&) = delete;

    GLFWwindow* handle;
    int width;   // pixels
    int height;  // pixels
    InputState input;
    FrameClock clock;
    CaptureState capture;
    std::unique_ptr<QuadBatch> batch;
    GLFWcursor* hand_cursor = nullptr;  // created on first use
    int cursor = MOUSE_CURSOR_DEFAULT;  // the shape currently shown
};

struct PlatformState {
    int log_level = LOG_INFO;            // TraceLog prints this level and above
    std::unique_ptr<OpenWindow> window;  // null while no window is open
    GlyphIndexes glyph_indexes;          // of the glyph arrays LoadFontData made
};

PlatformState& platform_state();

// The open window, or null.
OpenWindow* current_window();

}  // namespace platform

#endif
