// WindowGuard: the player's one raylib window, open for the guard's lifetime.
//
// Construction opens the window and throws raylib::RaylibException when raylib
// reports it is not ready, or without trying when the size is one no display
// holds (see fits_a_display); destruction closes it only if it is still open, so
// an explicit close() earlier in the shutdown leaves nothing for the
// destructor to do. raylib keeps one window per process, so this guard cannot
// be copied.
#pragma once

#include "app/configuration.h"

namespace app {

class WindowGuard {
public:
    WindowGuard(Resolution resolution, const char* title);
    ~WindowGuard();

    WindowGuard(const WindowGuard&) = delete;
    WindowGuard& operator=(const WindowGuard&) = delete;

    void close();
};

}  // namespace app
