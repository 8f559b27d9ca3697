#include "typeset/LineBreaker.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

namespace typeset {
namespace {

using Lines = std::vector<LayoutLine>;

// Feeds words given as the widths of their pieces (every piece but the last
// ends at a hyphenation point) to a breaker, keeping fragments and running
// totals the way the typesetter does.
class Paragraph {
public:
    explicit Paragraph(LineMetrics metrics) : breaker_(fragments_, totals_, metrics) {}

    Paragraph& word(std::initializer_list<float> pieces) {
        const auto first = static_cast<std::int32_t>(fragments_.size());
        bool first_piece = true;
        std::size_t left = pieces.size();
        for (const float width : pieces) {
            const bool hyphenated = --left > 0;
            fragments_.push_back(Fragment{0, 0, width, hyphenated});
            RunningTotal total{width, 0};
            if (!totals_.empty()) {
                total.width = totals_.back().width + width;
                total.word_index = totals_.back().word_index + (first_piece ? 1 : 0);
            }
            totals_.push_back(total);
            first_piece = false;
        }
        breaker_.process_word(first, static_cast<std::int32_t>(fragments_.size()) - 1);
        return *this;
    }

    Paragraph& words(int count, float width) {
        for (int i = 0; i < count; ++i) word({width});
        return *this;
    }

    const LineBreaker& breaker() const { return breaker_; }

private:
    std::vector<Fragment> fragments_;
    std::vector<RunningTotal> totals_;
    LineBreaker breaker_;
};

// The player's measures: width 400 at size 14, hyphen 3.5 px.
LineMetrics player_metrics() {
    return LineMetrics::for_font_size(400.0f, 14.0f, 3.5f);
}

TEST(LineBreaker, WorkedLineOfFourGlues) {
    // Boxes 380 and 4 glues: natural 398.6667, ratio 0.14286, badness 0.29155.
    Paragraph paragraph(player_metrics());
    paragraph.words(5, 76.0f);
    const LinebreakNode& node = paragraph.breaker().last_node();
    EXPECT_EQ(node.position, 4);
    EXPECT_NEAR(node.demerits, 105.916f, 0.001f);
    EXPECT_EQ(paragraph.breaker().finish(), (Lines{{4, 4, 380.0f}}));
}

TEST(LineBreaker, TooTightALineRemovesItsStart) {
    // Boxes 395 and 3 glues: natural 409, ratio -1.9286.
    Paragraph paragraph(player_metrics());
    paragraph.words(3, 100.0f).word({95.0f});
    EXPECT_EQ(paragraph.breaker().active_count(), 0u);
    paragraph.words(10, 10.0f);  // nothing can be reached any more
    EXPECT_EQ(paragraph.breaker().last_node().position, -1);
    EXPECT_TRUE(paragraph.breaker().feasible_lines().empty());
}

TEST(LineBreaker, LinesWithoutGlueAreNeverFeasible) {
    for (const float width : {399.0f, 400.0f, 401.0f}) {  // loose, exact (NaN ratio), tight
        Paragraph paragraph(player_metrics());
        paragraph.word({width});
        EXPECT_EQ(paragraph.breaker().last_node().position, -1) << width;
    }
}

TEST(LineBreaker, HyphenatedBreakCostsTheHyphenPenalty) {
    // Four words and a hyphenated first piece: boxes 304 + 72.5 + hyphen 3.5 =
    // 380, as in the worked line, plus 1e10, which swallows the 105.9.
    Paragraph paragraph(player_metrics());
    paragraph.words(4, 76.0f).word({72.5f, 50.0f});
    const LinebreakNode* node = &paragraph.breaker().last_node();
    ASSERT_EQ(node->position, 4);
    EXPECT_TRUE(node->hyphenated);
    EXPECT_EQ(node->demerits, 1e10f);
}

// The second line of each case starts after the first break; a word-end
// break drops the space it stood at, a hyphenated one has none to drop.
TEST(LineBreaker, SecondLineGlueAfterEachKindOfBreak) {
    {
        Paragraph paragraph(player_metrics());
        paragraph.words(10, 76.0f);
        EXPECT_EQ(paragraph.breaker().finish(), (Lines{{4, 4, 380.0f}, {9, 4, 380.0f}}));
    }
    {
        Paragraph paragraph(player_metrics());
        paragraph.words(4, 76.0f).word({72.5f, 50.0f}).words(4, 82.5f);
        EXPECT_EQ(paragraph.breaker().finish(), (Lines{{4, 4, 380.0f}, {9, 4, 380.0f}}));
        // The second line starts with the rest of a split word: 300000 more.
        const float second_line = paragraph.breaker().last_node().demerits - 1e10f;
        EXPECT_NEAR(second_line, 300000.0f + 105.916f, 1024.0f);  // float spacing near 1e10
    }
}

TEST(LineBreaker, AChainWithoutHyphensBeatsOneWithThem) {
    // The first line may end after word 4 (ratio 0.79) or after the first
    // piece of word 5 (ratio -0.49, a better fit): the hyphen costs 1e10, so
    // the word end wins, and the second line from it is the one recorded.
    Paragraph paragraph(player_metrics());
    paragraph.words(4, 74.0f).word({78.0f}).word({3.0f, 100.0f}).words(4, 70.0f).word({23.0f});
    EXPECT_EQ(paragraph.breaker().finish(), (Lines{{4, 4, 374.0f}, {10, 4, 383.0f}}));
    EXPECT_LT(paragraph.breaker().last_node().demerits, 1e10f);
}

TEST(LineBreaker, EqualDemeritsKeepTheEarlierNode) {
    // Space 4, stretch 2, shrink 1.5, hyphen 4. Two hyphenated breaks A and B
    // inside word 4 both start chains of 1e10; the lines from them to the end
    // of word 8 differ by a few hundred demerits, which vanish next to 1e10.
    // A stands earlier in the active list, so it is kept.
    const LineMetrics metrics{400.0f, 4.0f, 2.0f, 1.5f, 4.0f};
    Paragraph paragraph(metrics);
    paragraph.words(4, 70.0f).word({97.0f, 5.0f, 50.0f}).words(4, 83.0f);
    const Lines lines = paragraph.breaker().finish();
    EXPECT_EQ(lines, (Lines{{4, 4, 381.0f}, {10, 4, 387.0f}}));
}

// Paragraphs the search within the glue's limits cannot finish: it loses
// every break before the end, and the text after its last break does not fit
// one line, so the whole paragraph is broken again. Five words of 76 make the
// worked line (380 px, 4 glues, 105.9 demerits) in every case.
TEST(LineBreaker, UnfinishedParagraphsAreBrokenAgain) {
    const struct {
        const char* name;
        void (*build)(Paragraph&);
        Lines lines;
    } cases[] = {
        // A 390 px word alone leaves 10 px empty: a loose line, the only way
        // on, since with the next word (10 px) it is 404.7 px at natural
        // spacing and cannot shrink enough. That word then ends the paragraph.
        {"a loose line where nothing fits",
         [](Paragraph& p) { p.words(5, 76.0f).word({390.0f}).word({10.0f}); },
         {{4, 4, 380.0f}, {5, 0, 390.0f}}},
        // The last word alone is wider than the line: it stands alone and
        // overruns, the only place it can.
        {"a last word wider than the line", [](Paragraph& p) { p.words(5, 76.0f).word({450.0f}); }, {{4, 4, 380.0f}}},
        // The first line may end inside word 5 (380 px with the hyphen,
        // within its glue, 1e10 demerits) or after word 4 (318 px at natural
        // spacing: loose). The rest of word 5 (50 px) and the 390 px word
        // each need a loose line of their own either way, and after word 4
        // the whole of word 5 (122.5 px) would need one more: the hyphen
        // costs far less than a loose line, so it wins.
        {"a hyphen before another loose line",
         [](Paragraph& p) {
             p.words(4, 76.0f).word({72.5f, 50.0f}).word({390.0f}).word({10.0f});
         },
         {{4, 4, 380.0f}, {5, 0, 50.0f}, {6, 0, 390.0f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Paragraph paragraph(player_metrics());
        c.build(paragraph);
        EXPECT_FALSE(paragraph.breaker().rest_fits());
        EXPECT_EQ(paragraph.breaker().finish(), c.lines);
    }
}

TEST(LineBreaker, DeepChainsAreReleasedWithoutRecursion) {
    // Half a million lines of two words each.
    const LineMetrics metrics{100.0f, 4.0f, 2.0f, 1.5f, 4.0f};
    {
        Paragraph paragraph(metrics);
        paragraph.words(1'000'000, 48.0f);
        EXPECT_EQ(paragraph.breaker().finish().size(), 500'000u);
    }
    SUCCEED();
}

}  // namespace
}  // namespace typeset
