#include "app/sdf_font.h"

#include <span>
#include <stdexcept>
#include <vector>

#include "typeset/FontCodepoints.h"

namespace app {
namespace {

// The bytes of a whole file as raylib read them, released on scope exit.
class FileData {
public:
    explicit FileData(const std::string& path) : bytes_(LoadFileData(path.c_str(), &size_)) {}
    ~FileData() { UnloadFileData(bytes_); }
    FileData(const FileData&) = delete;
    FileData& operator=(const FileData&) = delete;

    const unsigned char* bytes() const { return bytes_; }
    int size() const { return size_; }  // bytes

private:
    int size_ = 0;
    unsigned char* bytes_;
};

// A CPU-side image, released on scope exit only if it still has pixels.
class ImageGuard {
public:
    explicit ImageGuard(Image image) : image_(image) {}
    ~ImageGuard() { release(); }
    ImageGuard(const ImageGuard&) = delete;
    ImageGuard& operator=(const ImageGuard&) = delete;

    const Image& get() const { return image_; }
    void release() {
        if (image_.data == nullptr) {
            return;
        }
        UnloadImage(image_);
        image_.data = nullptr;
    }

private:
    Image image_;
};

constexpr int kAtlasPadding = 0;     // pixels between glyphs in the atlas
constexpr int kAtlasPackMethod = 1;  // rectangle packing rather than rows

}  // namespace

std::shared_ptr<raylib::Font> load_sdf_font(const std::string& path) {
    FileData file(path);
    if (file.bytes() == nullptr || file.size() <= 0) {
        throw std::runtime_error("Failed to read font file: " + path);
    }
    auto font = std::make_shared<raylib::Font>(GetFontDefault());
    font->baseSize = kSdfFontBaseSize;
    // The glyph count is what the loader reports having made, so the font
    // never claims glyphs it does not hold.
    // A copy: the library's declaration takes the list as modifiable.
    const std::span<const int> wanted = typeset::font_codepoints();
    std::vector<int> codepoints(wanted.begin(), wanted.end());
    font->glyphs = LoadFontData(file.bytes(), file.size(), kSdfFontBaseSize, codepoints.data(),
                                static_cast<int>(codepoints.size()), FONT_SDF, &font->glyphCount);
    if (font->glyphs == nullptr || font->glyphCount <= 0) {
        // The texture and rectangles are still the default font's: not ours to unload.
        font->forget();
        throw std::runtime_error("Failed to load glyphs from font file: " + path);
    }
    ImageGuard atlas(GenImageFontAtlas(font->glyphs, &font->recs, font->glyphCount, kSdfFontBaseSize, kAtlasPadding,
                                       kAtlasPackMethod));
    font->texture = LoadTextureFromImage(atlas.get());
    SetTextureFilter(font->texture, TEXTURE_FILTER_BILINEAR);
    atlas.release();
    return font;
}

}  // namespace app
