// Placement of a paragraph's pieces, checked through the drawing seam on
// layouts written by hand: which bytes make each piece, where each is put,
// and the size returned. Widths are chosen so every position is a sum of a
// few exact numbers (fragments of two letters are 10 wide).
#include "view/Paragraph.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Piece {
    std::string text;
    float x;
    float y;
};

std::ostream& operator<<(std::ostream& out, const Piece& piece) {
    return out << '"' << piece.text << "\" at (" << piece.x << ", " << piece.y << ')';
}

class RecordedPieces final : public PieceSink {
public:
    void piece(const std::string& text, Vector2 position) override {
        pieces.push_back(Piece{text, position.x, position.y});
    }
    std::vector<Piece> pieces;
};

typeset::Fragment word(int first, int last, float width, bool hyphenated = false) {
    return typeset::Fragment{first, last, width, hyphenated, false};
}

// A fragment ending with its word's own "-".
typeset::Fragment own_hyphen(int first, int last, float width) {
    return typeset::Fragment{first, last, width, true, true};
}

// The characters of well-formed UTF-8: the bytes that are not continuation bytes.
std::int32_t characters_in(const std::string& text) {
    std::int32_t count = 0;
    for (const char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

struct PlacementCase {
    const char* name;
    std::string text;
    typeset::ParagraphLayout layout;
    float line_width;
    float font_size;
    float line_height;
    std::vector<Piece> pieces;  // placed at position (5, 7)
    float width;
    float height;
    std::size_t covered_lines;
};

void PrintTo(const PlacementCase& test, std::ostream* out) {
    *out << test.name;
}

class ParagraphPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(ParagraphPlacement, PiecesAndSize) {
    const PlacementCase& test = GetParam();
    const Paragraph paragraph{test.text, test.layout};
    RecordedPieces recorded;
    const Vector2 size =
        paragraph.place(Vector2{5.0f, 7.0f}, test.line_width, test.font_size, test.line_height, recorded);

    ASSERT_EQ(recorded.pieces.size(), test.pieces.size());
    for (std::size_t i = 0; i < test.pieces.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "piece " << i << ": " << recorded.pieces[i]);
        EXPECT_EQ(recorded.pieces[i].text, test.pieces[i].text);
        EXPECT_FLOAT_EQ(recorded.pieces[i].x, test.pieces[i].x);
        EXPECT_FLOAT_EQ(recorded.pieces[i].y, test.pieces[i].y);
    }
    EXPECT_FLOAT_EQ(size.x, test.width);
    EXPECT_FLOAT_EQ(size.y, test.height);
    EXPECT_EQ(paragraph.layout.drawn_line_count(), test.covered_lines);
    // The reveal counts exactly the glyphs drawn: pieces never hold a space.
    std::int32_t drawn_glyphs = 0;
    for (const Piece& piece : recorded.pieces) drawn_glyphs += characters_in(piece.text);
    EXPECT_EQ(paragraph.glyph_count(), drawn_glyphs);
}

// Font size 12 gives a natural gap of 4; line height 10; line width 100.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ParagraphPlacement,
    testing::Values(
        // No records: one line, a natural gap after every fragment, the last included.
        PlacementCase{"no_records",
                      "ab cde",
                      {{word(0, 1, 14.0f), word(3, 5, 21.0f)}, {}},
                      400.0f,
                      14.0f,
                      16.800001f,
                      {{"ab", 5.0f, 7.0f}, {"cde", 5.0f + 14.0f + 14.0f / 3.0f, 7.0f}},
                      14.0f + 21.0f + 2.0f * (14.0f / 3.0f),
                      16.800001f,
                      1},
        // Every record followed by more text is justified: lines 0 to 2
        // ((100 - 20) / 1 = 80, (100 - 30) / 2 = 35, 80); the unrecorded
        // last line 3 at natural gaps, and counted in the height: 4 lines.
        PlacementCase{
            "three_records_and_a_short_last_line",
            "ab cd ef gh ij kl mn op qr",
            {{word(0, 1, 10.0f), word(3, 4, 10.0f), word(6, 7, 10.0f), word(9, 10, 10.0f), word(12, 13, 10.0f),
              word(15, 16, 10.0f), word(18, 19, 10.0f), word(21, 22, 10.0f), word(24, 25, 10.0f)},
             {{1, 1, 20.0f}, {4, 2, 30.0f}, {6, 1, 20.0f}}},
            100.0f,
            12.0f,
            10.0f,
            {{"ab", 5.0f, 7.0f},
             {"cd", 95.0f, 7.0f},
             {"ef", 5.0f, 17.0f},
             {"gh", 50.0f, 17.0f},
             {"ij", 95.0f, 17.0f},
             {"kl", 5.0f, 27.0f},
             {"mn", 95.0f, 27.0f},
             {"op", 5.0f, 37.0f},
             {"qr", 19.0f, 37.0f}},
            100.0f,
            40.0f,
            4},
        // A single record that is the paragraph's last line and fits at
        // natural width (20 + 4 <= 100): natural gaps.
        PlacementCase{"one_record",
                      "ab cd",
                      {{word(0, 1, 10.0f), word(3, 4, 10.0f)}, {{1, 1, 20.0f}}},
                      100.0f,
                      12.0f,
                      10.0f,
                      {{"ab", 5.0f, 7.0f}, {"cd", 19.0f, 7.0f}},
                      24.0f,
                      10.0f,
                      1},
        // The same record too wide at natural gaps (97 + 4 > 100): justified, gap 3.
        PlacementCase{"last_record_fitting_only_shrunk",
                      "ab cd",
                      {{word(0, 1, 48.5f), word(3, 4, 48.5f)}, {{1, 1, 97.0f}}},
                      100.0f,
                      12.0f,
                      10.0f,
                      {{"ab", 5.0f, 7.0f}, {"cd", 56.5f, 7.0f}},
                      100.0f,
                      10.0f,
                      1},
        // A hyphenated fragment ending a recorded line gets its hyphen (the
        // record's width counts it: gap (100 - 23) / 1 = 77); the rest of the
        // word starts the next line.
        PlacementCase{
            "hyphen_at_a_recorded_line_end",
            "xy abcd ef",
            {{word(0, 1, 10.0f), word(3, 4, 10.0f, true), word(5, 6, 10.0f), word(8, 9, 10.0f)}, {{1, 1, 23.0f}}},
            100.0f,
            12.0f,
            10.0f,
            {{"xy", 5.0f, 7.0f}, {"ab-", 92.0f, 7.0f}, {"cd", 5.0f, 17.0f}, {"ef", 19.0f, 17.0f}},
            97.0f,
            20.0f,
            2},
        // A word's own hyphen at a line end is drawn as it is, with no second one.
        PlacementCase{
            "own_hyphen_at_a_recorded_line_end",
            "xy well-known ab",
            {{word(0, 1, 10.0f), own_hyphen(3, 7, 25.0f), word(8, 12, 25.0f), word(14, 15, 10.0f)}, {{1, 1, 35.0f}}},
            100.0f,
            12.0f,
            10.0f,
            {{"xy", 5.0f, 7.0f}, {"well-", 80.0f, 7.0f}, {"known", 5.0f, 17.0f}, {"ab", 34.0f, 17.0f}},
            100.0f,
            20.0f,
            2},
        // Inside a line it joins the rest of its word with no gap.
        PlacementCase{"own_hyphen_inside_a_line",
                      "xy well-known ab",
                      {{word(0, 1, 10.0f), own_hyphen(3, 7, 25.0f), word(8, 12, 25.0f), word(14, 15, 10.0f)}, {}},
                      100.0f,
                      12.0f,
                      10.0f,
                      {{"xy", 5.0f, 7.0f}, {"well-", 19.0f, 7.0f}, {"known", 44.0f, 7.0f}, {"ab", 73.0f, 7.0f}},
                      82.0f,
                      10.0f,
                      1},
        // Elsewhere a hyphenated fragment has no hyphen and no gap after it.
        PlacementCase{"hyphenated_fragment_inside_a_line",
                      "xy abcd ef",
                      {{word(0, 1, 10.0f), word(3, 4, 10.0f, true), word(5, 6, 10.0f), word(8, 9, 10.0f)}, {}},
                      100.0f,
                      12.0f,
                      10.0f,
                      {{"xy", 5.0f, 7.0f}, {"ab", 19.0f, 7.0f}, {"cd", 29.0f, 7.0f}, {"ef", 43.0f, 7.0f}},
                      52.0f,
                      10.0f,
                      1},
        // Fragments index the trimmed text: the first piece starts at the first letter.
        PlacementCase{"leading_and_trailing_space",
                      " \t ab cd\n",
                      {{word(0, 1, 10.0f), word(3, 4, 10.0f)}, {}},
                      100.0f,
                      12.0f,
                      10.0f,
                      {{"ab", 5.0f, 7.0f}, {"cd", 19.0f, 7.0f}},
                      28.0f,
                      10.0f,
                      1},
        // Multi-byte characters are cut whole into the pieces; a hyphen
        // added after "caf\xC3\xA9" still counts as a glyph.
        PlacementCase{"multi_byte_characters",
                      "\xE2\x80\x9C"
                      "ab\xE2\x80\x9D caf\xC3\xA9s",
                      {{word(0, 7, 20.0f), word(9, 13, 20.0f, true), word(14, 14, 5.0f)}, {{1, 1, 43.0f}}},
                      100.0f,
                      12.0f,
                      10.0f,
                      {{"\xE2\x80\x9C"
                        "ab\xE2\x80\x9D",
                        5.0f, 7.0f},
                       {"caf\xC3\xA9-", 82.0f, 7.0f},
                       {"s", 5.0f, 17.0f}},
                      97.0f,
                      20.0f,
                      2},
        PlacementCase{"empty_text", "", {}, 100.0f, 12.0f, 10.0f, {}, 0.0f, 10.0f, 1}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

}  // namespace
