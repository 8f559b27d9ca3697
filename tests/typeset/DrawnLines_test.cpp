#include "typeset/DrawnLines.h"

#include <vector>

#include <gtest/gtest.h>

namespace typeset {
namespace {

using Pieces = std::vector<DrawnPiece>;

// Line width 100, font size 12 (natural gap 4), hyphen 3.
constexpr float width = 100.0f;
constexpr float size = 12.0f;
constexpr float hyphen = 3.0f;

TEST(DrawnLines, RecordsFollowedByTextAreJustifiedAndTheLastLineIsNot) {
    // Words: [20] [30|10] [25] [15-|20] [10]: the second word split at a
    // hyphenation point, the fourth after its own hyphen.
    ParagraphLayout layout;
    layout.fragments = {{0, 0, 20.0f, false, false}, {0, 0, 30.0f, true, false}, {0, 0, 10.0f, false, false},
                        {0, 0, 25.0f, false, false}, {0, 0, 15.0f, true, true},  {0, 0, 20.0f, false, false},
                        {0, 0, 10.0f, false, false}};
    layout.lines = {{1, 1, 53.0f},   // 20 + 30 + the added hyphen: one gap of 47
                    {4, 2, 50.0f}};  // 10 + 25 + 15, the hyphen its own: two gaps of 25
    const auto lines = drawn_lines(layout, width, size, hyphen);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].pieces, (Pieces{{0, 0.0f, false}, {1, 67.0f, true}}));
    EXPECT_EQ(lines[0].width, 100.0f);
    EXPECT_TRUE(lines[0].justified);
    EXPECT_EQ(lines[1].pieces, (Pieces{{2, 0.0f, false}, {3, 35.0f, false}, {4, 85.0f, false}}));
    EXPECT_EQ(lines[1].width, 100.0f);
    EXPECT_TRUE(lines[1].justified);
    // The rest of the fourth word, a natural gap, the last word.
    EXPECT_EQ(lines[2].pieces, (Pieces{{5, 0.0f, false}, {6, 24.0f, false}}));
    EXPECT_EQ(lines[2].width, 34.0f);
    EXPECT_FALSE(lines[2].justified);
    EXPECT_TRUE(lines[0].recorded);
    EXPECT_TRUE(lines[1].recorded);
    EXPECT_FALSE(lines[2].recorded);
}

TEST(DrawnLines, ARecordClaimingNoGlueGetsNaturalGapsNotADivisionByZero) {
    // The typesetter never makes such a record (two words need one glue),
    // but a hand-made or damaged layout must still draw at finite places.
    ParagraphLayout layout;
    layout.fragments = {{0, 0, 20.0f, false, false}, {0, 0, 10.0f, false, false}, {0, 0, 10.0f, false, false}};
    layout.lines = {{1, 0, 30.0f}};
    const auto lines = drawn_lines(layout, width, size, hyphen);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].pieces, (Pieces{{0, 0.0f, false}, {1, 24.0f, false}}));
    EXPECT_EQ(lines[0].width, 34.0f);
    EXPECT_EQ(lines[1].pieces, (Pieces{{2, 0.0f, false}}));
}

TEST(DrawnLines, ARecordThatIsTheLastLineIsJustifiedOnlyWhenItMustBe) {
    // Two words of 40 recorded as one line that ends the paragraph: 84 at
    // natural spacing.
    ParagraphLayout layout;
    layout.fragments = {{0, 0, 40.0f, false, false}, {0, 0, 40.0f, false, false}};
    layout.lines = {{1, 1, 80.0f}};
    const struct {
        float line_width;
        bool justified;
        float second_x;
        float drawn_width;
    } cases[] = {
        {100.0f, false, 44.0f, 84.0f},  // fits at natural spacing
        {84.0f, false, 44.0f, 84.0f},   // exactly
        {82.0f, true, 42.0f, 82.0f},    // only shrunk: justified to the column
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line_width);
        EXPECT_EQ(layout.justified(0, c.line_width, size), c.justified);
        const auto lines = drawn_lines(layout, c.line_width, size, hyphen);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].justified, c.justified);
        EXPECT_EQ(lines[0].pieces, (Pieces{{0, 0.0f, false}, {1, c.second_x, false}}));
        EXPECT_EQ(lines[0].width, c.drawn_width);
    }
    EXPECT_EQ(layout.drawn_line_count(), 1u);
}

TEST(DrawnLines, CountsOfDrawnLines) {
    ParagraphLayout empty;
    EXPECT_TRUE(drawn_lines(empty, width, size, hyphen).empty());
    EXPECT_EQ(empty.drawn_line_count(), 1u);  // an empty paragraph still takes its line

    ParagraphLayout unrecorded;
    unrecorded.fragments = {{0, 0, 20.0f, false, false}, {0, 0, 20.0f, false, false}};
    EXPECT_EQ(drawn_lines(unrecorded, width, size, hyphen).size(), 1u);
    EXPECT_EQ(unrecorded.drawn_line_count(), 1u);

    ParagraphLayout two = unrecorded;
    two.lines = {{0, 0, 20.0f}};
    const auto two_lines = drawn_lines(two, width, size, hyphen);
    ASSERT_EQ(two_lines.size(), 2u);
    EXPECT_TRUE(two_lines[0].recorded);
    EXPECT_FALSE(two_lines[1].recorded);
    EXPECT_EQ(two.drawn_line_count(), 2u);
}

}  // namespace
}  // namespace typeset
