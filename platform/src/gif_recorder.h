// gif_recorder.h: an animated GIF written frame by frame while it records.
//
// Frames are RGBA rows, top row first, mapped onto one fixed 256-colour
// palette (a 6x6x6 colour cube plus 40 greys, which keeps anti-aliased text on
// a dark background smooth). The file loops forever and is complete once the
// recorder is destroyed; each frame is written as it arrives, so a long
// recording costs disk, not memory.
#ifndef FERNHOLLOW_PLATFORM_GIF_RECORDER_H
#define FERNHOLLOW_PLATFORM_GIF_RECORDER_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct GifFileType;

namespace platform {

class GifRecorder {
public:
    // Opens `path`; is_open() tells whether that worked.
    GifRecorder(const std::string& path, int width, int height);
    ~GifRecorder();
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;

    bool is_open() const { return file_ != nullptr; }
    // `rgba` holds width x height pixels; the frame shows for `delay` hundredths of a second.
    void add_frame(const std::vector<std::uint8_t>& rgba, int delay);

private:
    void write_header();

    GifFileType* file_ = nullptr;  // closed by the destructor
    int width_;
    int height_;
};

// Index of the palette entry nearest to (r, g, b).
std::uint8_t gif_palette_index(std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace platform

#endif
