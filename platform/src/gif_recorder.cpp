/*
 * Writes an animated GIF through giflib, one full-canvas frame at a time, with one global palette
 * for all frames. The constructor opens the file and writes the header, add_frame maps each pixel
 * to a palette index and writes row by row, and the destructor closes the file. A null file_ is
 * the shared sign of failure: is_open() reports it, and add_frame and the destructor then do
 * nothing.
 */
#include "gif_recorder.h"

#include <gif_lib.h>

#include <cstdlib>

namespace platform {
namespace {

constexpr int kCubeLevels = 6;  // levels per channel in the colour cube
constexpr int kCubeSize = kCubeLevels * kCubeLevels * kCubeLevels;
constexpr int kGreyLevels = 256 - kCubeSize;

// Rounds to the nearest of the six levels, 127 being half the divisor: channel 100 gives (500 +
// 127) / 255 = 2, which cube_value turns back into 102.
int cube_level(int channel) {
    return (channel * (kCubeLevels - 1) + 127) / 255;
}

int cube_value(int level) {
    return level * 255 / (kCubeLevels - 1);
}

int grey_value(int level) {
    return level * 255 / (kGreyLevels - 1);
}

int square(int x) {
    return x * x;
}

// The order is a contract with gif_palette_index: blue varies fastest, then green, then red, and
// the greys start at 216. 216 + 40 fills the 256 entries that write_header passes on.
std::vector<GifColorType> palette_colours() {
    std::vector<GifColorType> colours;
    for (int r = 0; r < kCubeLevels; ++r)
        for (int g = 0; g < kCubeLevels; ++g)
            for (int b = 0; b < kCubeLevels; ++b)
                colours.push_back({static_cast<GifByteType>(cube_value(r)), static_cast<GifByteType>(cube_value(g)),
                                   static_cast<GifByteType>(cube_value(b))});
    for (int level = 0; level < kGreyLevels; ++level) {
        const auto v = static_cast<GifByteType>(grey_value(level));
        colours.push_back({v, v, v});
    }
    return colours;
}

}  // namespace

// Compares the nearest cube colour with the nearest grey by squared distance; a tie goes to the
// cube. For (30, 30, 30) the cube offers 51, error 1323, while grey level 5 offers 32, error 12,
// so the result is 216 + 5 = 221.
std::uint8_t gif_palette_index(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const int lr = cube_level(r), lg = cube_level(g), lb = cube_level(b);
    const int cube_error = square(r - cube_value(lr)) + square(g - cube_value(lg)) + square(b - cube_value(lb));
    // Rounds the channel average to a grey level without dividing first: 765 is 3 * 255, and 382
    // is half of it.
    const int grey_level = ((r + g + b) * (kGreyLevels - 1) + 382) / 765;
    const int grey = grey_value(grey_level);
    const int grey_error = square(r - grey) + square(g - grey) + square(b - grey);
    if (grey_error < cube_error) return static_cast<std::uint8_t>(kCubeSize + grey_level);
    return static_cast<std::uint8_t>(lr * kCubeLevels * kCubeLevels + lg * kCubeLevels + lb);
}

GifRecorder::GifRecorder(const std::string& path, int width, int height) : width_(width), height_(height) {
    int error = 0;
    file_ = EGifOpenFileName(path.c_str(), false, &error);
    if (file_ != nullptr) write_header();
}

GifRecorder::~GifRecorder() {
    if (file_ == nullptr) return;
    int error = 0;
    EGifCloseFile(file_, &error);
}

void GifRecorder::write_header() {
    const std::vector<GifColorType> colours = palette_colours();
    ColorMapObject* palette = GifMakeMapObject(256, colours.data());
    // Must precede the screen descriptor, which writes the version stamp; extension blocks belong
    // to GIF89a.
    EGifSetGifVersion(file_, true);
    const bool written = palette != nullptr && EGifPutScreenDesc(file_, width_, height_, 8, 0, palette) == GIF_OK;
    GifFreeMapObject(palette);
    // The application extension that makes viewers loop the animation forever.
    const GifByteType loop[3] = {1, 0, 0};
    if (written && EGifPutExtensionLeader(file_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
        EGifPutExtensionBlock(file_, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(file_, 3, loop) == GIF_OK &&
        EGifPutExtensionTrailer(file_) == GIF_OK)
        return;
    // Reached when any header step failed. Clearing file_ keeps the destructor from closing it
    // twice.
    int error = 0;
    EGifCloseFile(file_, &error);
    file_ = nullptr;
}

void GifRecorder::add_frame(const std::vector<std::uint8_t>& rgba, int delay) {
    // A buffer that is too short is dropped whole, since the loop below reads width * height * 4
    // bytes unchecked.
    if (file_ == nullptr || rgba.size() < static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4) return;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    // The graphics control block applies to the image that follows it, so it has to go out before
    // the image descriptor.
    EGifPutExtension(file_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
    if (EGifPutImageDesc(file_, 0, 0, width_, height_, false, nullptr) != GIF_OK) return;
    std::vector<GifPixelType> row(static_cast<size_t>(width_));
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* pixel = &rgba[static_cast<size_t>(y) * static_cast<size_t>(width_) * 4];
        for (int x = 0; x < width_; ++x, pixel += 4)
            row[static_cast<size_t>(x)] = gif_palette_index(pixel[0], pixel[1], pixel[2]);
        if (EGifPutLine(file_, row.data(), width_) != GIF_OK) return;
    }
}

}  // namespace platform
