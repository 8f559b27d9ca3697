// Drawing text with a font's atlas, and raylib's formatted-string helper.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "affine2d.h"
#include "platform_state.h"
#include "raylib.h"
#include "utf8.h"

namespace {

constexpr float kLineSpacing = 2.0f;  // pixels between lines of a '\n' text, beyond the font size

bool drawable(const Font& font) {
    return IsFontValid(font) && font.texture.id != 0 && font.texture.width > 0 && font.texture.height > 0;
}

// One glyph quad: the atlas rectangle (widened by the font's glyph padding)
// placed at the pen position plus the glyph's offsets, all scaled.
void draw_glyph(platform::QuadBatch& batch, const Font& font, int index, Vector2 pen, float scale, Color tint) {
    const Rectangle& rec = font.recs[index];
    const GlyphInfo& glyph = font.glyphs[index];
    const float pad = static_cast<float>(font.glyphPadding);
    const float left = pen.x + static_cast<float>(glyph.offsetX) * scale - pad * scale;
    const float top = pen.y + static_cast<float>(glyph.offsetY) * scale - pad * scale;
    const float right = left + (rec.width + 2.0f * pad) * scale;
    const float bottom = top + (rec.height + 2.0f * pad) * scale;
    const float width = static_cast<float>(font.texture.width);
    const float height = static_cast<float>(font.texture.height);
    const float u0 = (rec.x - pad) / width, u1 = (rec.x + rec.width + pad) / width;
    const float v0 = (rec.y - pad) / height, v1 = (rec.y + rec.height + pad) / height;
    platform::QuadCorners quad{};
    quad.position = {Vector2{left, top}, Vector2{left, bottom}, Vector2{right, bottom}, Vector2{right, top}};
    quad.texcoord = {Vector2{u0, v0}, Vector2{u0, v1}, Vector2{u1, v1}, Vector2{u1, v0}};
    batch.push_quad(font.texture.id, quad, tint);
}

float advance_of(const Font& font, int index, float scale) {
    const int advance = font.glyphs[index].advanceX;
    return advance != 0 ? static_cast<float>(advance) * scale : font.recs[index].width * scale;
}

}  // namespace

void DrawTextEx(Font font, const char* text, Vector2 position, float fontSize, float spacing, Color tint) {
    platform::OpenWindow* window = platform::current_window();
    if (window == nullptr || text == nullptr) return;
    if (font.texture.id == 0) font = GetFontDefault();
    if (!drawable(font)) return;
    const float scale = fontSize / static_cast<float>(font.baseSize);
    Vector2 offset{0.0f, 0.0f};
    const platform::GlyphIndex* glyphs = platform::index_of(font);  // once, not per character
    for (const char* cursor = text; *cursor != '\0';) {
        const platform::DecodedCodepoint decoded = platform::decode_utf8(cursor);
        cursor += decoded.length;
        if (decoded.codepoint == '\n') {
            offset = {0.0f, offset.y + fontSize + kLineSpacing};
            continue;
        }
        const int index = platform::glyph_position(font, glyphs, decoded.codepoint);
        if (decoded.codepoint != ' ' && decoded.codepoint != '\t')
            draw_glyph(*window->batch, font, index, {position.x + offset.x, position.y + offset.y}, scale, tint);
        offset.x += advance_of(font, index, scale) + spacing;
    }
}

// The text is laid out at the origin, then moved so that `origin` (text
// space) lands on `position`, rotated by `rotation` degrees about it.
void DrawTextPro(Font font, const char* text, Vector2 position, Vector2 origin, float rotation, float fontSize,
                 float spacing, Color tint) {
    platform::OpenWindow* window = platform::current_window();
    if (window == nullptr || text == nullptr) return;
    const platform::Affine2D saved = window->batch->transform();
    const platform::Affine2D placement = platform::Affine2D::translation(position.x, position.y)
                                             .after(platform::Affine2D::rotation(rotation))
                                             .after(platform::Affine2D::translation(-origin.x, -origin.y));
    window->batch->set_transform(saved.after(placement));
    DrawTextEx(font, text, {0.0f, 0.0f}, fontSize, spacing, tint);
    window->batch->set_transform(saved);
}

// raylib's contract: the result lives in one of four rotating static
// buffers of 1024 bytes, valid until four more calls; longer results are
// cut and end in "...".
const char* TextFormat(const char* text, ...) {
    constexpr int kBuffers = 4;
    constexpr int kBufferLength = 1024;
    static char buffers[kBuffers][kBufferLength];
    static int next = 0;
    char* buffer = buffers[next];
    next = (next + 1) % kBuffers;
    buffer[0] = '\0';
    if (text == nullptr) return buffer;
    va_list arguments;
    va_start(arguments, text);
    const int needed = std::vsnprintf(buffer, kBufferLength, text, arguments);
    va_end(arguments);
    if (needed < 0)
        buffer[0] = '\0';  // an encoding error leaves no usable text
    else if (needed >= kBufferLength)
        std::memcpy(buffer + kBufferLength - 4, "...", 4);
    return buffer;
}
