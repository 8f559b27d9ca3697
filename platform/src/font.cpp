// Fonts: TrueType glyph generation (coverage, bitmap or signed distance field),
// atlas packing, glyph lookup and release.
#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform_state.h"
#include "raylib.h"

namespace {

// raylib's SDF parameters: 4 pixels of padding around each glyph, 128 on the
// outline, and 64 levels per pixel of distance (so alpha falls by 64 per
// pixel away from the outline, and one pixel inside reads 192).
constexpr int kSdfPadding = 4;
constexpr unsigned char kSdfOnEdge = 128;
constexpr float kSdfPixelDistanceScale = 64.0f;
constexpr int kBitmapThreshold = 80;  // coverage below this is off in FONT_BITMAP
constexpr int kDefaultFirstCodepoint = 32;
constexpr int kDefaultCodepointCount = 95;  // 32 ..= 126, when no count is given
constexpr int kLargestAtlas = 8192;         // pixels per side (128 MiB as gray-alpha)

// Copies an stb_truetype bitmap into memory that UnloadFontData can free().
unsigned char* take_bitmap(unsigned char* bitmap, int width, int height) {
    if (bitmap == nullptr) return nullptr;
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
    auto* copy = static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1));
    if (copy != nullptr) std::memcpy(copy, bitmap, size);
    stbtt_FreeBitmap(bitmap, nullptr);
    return copy;
}

void render_glyph(const stbtt_fontinfo& info, float scale, int type, GlyphInfo& glyph) {
    int width = 0;
    int height = 0;
    unsigned char* bitmap = nullptr;
    if (type == FONT_SDF) {
        if (glyph.value != ' ')
            bitmap = stbtt_GetCodepointSDF(&info, scale, glyph.value, kSdfPadding, kSdfOnEdge, kSdfPixelDistanceScale,
                                           &width, &height, &glyph.offsetX, &glyph.offsetY);
    } else {
        bitmap =
            stbtt_GetCodepointBitmap(&info, scale, scale, glyph.value, &width, &height, &glyph.offsetX, &glyph.offsetY);
    }
    glyph.image = {take_bitmap(bitmap, width, height), width, height, 1, PIXELFORMAT_UNCOMPRESSED_GRAYSCALE};
    if (type == FONT_BITMAP && glyph.image.data != nullptr) {
        auto* pixels = static_cast<unsigned char*>(glyph.image.data);
        for (int p = 0; p < width * height; ++p) pixels[p] = pixels[p] < kBitmapThreshold ? 0 : 255;
    }
}

// The space has no outline; like raylib it gets a blank image one advance
// wide and one font size high.
void blank_space_image(GlyphInfo& glyph, int fontSize) {
    if (glyph.value != ' ' || glyph.image.data != nullptr || glyph.advanceX <= 0 || fontSize <= 0) return;
    void* blank = std::calloc(static_cast<size_t>(glyph.advanceX) * static_cast<size_t>(fontSize), 1);
    if (blank == nullptr) return;
    glyph.image = {blank, glyph.advanceX, fontSize, 1, PIXELFORMAT_UNCOMPRESSED_GRAYSCALE};
}

GlyphInfo make_glyph(const stbtt_fontinfo& info, float scale, int ascent, int codepoint, int fontSize, int type) {
    GlyphInfo glyph{};
    glyph.value = codepoint;
    if (stbtt_FindGlyphIndex(&info, codepoint) == 0)
        TraceLog(LOG_WARNING, "FONT: Glyph [0x%08x] not found in font, using its missing-glyph shape", codepoint);
    render_glyph(info, scale, type, glyph);
    int advance = 0;
    stbtt_GetCodepointHMetrics(&info, codepoint, &advance, nullptr);
    glyph.advanceX = static_cast<int>(static_cast<float>(advance) * scale);
    // stb_truetype measures from the baseline; raylib from the top of the line.
    glyph.offsetY += static_cast<int>(static_cast<float>(ascent) * scale);
    blank_space_image(glyph, fontSize);
    return glyph;
}

std::uint32_t big_endian(const unsigned char* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

// stb_truetype trusts the file: it reads wherever the font's table
// directory points. Checking that the directory and every table it lists lie
// inside the data turns a truncated file into a refusal instead of a read
// past the buffer.
bool tables_fit(const unsigned char* data, int size, int offset) {
    const auto total = static_cast<std::uint64_t>(size);
    if (offset < 0 || static_cast<std::uint64_t>(offset) + 12 > total) return false;
    const std::uint64_t table_count = big_endian(data + offset + 4, 2);
    const std::uint64_t directory_end = static_cast<std::uint64_t>(offset) + 12 + 16 * table_count;
    if (table_count == 0 || directory_end > total) return false;
    for (std::uint64_t t = 0; t < table_count; ++t) {
        const unsigned char* record = data + offset + 12 + 16 * t;
        const std::uint64_t start = big_endian(record + 8, 4);
        const std::uint64_t length = big_endian(record + 12, 4);
        if (start + length > total) return false;
    }
    return true;
}

// Side of the first square atlas worth trying: the padded glyph area with
// some slack, rounded up to a power of two.
int first_atlas_side(const GlyphInfo* glyphs, int glyphCount, int padding) {
    double area = 0.0;
    for (int i = 0; i < glyphCount; ++i)
        area += static_cast<double>(glyphs[i].image.width + 2 * padding) * (glyphs[i].image.height + 2 * padding);
    int side = 64;
    while (side < kLargestAtlas && static_cast<double>(side) * side < area * 1.2) side *= 2;
    return side;
}

struct PackedRect {
    int x = 0;
    int y = 0;
};

// stb_rect_pack's skyline packer; false when the glyphs do not all fit.
bool pack_skyline(const GlyphInfo* glyphs, int glyphCount, int padding, int side, std::vector<PackedRect>& placed) {
    std::vector<stbrp_node> nodes(static_cast<size_t>(side));
    std::vector<stbrp_rect> rects(static_cast<size_t>(glyphCount));
    for (int i = 0; i < glyphCount; ++i) {
        rects[i].id = i;
        rects[i].w = glyphs[i].image.width + 2 * padding;
        rects[i].h = glyphs[i].image.height + 2 * padding;
    }
    stbrp_context context;
    stbrp_init_target(&context, side, side, nodes.data(), side);
    if (stbrp_pack_rects(&context, rects.data(), glyphCount) != 1) return false;
    for (const stbrp_rect& rect : rects) placed[static_cast<size_t>(rect.id)] = {rect.x, rect.y};
    return true;
}

// Glyphs left to right in rows as tall as their tallest glyph.
bool pack_rows(const GlyphInfo* glyphs, int glyphCount, int padding, int side, std::vector<PackedRect>& placed) {
    int x = 0, y = 0, row_height = 0;
    for (int i = 0; i < glyphCount; ++i) {
        const int w = glyphs[i].image.width + 2 * padding;
        const int h = glyphs[i].image.height + 2 * padding;
        if (x + w > side) {
            x = 0;
            y += row_height;
            row_height = 0;
        }
        if (w > side || y + h > side) return false;
        placed[static_cast<size_t>(i)] = {x, y};
        x += w;
        row_height = std::max(row_height, h);
    }
    return true;
}

void copy_glyph(const GlyphInfo& glyph, const Rectangle& rect, int side, unsigned char* gray) {
    const auto* source = static_cast<const unsigned char*>(glyph.image.data);
    if (source == nullptr) return;
    for (int row = 0; row < glyph.image.height; ++row) {
        unsigned char* target = gray + (static_cast<size_t>(rect.y) + row) * side + static_cast<size_t>(rect.x);
        const size_t width = static_cast<size_t>(glyph.image.width);
        std::memcpy(target, source + static_cast<size_t>(row) * width, width);
    }
}

// Gray always 255, the glyph's value as alpha: tinting then colours the glyph.
Image gray_alpha_atlas(const std::vector<unsigned char>& gray, int side) {
    const size_t pixels = static_cast<size_t>(side) * side;
    auto* data = static_cast<unsigned char*>(std::malloc(pixels * 2));
    if (data == nullptr) return Image{nullptr, 0, 0, 0, 0};
    for (size_t i = 0; i < pixels; ++i) {
        data[2 * i] = 255;
        data[2 * i + 1] = gray[i];
    }
    return Image{data, side, side, 1, PIXELFORMAT_UNCOMPRESSED_GRAY_ALPHA};
}

}  // namespace

GlyphInfo* LoadFontData(const unsigned char* fileData, int dataSize, int fontSize, const int* codepoints,
                        int codepointCount, int type, int* glyphCount) {
    if (glyphCount != nullptr) *glyphCount = 0;
    if (fileData == nullptr || dataSize < 16 || fontSize <= 0) return nullptr;  // 16: a collection's header
    stbtt_fontinfo info;
    const int offset = stbtt_GetFontOffsetForIndex(fileData, 0);
    if (!tables_fit(fileData, dataSize, offset) || stbtt_InitFont(&info, fileData, offset) == 0) {
        TraceLog(LOG_WARNING, "FONT: Failed to process TTF font data");
        return nullptr;
    }
    const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(fontSize));
    int ascent = 0, descent = 0, line_gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &line_gap);
    // Without a list the count says how many codepoints from 32 on. A list
    // without a count is ignored rather than read for 95 entries.
    const bool listed = codepoints != nullptr && codepointCount > 0;
    const int count = codepointCount > 0 ? codepointCount : kDefaultCodepointCount;
    auto* glyphs = static_cast<GlyphInfo*>(std::calloc(static_cast<size_t>(count), sizeof(GlyphInfo)));
    if (glyphs == nullptr) return nullptr;
    for (int i = 0; i < count; ++i) {
        const int codepoint = listed ? codepoints[i] : kDefaultFirstCodepoint + i;
        glyphs[i] = make_glyph(info, scale, ascent, codepoint, fontSize, type);
    }
    if (glyphCount != nullptr) *glyphCount = count;
    platform::platform_state().glyph_indexes.remember(glyphs, count);
    return glyphs;
}

void UnloadFontData(GlyphInfo* glyphs, int glyphCount) {
    if (glyphs == nullptr) return;
    platform::platform_state().glyph_indexes.forget(glyphs);
    for (int i = 0; i < glyphCount; ++i) std::free(glyphs[i].image.data);
    std::free(glyphs);
}

Image GenImageFontAtlas(const GlyphInfo* glyphs, Rectangle** glyphRecs, int glyphCount, int fontSize, int padding,
                        int packMethod) {
    (void)fontSize;  // rows are as tall as their glyphs, not as the nominal size
    Image empty{nullptr, 0, 0, 0, 0};
    if (glyphRecs == nullptr) return empty;
    *glyphRecs = nullptr;
    if (glyphs == nullptr || glyphCount <= 0 || padding < 0) {
        TraceLog(LOG_WARNING, "FONT: Provided chars info not valid, returning empty image atlas");
        return empty;
    }
    const auto pack = packMethod == 1 ? pack_skyline : pack_rows;
    std::vector<PackedRect> placed(static_cast<size_t>(glyphCount));
    int side = first_atlas_side(glyphs, glyphCount, padding);
    while (!pack(glyphs, glyphCount, padding, side, placed)) {
        if (side >= kLargestAtlas) {
            TraceLog(LOG_WARNING, "FONT: Failed to package glyphs into a %ix%i atlas", side, side);
            return empty;
        }
        side *= 2;
    }
    auto* recs = static_cast<Rectangle*>(std::calloc(static_cast<size_t>(glyphCount), sizeof(Rectangle)));
    if (recs == nullptr) return empty;
    std::vector<unsigned char> gray(static_cast<size_t>(side) * side, 0);
    for (int i = 0; i < glyphCount; ++i) {
        recs[i] = {static_cast<float>(placed[i].x + padding), static_cast<float>(placed[i].y + padding),
                   static_cast<float>(glyphs[i].image.width), static_cast<float>(glyphs[i].image.height)};
        copy_glyph(glyphs[i], recs[i], side, gray.data());
    }
    *glyphRecs = recs;
    return gray_alpha_atlas(gray, side);
}

// raylib's built-in pixel font is not reproduced: the default font is an
// empty font of base size 10 with no glyphs, which draws nothing. The program
// only copies it and then replaces its glyphs, rectangles and texture.
Font GetFontDefault(void) {
    Font font{};
    font.baseSize = 10;
    return font;
}

void UnloadFont(Font font) {
    UnloadFontData(font.glyphs, font.glyphCount);
    UnloadTexture(font.texture);
    std::free(font.recs);
    if (font.glyphs != nullptr) TraceLog(LOG_INFO, "FONT: Unloaded font data from RAM and VRAM");
}

bool IsFontValid(Font font) {
    return font.baseSize > 0 && font.glyphCount > 0 && font.recs != nullptr && font.glyphs != nullptr;
}

// The glyph of `codepoint`, else the glyph of '?', else glyph 0. Like raylib
// 6, a font that is not valid answers 0 for everything, so a font assembled
// without its atlas rectangles shows up here as every glyph measuring alike.
// Glyphs from LoadFontData are found through their index; others by search.
int GetGlyphIndex(Font font, int codepoint) {
    return platform::glyph_position(font, platform::index_of(font), codepoint);
}

const platform::GlyphIndex* platform::index_of(Font font) {
    return platform_state().glyph_indexes.find(font.glyphs, font.glyphCount);
}

int platform::glyph_position(Font font, const GlyphIndex* index, int codepoint) {
    if (!IsFontValid(font)) return 0;
    if (index != nullptr) {
        const int found = index->find(codepoint);
        if (found < 0) return index->fallback();
        if (font.glyphs[found].value == codepoint) return found;
    }
    int fallback = 0;
    for (int i = 0; i < font.glyphCount; ++i) {
        if (font.glyphs[i].value == codepoint) return i;
        if (font.glyphs[i].value == '?' && fallback == 0) fallback = i;
    }
    return fallback;
}
