#include "tools/truetype_font.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace fernhollow::tools {
namespace {

using bytes_view = std::span<const unsigned char>;

constexpr std::uint32_t tag(const char (&name)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(name[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name[3]));
}

[[noreturn]] void refuse(const std::string& why) {
    throw std::runtime_error(why);
}

// Big-endian reads that never leave `bytes`.
std::uint32_t read_big_endian(bytes_view bytes, std::size_t at, std::size_t size) {
    if (at > bytes.size() || size > bytes.size() - at) refuse("the font points past the end of its data");
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value = value << 8 | bytes[at + i];
    return value;
}
std::uint16_t u16(bytes_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(read_big_endian(bytes, at, 2));
}
std::int16_t i16(bytes_view bytes, std::size_t at) {
    return static_cast<std::int16_t>(u16(bytes, at));
}
std::uint32_t u32(bytes_view bytes, std::size_t at) {
    return read_big_endian(bytes, at, 4);
}

bytes_view part(bytes_view bytes, std::size_t at, std::size_t size) {
    if (at > bytes.size() || size > bytes.size() - at) refuse("the font points past the end of its data");
    return bytes.subspan(at, size);
}

// Where the font's table directory starts: at 0, or for a collection where
// its first font's does.
std::size_t font_offset(bytes_view file) {
    if (u32(file, 0) != tag("ttcf")) return 0;
    const std::uint32_t version = u32(file, 4);
    if (version != 0x00010000 && version != 0x00020000) refuse("unknown font collection version");
    if (u32(file, 8) == 0) refuse("the font collection holds no font");
    return u32(file, 12);
}

void check_font_version(bytes_view file, std::size_t font) {
    const std::uint32_t version = u32(file, font);
    if (version != 0x00010000 && version != tag("true") && version != tag("OTTO")) {
        refuse("not a TrueType or OpenType font");
    }
}

bytes_view table(bytes_view file, std::size_t font, const char (&name)[5]) {
    const std::uint16_t count = u16(file, font + 4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t record = font + 12 + 16 * i;
        if (u32(file, record) == tag(name)) return part(file, u32(file, record + 8), u32(file, record + 12));
    }
    refuse(std::string("the font has no '") + name + "' table");
}

// The last Unicode subtable of the character map, to the length it gives itself.
bytes_view unicode_map(bytes_view map) {
    const std::uint16_t count = u16(map, 2);
    bool found = false;
    std::uint32_t chosen = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t record = 4 + 8 * i;
        const std::uint16_t platform = u16(map, record);
        const std::uint16_t encoding = u16(map, record + 2);
        if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) {
            chosen = u32(map, record + 4);
            found = true;
        }
    }
    if (!found) refuse("the font has no Unicode character map");
    const std::uint16_t format = u16(map, chosen);
    if (format == 4) return part(map, chosen, u16(map, chosen + 2));
    if (format == 12 || format == 13) return part(map, chosen, u32(map, chosen + 4));
    refuse("the font's character map has format " + std::to_string(format) + ", which is not read here");
}

}  // namespace

truetype_font::truetype_font(std::vector<unsigned char> bytes) : _bytes(std::move(bytes)) {
    const bytes_view file(_bytes);
    const std::size_t font = font_offset(file);
    check_font_version(file, font);

    const bytes_view header = table(file, font, "hhea");
    _height = i16(header, 4) - i16(header, 6);
    // A zero height would make every scale infinite, a negative one every advance negative.
    if (_height <= 0) refuse("the font's ascender is not above its descender");
    _long_metrics = u16(header, 34);
    if (_long_metrics == 0) refuse("the font gives no glyph an advance");

    _metrics = table(file, font, "hmtx");
    if (_metrics.size() < std::size_t{4} * _long_metrics) refuse("the font's advances run past their table");

    _character_map = unicode_map(table(file, font, "cmap"));
    _map_format = u16(_character_map, 0);
}

float truetype_font::scale_for_pixel_height(float pixels) const {
    return pixels / static_cast<float>(_height);
}

int truetype_font::advance_width(int codepoint) const {
    const std::uint32_t glyph = codepoint < 0 ? 0 : glyph_index(static_cast<std::uint32_t>(codepoint));
    const std::size_t metric = glyph < _long_metrics ? glyph : _long_metrics - 1u;
    return i16(_metrics, 4 * metric);
}

std::uint32_t truetype_font::glyph_index(std::uint32_t codepoint) const {
    return _map_format == 4 ? glyph_in_segments(codepoint) : glyph_in_groups(codepoint);
}

// Segments of consecutive codepoints, ordered by their last codepoint; the
// codepoint belongs to the first segment that ends at or after it, if that
// one starts at or before it.
std::uint32_t truetype_font::glyph_in_segments(std::uint32_t codepoint) const {
    if (codepoint > 0xFFFF) return 0;
    const std::size_t segments = u16(_character_map, 6) / 2u;
    const std::size_t ends = 14;
    const std::size_t starts = ends + 2 * segments + 2;  // past a reserved word
    const std::size_t deltas = starts + 2 * segments;
    const std::size_t range_offsets = deltas + 2 * segments;
    for (std::size_t s = 0; s < segments; ++s) {
        if (u16(_character_map, ends + 2 * s) < codepoint) continue;
        const std::uint16_t start = u16(_character_map, starts + 2 * s);
        if (codepoint < start) return 0;
        const std::uint16_t range_offset = u16(_character_map, range_offsets + 2 * s);
        if (range_offset == 0) return (codepoint + u16(_character_map, deltas + 2 * s)) & 0xFFFFu;
        // The glyph array's entry is taken as it stands, without the
        // segment's delta: that is how the window library reads it, and a
        // measured glyph must be the one drawn.
        return u16(_character_map, range_offsets + 2 * s + range_offset + 2 * (codepoint - start));
    }
    return 0;
}

// Groups of consecutive codepoints: in format 12 drawn by consecutive
// glyphs, in format 13 all by one glyph.
std::uint32_t truetype_font::glyph_in_groups(std::uint32_t codepoint) const {
    const std::uint32_t groups = u32(_character_map, 12);
    for (std::size_t g = 0; g < groups; ++g) {
        const std::size_t group = 16 + 12 * g;
        const std::uint32_t first = u32(_character_map, group);
        if (codepoint < first || codepoint > u32(_character_map, group + 4)) continue;
        const std::uint32_t glyph = u32(_character_map, group + 8);
        return _map_format == 12 ? glyph + (codepoint - first) : glyph;
    }
    return 0;
}

}  // namespace fernhollow::tools
