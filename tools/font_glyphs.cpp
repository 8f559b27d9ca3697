#include "tools/font_glyphs.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>
#include <vector>

namespace fernhollow::tools {

font_glyphs::font_glyphs(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read font file " + path);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
    int made = 0;
    GlyphInfo* glyphs = LoadFontData(bytes.data(), static_cast<int>(bytes.size()), base_size, nullptr, glyph_count,
                                     FONT_DEFAULT, &made);
    if (glyphs == nullptr || made <= 0) {
        if (glyphs != nullptr) UnloadFontData(glyphs, made);
        throw std::runtime_error("no glyphs in font file " + path);
    }
    auto* rectangles = static_cast<Rectangle*>(std::calloc(static_cast<std::size_t>(made), sizeof(Rectangle)));
    if (rectangles == nullptr) {
        UnloadFontData(glyphs, made);
        throw std::bad_alloc();
    }
    for (int i = 0; i < made; ++i) {
        rectangles[i] = Rectangle{0.0f, 0.0f, static_cast<float>(glyphs[i].image.width),
                                  static_cast<float>(glyphs[i].image.height)};
    }
    _font.baseSize = base_size;
    _font.glyphCount = made;
    _font.glyphs = glyphs;
    _font.recs = rectangles;
}

font_glyphs::~font_glyphs()
{
    UnloadFontData(_font.glyphs, _font.glyphCount);
    std::free(_font.recs);
}

} // namespace fernhollow::tools
