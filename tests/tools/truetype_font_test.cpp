// The TrueType metrics reader on small fonts made here, table by table: which
// glyph a codepoint gets under each kind of character map, what it advances,
// and the refusal of files that are no font or point outside themselves.

#include "tools/truetype_font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace fernhollow::tools {
namespace {

using bytes = std::vector<unsigned char>;

void put16(bytes& out, int value) {
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
    out.push_back(static_cast<unsigned char>(value & 0xFF));
}

void put32(bytes& out, std::uint32_t value) {
    put16(out, static_cast<int>(value >> 16));
    put16(out, static_cast<int>(value & 0xFFFF));
}

struct table {
    std::string tag;
    bytes content;
};

// A font file of `tables`, packed one after the other with no padding, so
// that every byte of the file belongs to its header, its directory or a
// table. In a collection the font's directory follows the collection header.
bytes font_file(const std::vector<table>& tables, bool in_collection = false) {
    bytes out;
    const std::uint32_t font_start = in_collection ? 16 : 0;
    if (in_collection) {
        out = {'t', 't', 'c', 'f'};
        put32(out, 0x00010000);
        put32(out, 1);
        put32(out, font_start);
    }
    put32(out, 0x00010000);
    put16(out, static_cast<int>(tables.size()));
    put16(out, 0);  // search range, entry selector, range shift: not read
    put16(out, 0);
    put16(out, 0);
    std::uint32_t offset = font_start + 12 + 16 * static_cast<std::uint32_t>(tables.size());
    for (const table& t : tables) {
        out.insert(out.end(), t.tag.begin(), t.tag.end());
        put32(out, 0);  // checksum: not read
        put32(out, offset);
        put32(out, static_cast<std::uint32_t>(t.content.size()));
        offset += static_cast<std::uint32_t>(t.content.size());
    }
    for (const table& t : tables) out.insert(out.end(), t.content.begin(), t.content.end());
    return out;
}

table horizontal_header(int ascender, int descender, int long_metrics) {
    bytes out(36, 0);
    out[4] = static_cast<unsigned char>((ascender >> 8) & 0xFF);
    out[5] = static_cast<unsigned char>(ascender & 0xFF);
    out[6] = static_cast<unsigned char>((descender >> 8) & 0xFF);
    out[7] = static_cast<unsigned char>(descender & 0xFF);
    out[34] = static_cast<unsigned char>((long_metrics >> 8) & 0xFF);
    out[35] = static_cast<unsigned char>(long_metrics & 0xFF);
    return {"hhea", out};
}

table horizontal_metrics(const std::vector<int>& advances) {
    bytes out;
    for (int advance : advances) {
        put16(out, advance);
        put16(out, 0);  // left side bearing
    }
    return {"hmtx", out};
}

// Glyph 0 advances 300, glyphs 1 to 4 advance 500, 610, 1000 and 750; any
// glyph from 5 on advances as glyph 4.
const std::vector<int> advances = {300, 500, 610, 1000, 750};

struct segment {
    int start, end, delta;
    int array_entry;  // -1: mapped by the delta; else the one glyph array entry for the segment
};

// A segment-mapped subtable (format 4); segments must end in ascending order.
bytes segment_map(const std::vector<segment>& segments) {
    const int count = static_cast<int>(segments.size());
    std::vector<int> entries;
    for (const segment& s : segments) {
        if (s.array_entry >= 0) entries.push_back(s.array_entry);
    }
    bytes out;
    put16(out, 4);
    put16(out, 16 + 8 * count + 2 * static_cast<int>(entries.size()));
    put16(out, 0);
    put16(out, 2 * count);
    put16(out, 0);  // search range, entry selector, range shift: not read
    put16(out, 0);
    put16(out, 0);
    for (const segment& s : segments) put16(out, s.end);
    put16(out, 0);  // reserved
    for (const segment& s : segments) put16(out, s.start);
    for (const segment& s : segments) put16(out, s.delta & 0xFFFF);
    int entry = 0;
    for (int i = 0; i < count; ++i) {
        const segment& s = segments[static_cast<std::size_t>(i)];
        // Counted from the segment's own range offset word to its array entry.
        put16(out, s.array_entry < 0 ? 0 : 2 * (count - i) + 2 * entry++);
    }
    for (int e : entries) put16(out, e);
    return out;
}

// 'A' and 'B' by delta to glyphs 1 and 2; 'a' through the glyph array to
// glyph 3, with a delta that must not be added (it would give glyph 1); 'x'
// to glyph 9, past the long metrics; and the closing segment at 0xFFFF.
bytes letters_by_segments() {
    return segment_map({{'A', 'B', 1 - 'A', -1}, {'a', 'a', -2, 3}, {'x', 'x', 9 - 'x', -1}, {0xFFFF, 0xFFFF, 1, -1}});
}

struct group {
    std::uint32_t first, last, glyph;
};

bytes group_map(int format, const std::vector<group>& groups) {
    bytes out;
    put16(out, format);
    put16(out, 0);
    put32(out, 16 + 12 * static_cast<std::uint32_t>(groups.size()));
    put32(out, 0);  // language
    put32(out, static_cast<std::uint32_t>(groups.size()));
    for (const group& g : groups) {
        put32(out, g.first);
        put32(out, g.last);
        put32(out, g.glyph);
    }
    return out;
}

struct encoding {
    int platform, id;
};

// A character map whose records point at `subtables` in order.
table character_map(const std::vector<encoding>& records, const std::vector<bytes>& subtables) {
    bytes out;
    put16(out, 0);
    put16(out, static_cast<int>(records.size()));
    std::uint32_t offset = 4 + 8 * static_cast<std::uint32_t>(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        put16(out, records[i].platform);
        put16(out, records[i].id);
        put32(out, offset);
        offset += static_cast<std::uint32_t>(subtables[i].size());
    }
    for (const bytes& subtable : subtables) out.insert(out.end(), subtable.begin(), subtable.end());
    return {"cmap", out};
}

bytes font_with_map(const table& map, bool in_collection = false) {
    return font_file({horizontal_header(800, -200, 5), horizontal_metrics(advances), map}, in_collection);
}

const bytes letters_font = font_with_map(character_map({{3, 1}}, {letters_by_segments()}));

TEST(TrueTypeFont, ScaleIsPixelsOverAscenderMinusDescender) {
    const truetype_font font(letters_font);
    EXPECT_EQ(font.scale_for_pixel_height(32.0f), 0.032f);  // 32 / (800 + 200)
    EXPECT_EQ(font.scale_for_pixel_height(14.0f), 0.014f);
}

TEST(TrueTypeFont, AdvancesBySegmentMap) {
    const truetype_font font(letters_font);
    const struct {
        int codepoint;
        int advance;
    } cases[] = {
        {'A', 500},  {'B', 610},  // by the segment's delta
        {'a', 1000},              // the glyph array's entry as it stands
        {'x', 750},               // glyph 9 advances as the last long metric
        {'C', 300},               // between segments: glyph 0
        {' ', 300},  {0xFFFE, 300}, {0x10000, 300}, {-1, 300},
    };
    for (const auto& c : cases) EXPECT_EQ(font.advance_width(c.codepoint), c.advance) << "codepoint " << c.codepoint;
}

TEST(TrueTypeFont, AdvancesByGroupMaps) {
    const std::vector<group> groups = {{'A', 'C', 1}, {'x', 'x', 9}};
    const truetype_font consecutive(font_with_map(character_map({{3, 10}}, {group_map(12, groups)})));
    const truetype_font same(font_with_map(character_map({{0, 4}}, {group_map(13, groups)})));
    const struct {
        int codepoint;
        int consecutive_glyphs;  // format 12: glyphs 1, 2, 3 for 'A' to 'C'
        int one_glyph;           // format 13: glyph 1 for all three
    } cases[] = {
        {'A', 500, 500}, {'B', 610, 500}, {'C', 1000, 500}, {'x', 750, 750}, {'D', 300, 300}, {0x1F600, 300, 300},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(consecutive.advance_width(c.codepoint), c.consecutive_glyphs) << "codepoint " << c.codepoint;
        EXPECT_EQ(same.advance_width(c.codepoint), c.one_glyph) << "codepoint " << c.codepoint;
    }
}

TEST(TrueTypeFont, TheLastUnicodeCharacterMapIsRead) {
    // 'C' tells the maps apart: glyph 0 in the segment map, glyph 3 in the group map.
    const bytes segments = letters_by_segments();
    const bytes groups = group_map(12, {{'A', 'C', 1}});
    const struct {
        std::vector<encoding> records;
        std::vector<bytes> subtables;
        int advance_of_c;
    } cases[] = {
        {{{0, 3}, {3, 1}}, {groups, segments}, 300},  {{{3, 1}, {3, 10}}, {segments, groups}, 1000},
        {{{3, 1}, {1, 0}}, {segments, groups}, 300},  // a Macintosh map is no Unicode map
        {{{3, 1}, {3, 0}}, {segments, groups}, 300},  // nor is a symbol map
        {{{3, 0}, {0, 3}}, {segments, groups}, 1000},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const truetype_font font(font_with_map(character_map(cases[i].records, cases[i].subtables)));
        EXPECT_EQ(font.advance_width('C'), cases[i].advance_of_c) << "case " << i;
    }
}

TEST(TrueTypeFont, ReadsTheFirstFontOfACollection) {
    const truetype_font font(font_with_map(character_map({{3, 1}}, {letters_by_segments()}), true));
    EXPECT_EQ(font.advance_width('B'), 610);
    EXPECT_EQ(font.scale_for_pixel_height(32.0f), 0.032f);
}

TEST(TrueTypeFont, RefusesWhatItCannotMeasureWith) {
    const table map = character_map({{3, 1}}, {letters_by_segments()});
    const table metrics = horizontal_metrics(advances);
    bytes longer_map = group_map(12, {{'A', 'A', 1}});
    ++longer_map[7];  // the subtable claims a byte more than is left of its table
    const struct {
        const char* what;
        bytes file;
    } cases[] = {
        {"no data", {}},
        {"not a font", bytes(64, 'x')},
        {"no 'hmtx'", font_file({horizontal_header(800, -200, 5), map})},
        {"no 'hhea'", font_file({metrics, map})},
        {"no 'cmap'", font_file({horizontal_header(800, -200, 5), metrics})},
        {"a short 'hhea'", font_file({{"hhea", bytes(34, 0)}, metrics, map})},
        {"no height", font_file({horizontal_header(500, 500, 5), metrics, map})},
        {"upside down", font_file({horizontal_header(-200, 800, 5), metrics, map})},
        {"no long metric", font_file({horizontal_header(800, -200, 0), metrics, map})},
        {"more long metrics than 'hmtx' holds", font_file({horizontal_header(800, -200, 6), metrics, map})},
        {"only a Macintosh map", font_with_map(character_map({{1, 0}}, {letters_by_segments()}))},
        {"a map of an unread format", font_with_map(character_map({{3, 1}}, {group_map(8, {})}))},
        {"a map longer than 'cmap'", font_with_map(character_map({{3, 1}}, {longer_map}))},
    };
    for (const auto& c : cases) EXPECT_THROW(truetype_font{c.file}, std::runtime_error) << c.what;
}

TEST(TrueTypeFont, RefusesEveryTruncation) {
    // Every byte of the file belongs to something that is read before a
    // lookup, so no shortened copy is a font.
    for (std::size_t kept = 0; kept < letters_font.size(); ++kept) {
        const bytes shortened(letters_font.begin(), letters_font.begin() + static_cast<std::ptrdiff_t>(kept));
        EXPECT_THROW(truetype_font{shortened}, std::runtime_error) << kept << " bytes";
    }
}

TEST(TrueTypeFont, LookupsThatPointOutsideTheMapThrow) {
    // The glyph array entry of 'a' is moved past the end of the subtable,
    // and the group count claims a second group that is not there.
    bytes segments = letters_by_segments();
    const std::size_t range_offset_of_a = 14 + 2 + 3 * 8 + 2;  // 4 segments: ends, reserved, starts, deltas
    segments[range_offset_of_a + 1] = 0x40;
    bytes groups = group_map(12, {{'A', 'C', 1}});
    groups[15] = 2;
    const truetype_font by_segments(font_with_map(character_map({{3, 1}}, {segments})));
    const truetype_font by_groups(font_with_map(character_map({{3, 1}}, {groups})));
    EXPECT_EQ(by_segments.advance_width('A'), 500);
    EXPECT_THROW(by_segments.advance_width('a'), std::runtime_error);
    EXPECT_EQ(by_groups.advance_width('B'), 610);
    EXPECT_THROW(by_groups.advance_width('D'), std::runtime_error);
}

}  // namespace
}  // namespace fernhollow::tools
