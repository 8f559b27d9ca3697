// Layouts of real prose, checked by what must hold of any layout rather than
// by stored answers: fragments cover the words, widths add up, no drawn line
// is wider than the column, and wherever the total-fit search finishes the
// paragraph (the text after its last break fits one line) the lines are
// exactly those a slow search over every pair of breaks finds, every one of
// them within its glue's limits.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestDictionary.h"
#include "support/TestFont.h"
#include "typeset/FontCodepoints.h"
#include "typeset/LineBreaker.h"
#include "typeset/Typesetter.h"

namespace typeset {
namespace {

// Between them these hold leading blanks and a trailing line end to trim, a tab between words, a
// word with its own hyphen, multi-byte punctuation, very long words, and a paragraph of one word,
// which has no glue at all.
const std::vector<std::string> paragraphs = {
    "The lantern swung from the lowest bough of the oak, and its light fell in "
    "uneven circles on the moss. Nobody in Fernhollow remembered who had hung it "
    "there, though everyone agreed it had always been lit by nightfall.",

    "  Marta counted the coins twice before she believed them: forty-two silver "
    "pieces, three of them stamped with a crown she did not recognise. \"Where did "
    "you find these?\" she asked, but the boy only shrugged and looked at the river.\n",

    "Extraordinary circumstances demand unconventional preparations; nevertheless, "
    "the apothecary's apprentice hesitated, weighing responsibility against "
    "curiosity, intelligibility against incomprehensibility.",

    "Rain.",

    "The caf\xC3\xA9 by the bridge served nothing but tea \xE2\x80\x94 black, green, or "
    "smoked over pine \xE2\x80\x94 and the owner\xE2\x80\x99s daughter wrote each order "
    "on a slate with a stub of chalk that never seemed to grow any shorter.",

    "Up the hill, past the mill,\tthrough the gate and over the stile; down the "
    "lane where the hedges lean, and you will come to the house with the green "
    "door, which is never locked and never quite shut.",
};

// Space, or one of the five control characters from tab to carriage return. Bytes of multi-byte
// characters never match: they are negative where char is signed and above '\r' where it is not.
bool is_separator(char byte) {
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

// One font, column and size to lay text out with. `advance` must return the same unscaled widths
// as `font` has, because the checks recompute fragment widths from it; font_name serves failure
// messages only.
struct Setting {
    const char* font_name;
    std::shared_ptr<const Font> font;
    int (*advance)(int codepoint);
    float line_width;
    float font_size;
};

// Multiplying by 7 modulo 21 leaves only 0, 7 or 14, so characters are 10, 17 or 24 wide depending
// on the codepoint modulo 3. For example "-" (45) gives 10 and "a" (97) gives 17.
int varied_advance(int codepoint) {
    return 10 + (codepoint * 7) % 21;
}

// The texts here are well-formed UTF-8: a character's length follows from
// its first byte.
std::size_t character_length(char first) {
    // Without the cast a signed char such as 0xC3 would be negative, pass the first comparison and
    // count as one byte.
    const auto byte = static_cast<unsigned char>(first);
    return byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
}

int codepoint_at(std::string_view text, std::size_t k) {
    const std::size_t length = character_length(text[k]);
    const auto first = static_cast<unsigned char>(text[k]);
    // The shift leaves the payload bits of the first byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four. For C3 A9 that gives 3, and the loop then makes (3 << 6) | 0x29 = 0xE9.
    int codepoint = length == 1 ? first : first & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) codepoint = (codepoint << 6) | (text[k + i] & 0x3F);
    return codepoint;
}

// The advance the font gives a character: codepoints the font was not loaded
// with take the advance of "?".
int advance_of_character(const Setting& setting, int codepoint) {
    const std::span<const int> loaded = font_codepoints();
    return setting.advance(std::find(loaded.begin(), loaded.end(), codepoint) != loaded.end() ? codepoint : '?');
}

// Seven widths with two fonts, and one larger size, make 15 settings. The narrow columns are there
// to defeat the total-fit search on long words, the wide ones to let it finish.
std::vector<Setting> settings() {
    std::vector<Setting> all;
    for (const float width : {400.0f, 250.0f, 150.0f, 600.0f, 100.0f, 800.0f, 1000.0f}) {
        all.push_back({"varied", testing::make_varied_font(), varied_advance, width, 14.0f});
        all.push_back({"plain", testing::make_plain_font(), testing::plain_advance, width, 14.0f});
    }
    all.push_back({"varied", testing::make_varied_font(), varied_advance, 400.0f, 22.0f});
    return all;
}

// Recomputes from the text and the setting what a layout should contain, and compares. Fragment
// positions are byte offsets into the trimmed text, both ends inclusive. The setting and the
// layout are held by reference, so both must outlive the check.
class LayoutCheck {
public:
    LayoutCheck(const Setting& setting, std::string_view text, const ParagraphLayout& layout)
        : setting_(setting),
          text_(trim_paragraph(text)),
          layout_(layout),
          scale_(setting.font_size / static_cast<float>(testing::test_base_size)),
          metrics_(LineMetrics::for_font_size(setting.line_width, setting.font_size,
                                              static_cast<float>(setting.advance('-')) * scale_)) {}

    // Walks the text and the fragments in step: separators are skipped, and each word must use up
    // the next fragments in order. A text with no words therefore needs an empty fragment list.
    void fragments_cover_the_words() const {
        std::size_t fragment = 0;
        std::size_t k = 0;
        while (k < text_.size()) {
            if (is_separator(text_[k])) {
                ++k;
                continue;
            }
            std::size_t end = k;
            while (end < text_.size() && !is_separator(text_[end])) ++end;
            fragment = covers_word(fragment, k, end);
            k = end;
        }
        EXPECT_EQ(fragment, layout_.fragments.size()) << "fragments beyond the last word";
    }

    // Sums character advances for fragments, then fragment widths for records. Widths may differ
    // by a thousandth, since the order of float additions can differ; glue counts must match
    // exactly.
    void widths_add_up() const {
        for (const Fragment& fragment : layout_.fragments) {
            float sum = 0.0f;
            for (auto k = static_cast<std::size_t>(fragment.first); k <= static_cast<std::size_t>(fragment.last);
                 k += character_length(text_[k]))
                sum += static_cast<float>(advance_of_character(setting_, codepoint_at(text_, k))) * scale_;
            EXPECT_NEAR(fragment.width, sum, 1e-3f * sum);
        }
        std::int32_t first = 0;
        for (const LayoutLine& line : layout_.lines) {
            // Records must ascend and hold at least one fragment each. These are assertions
            // because measure_line indexes the fragments with the record's bounds.
            ASSERT_GE(line.last_fragment, first);
            ASSERT_LT(line.last_fragment, static_cast<std::int32_t>(layout_.fragments.size()));
            const Measure measure = measure_line(first, line.last_fragment);
            EXPECT_NEAR(line.width, measure.width, 1e-3f * measure.width);
            EXPECT_EQ(line.glue_count, measure.glues);
            first = line.last_fragment + 1;
        }
    }

    // Holds only for paragraphs the total-fit search finishes. A record without glue fails here
    // whatever its width, because its ratio divides by zero and is infinite or NaN.
    void every_line_is_feasible() const {
        for (const LayoutLine& line : layout_.lines) {
            const float ratio = adjustment_ratio(line.width, line.glue_count);
            EXPECT_GE(ratio, -1.0f) << "line ending at fragment " << line.last_fragment;
            EXPECT_LE(ratio, 1.0f) << "line ending at fragment " << line.last_fragment;
        }
    }

    // Every record that has glue keeps it within its shrink; the fallback
    // search may stretch it beyond its limit, never squeeze it.
    void no_line_is_squeezed() const {
        for (const LayoutLine& line : layout_.lines) {
            // With no glue there is nothing to squeeze, and a single word wider than the column
            // would give minus infinity.
            if (line.glue_count == 0) continue;
            EXPECT_GE(adjustment_ratio(line.width, line.glue_count), -1.0f)
                << "line ending at fragment " << line.last_fragment;
        }
    }

    // Draws the layout as ParagraphLayout.h tells a drawer to, measuring
    // where each line's last glyph ends: no line may end past the column
    // unless it holds one fragment that is wider by itself.
    void drawn_lines_fit() const {
        const auto& fragments = layout_.fragments;
        const auto& lines = layout_.lines;
        const float tolerance = 1e-4f * setting_.line_width;  // rounding of the summed gaps
        // `k` is the record being drawn, or lines.size() once the records are used up and the
        // remaining text is set. `x` is where the next fragment starts, while `extent` is where
        // the last glyph ended, so a gap added after a fragment never counts towards the line's
        // width.
        std::size_t k = 0;
        float x = 0.0f;
        std::size_t on_line = 0;
        float extent = 0.0f;
        auto check_line = [&](std::size_t last) {
            if (on_line == 1 && extent > setting_.line_width) return;  // one fragment, too wide alone
            EXPECT_LE(extent, setting_.line_width + tolerance) << "line ending at fragment " << last;
        };
        for (std::size_t j = 0; j < fragments.size(); ++j) {
            const bool ends_record = k < lines.size() && j == static_cast<std::size_t>(lines[k].last_fragment);
            x += fragments[j].width;
            ++on_line;
            extent = x;
            if (ends_record) {
                // A hyphen is drawn only where a word was split at the line's end; a fragment that
                // ends in the text's own hyphen already includes it in its width.
                if (fragments[j].hyphenated && !fragments[j].own_hyphen) extent += metrics_.hyphen_width;
                check_line(j);
                ++k;
                x = 0.0f;
                on_line = 0;
                continue;
            }
            // The next fragment continues the same word, so no gap goes between them.
            if (fragments[j].hyphenated) continue;
            // Shares the column's leftover among the gaps: a record 370 wide with 3 glues in a
            // column of 400 gets 10 for each. The division is sound for a correct glue_count: a
            // gap is reached only between two words of one record, which means at least one glue.
            x += k < lines.size() && justified(k) ? (setting_.line_width - lines[k].width) / lines[k].glue_count
                                                  : metrics_.space;
        }
        // Text after the last record forms one more line. When the last record ends the paragraph,
        // on_line is 0 and nothing is left to check.
        if (on_line > 0) check_line(fragments.size() - 1);
    }

    // Whether the text after the last of `lines` fits one line at natural spacing.
    bool rest_fits(const std::vector<LayoutLine>& lines) const {
        const std::int32_t count = static_cast<std::int32_t>(layout_.fragments.size());
        const std::int32_t first = lines.empty() ? 0 : lines.back().last_fragment + 1;
        if (first >= count) return true;
        const Measure rest = measure_line(first, count - 1);
        return static_cast<float>(rest.glues) * metrics_.space + rest.width <= metrics_.line_width;
    }

    // Every break against every earlier break, no active list.
    std::vector<LayoutLine> slow_search() const {
        const std::int32_t count = static_cast<std::int32_t>(layout_.fragments.size());
        std::vector<std::optional<Node>> nodes(static_cast<std::size_t>(count));
        std::int32_t last = -1;
        for (std::int32_t c = 0; c < count; ++c) {
            // Infeasible lines cost infinity, which is never below this starting maximum, so
            // `previous` stays -2 unless some feasible line ends here.
            Node best{std::numeric_limits<float>::max(), -2};
            for (std::int32_t a = -1; a < c; ++a) {
                // No chain of feasible lines reaches this break, so none can continue from it.
                if (a >= 0 && !nodes[static_cast<std::size_t>(a)]) continue;
                const float demerits =
                    line_demerits(a, c, a >= 0 ? nodes[static_cast<std::size_t>(a)]->demerits : 0.0f);
                // The strict comparison settles ties in favour of the earliest break.
                if (demerits < best.demerits) best = Node{demerits, a};
            }
            // The node stays empty, which shuts this break out of later chains.
            if (best.previous == -2) continue;
            nodes[static_cast<std::size_t>(c)] = best;
            // The chain is finally read back from the last reachable break, whatever its demerits;
            // the text after it is the unrecorded last line.
            last = c;
        }
        std::vector<LayoutLine> lines;
        for (std::int32_t n = last; n >= 0; n = nodes[static_cast<std::size_t>(n)]->previous) {
            const Measure measure = measure_line(nodes[static_cast<std::size_t>(n)]->previous + 1, n);
            // The chain is followed from its end to the start, so inserting at the front puts the
            // records in reading order. The line starts one fragment after the previous break, and
            // -1 makes that fragment 0.
            lines.insert(lines.begin(), LayoutLine{n, measure.glues, measure.width});
        }
        return lines;
    }

private:
    struct Measure {
        float width;
        std::int32_t glues;
    };
    struct Node {
        float demerits;
        std::int32_t previous;  // -1: the paragraph start
    };

    // Record k spreads its glue when text follows it, or when it is the last
    // line and would not fit at natural spacing.
    bool justified(std::size_t k) const {
        const LayoutLine& line = layout_.lines[k];
        if (static_cast<std::size_t>(line.last_fragment) + 1 < layout_.fragments.size()) return true;
        return static_cast<float>(line.glue_count) * metrics_.space + line.width > setting_.line_width;
    }

    // Checks that consecutive fragments starting at `fragment` cover the bytes from begin up to,
    // not including, end, and returns the index after the last one used. Bytes 0 to 12 split after
    // 6 and 9 need fragments 0-6, 7-9 and 10-12, the first two marked hyphenated. Every turn uses
    // up a fragment or returns, so a bad layout cannot loop forever.
    std::size_t covers_word(std::size_t fragment, std::size_t begin, std::size_t end) const {
        auto expected_first = static_cast<std::int32_t>(begin);
        while (true) {
            if (fragment >= layout_.fragments.size()) {
                ADD_FAILURE() << "no fragment for byte " << expected_first;
                return fragment;
            }
            const Fragment& piece = layout_.fragments[fragment++];
            EXPECT_EQ(piece.first, expected_first);
            const bool ends_word = piece.last == static_cast<std::int32_t>(end) - 1;
            EXPECT_EQ(piece.hyphenated, !ends_word) << "fragment " << fragment - 1;
            if (!ends_word && piece.last + 1 < static_cast<std::int32_t>(text_.size())) {
                // UTF-8 continuation bytes have 10 as their top bits; one of them right after a
                // break would mean a character was cut in two.
                const auto next = static_cast<unsigned char>(text_[static_cast<std::size_t>(piece.last) + 1]);
                EXPECT_NE(next & 0xC0, 0x80) << "fragment " << fragment - 1 << " splits a character";
            }
            // Stops as well at a fragment that runs beyond the word, leaving the caller to go on
            // with the next word.
            if (ends_word || piece.last >= static_cast<std::int32_t>(end)) return fragment;
            expected_first = piece.last + 1;
        }
    }

    // Fragments first..last as one line: boxes (and the hyphen at its end) and glues.
    Measure measure_line(std::int32_t first, std::int32_t last) const {
        Measure measure{0.0f, 0};
        for (auto j = first; j <= last; ++j) {
            measure.width += layout_.fragments[static_cast<std::size_t>(j)].width;
            // A glue lies before a fragment that starts a new word. The first fragment is exempt
            // since its predecessor is on the line above, and a hyphenated predecessor means the
            // word continues: [20] [30, split] [10] has one glue, not two.
            if (j > first && !layout_.fragments[static_cast<std::size_t>(j) - 1].hyphenated) ++measure.glues;
        }
        const Fragment& end = layout_.fragments[static_cast<std::size_t>(last)];
        if (end.hyphenated && !end.own_hyphen) measure.width += metrics_.hyphen_width;
        return measure;
    }

    // How far the glue has to give, as a share of its limit: -1 is fully shrunk, 0 natural, 1
    // fully stretched. With 5 glues and a shrink of 4, a natural width of 410 in a column of 400
    // gives -10 / 20 = -0.5.
    float adjustment_ratio(float width, std::int32_t glues) const {
        const float natural = static_cast<float>(glues) * metrics_.space + width;
        const float difference = metrics_.line_width - natural;
        const float give = difference <= 0.0f ? metrics_.shrink : metrics_.stretch;
        return difference / (static_cast<float>(glues) * give);
    }

    // Demerits of the chain through a to c, or infinity when the line a..c is infeasible.
    float line_demerits(std::int32_t a, std::int32_t c, float before) const {
        const Measure line = measure_line(a + 1, c);
        const float ratio = adjustment_ratio(line.width, line.glues);
        // Written as a negated range so that NaN is rejected too; that is the ratio of a line
        // without glue that fills the column exactly.
        if (!(ratio >= -1.0f && ratio <= 1.0f)) return std::numeric_limits<float>::infinity();
        // Grows with the cube of the ratio: half the allowed give costs 12.5, all of it 100.
        const float badness = std::fabs(ratio) * std::fabs(ratio) * std::fabs(ratio) * 100.0f;
        // Squared below, this adds 1e10 to a line that ends inside a word, while the badness term
        // is at most 110 * 110 = 12100. Hyphens are thus used only when they are close to
        // unavoidable.
        const float penalty = layout_.fragments[static_cast<std::size_t>(c)].hyphenated ? 100000.0f : 0.0f;
        float demerits = penalty * penalty + (badness + 10.0f) * (badness + 10.0f);
        // Extra cost when the line above ended inside a word as well, or after a hyphen in it.
        if (a >= 0 && layout_.fragments[static_cast<std::size_t>(a)].hyphenated) demerits += 300000.0f;
        // Added last on purpose to the result: near 1e10 neighbouring floats are 1024 apart, so
        // regrouping these sums can round differently and change which break wins.
        return demerits + before;
    }

    const Setting& setting_;
    std::string_view text_;
    const ParagraphLayout& layout_;
    // Must stay declared before metrics_, whose initializer multiplies the hyphen's advance by it;
    // members are initialized in order of declaration.
    float scale_;
    LineMetrics metrics_;
};

// Lets the tests prove that both branches of check_layout were taken and that lines were really
// broken, rather than passing on trivial layouts.
struct Tally {
    std::size_t lines = 0;        // records made
    std::size_t finished = 0;     // paragraphs the total-fit search finished
    std::size_t fallen_back = 0;  // paragraphs it could not finish
};

// Checks one layout and counts it in `tally`.
void check_layout(const Setting& setting, const Typesetter& typesetter, const std::string& text, Tally& tally) {
    const auto layout = typesetter.typeset(text, setting.line_width, setting.font_size);
    const LayoutCheck check(setting, text, layout);
    check.fragments_cover_the_words();
    check.widths_add_up();
    check.drawn_lines_fit();
    check.no_line_is_squeezed();
    // Needs the fragments alone, so it can run before it is known which search made the records.
    const auto total_fit = check.slow_search();
    // If the text left after the slow search does not fit one line, there is no exact answer to
    // compare with, and only the general checks above apply.
    if (check.rest_fits(total_fit)) {
        check.every_line_is_feasible();
        EXPECT_EQ(layout.lines, total_fit);
        ++tally.finished;
    } else {
        ++tally.fallen_back;
    }
    tally.lines += layout.lines.size();
}

TEST(LayoutInvariants, RealParagraphs) {
    const auto dictionary = testing::real_dictionary();
    ASSERT_NE(dictionary, nullptr);
    Tally tally;
    for (const Setting& setting : settings()) {
        const Typesetter typesetter(setting.font, dictionary);
        for (std::size_t p = 0; p < paragraphs.size(); ++p) {
            SCOPED_TRACE(std::string(setting.font_name) + " font, width " + std::to_string(setting.line_width) +
                         ", size " + std::to_string(setting.font_size) + ", paragraph " + std::to_string(p));
            check_layout(setting, typesetter, paragraphs[p], tally);
        }
    }
    // Both kinds of paragraph are really checked.
    EXPECT_GE(tally.finished, 20u);
    // Out of 90 layouts, six paragraphs in 15 settings.
    EXPECT_GE(tally.fallen_back, 10u);
}

// Words of letters, punctuation and multi-byte characters, between runs of
// every kind of separator, from a fixed seed.
std::string random_paragraph(std::mt19937& random) {
    // Characters of one to four bytes. The plain "-" puts hyphens anywhere in a word, at its start
    // and end and in runs.
    static const std::vector<std::string> characters = {"a",
                                                        "e",
                                                        "i",
                                                        "o",
                                                        "u",
                                                        "n",
                                                        "t",
                                                        "r",
                                                        "s",
                                                        "l",
                                                        "h",
                                                        "p",
                                                        "g",
                                                        "y",
                                                        "T",
                                                        "Q",
                                                        ",",
                                                        ".",
                                                        "'",
                                                        "-",
                                                        "\xC3\xA9",
                                                        "\xE2\x80\x94",
                                                        "\xE2\x80\x99",
                                                        "\xF0\x9F\x8C\xBF"};
    // The single space is listed three times in nine, so a third of the picks are ordinary spaces.
    static const std::vector<std::string> separators = {" ", " ", " ", "  ", "\t", "\n", "\v", "\f", " \r\n"};
    std::uniform_int_distribution<std::size_t> word_count(1, 80);
    std::uniform_int_distribution<std::size_t> word_length(1, 16);
    std::uniform_int_distribution<std::size_t> character(0, characters.size() - 1);
    std::uniform_int_distribution<std::size_t> separator(0, separators.size() - 1);
    // About a quarter of the texts start with separators, and as many end with them, which
    // exercises the trimming.
    std::string text = random() % 4 == 0 ? separators[separator(random)] : "";
    const std::size_t words = word_count(random);
    for (std::size_t w = 0; w < words; ++w) {
        if (w > 0) text += separators[separator(random)];
        const std::size_t length = word_length(random);
        for (std::size_t c = 0; c < length; ++c) text += characters[character(random)];
    }
    if (random() % 4 == 0) text += separators[separator(random)];
    return text;
}

TEST(LayoutInvariants, RandomParagraphs) {
    const auto dictionary = testing::real_dictionary();
    ASSERT_NE(dictionary, nullptr);
    // The generator's numbers are fixed by the standard, but how the distributions map them is
    // not, so the texts can differ between standard libraries. The minimum counts below leave room
    // for that.
    std::mt19937 random(20261215);
    const auto all = settings();
    Tally tally;
    for (int round = 0; round < 1000; ++round) {
        // Cycles through the 15 settings, giving each at least 66 of the 1000 texts.
        const Setting& setting = all[static_cast<std::size_t>(round) % all.size()];
        const std::string text = random_paragraph(random);
        SCOPED_TRACE("round " + std::to_string(round) + ": \"" + text + "\"");
        check_layout(setting, Typesetter(setting.font, dictionary), text, tally);
        // After an early stop the counts below are partial and may fail as well; the first failure
        // is the one to read.
        if (HasFailure()) break;  // one failing text is enough to read
    }
    // Random words of up to 16 characters often leave no feasible break;
    // enough texts of both kinds still break into lines.
    EXPECT_GE(tally.lines, 200u);
    EXPECT_GE(tally.finished, 100u);
    EXPECT_GE(tally.fallen_back, 100u);
}

TEST(LayoutInvariants, TheProseReallyBreaksIntoLines) {
    // Guards the table above against checking only trivial layouts.
    const auto dictionary = testing::real_dictionary();
    const Typesetter typesetter(testing::make_varied_font(), dictionary);
    std::size_t lines = 0;
    std::size_t hyphenated_line_ends = 0;
    // Three columns and six paragraphs make 18 layouts for the two minimum counts below.
    for (const float width : {250.0f, 400.0f, 600.0f}) {
        for (const auto& text : paragraphs) {
            const auto layout = typesetter.typeset(text, width, 14.0f);
            lines += layout.lines.size();
            for (const auto& line : layout.lines)
                hyphenated_line_ends += layout.fragments[static_cast<std::size_t>(line.last_fragment)].hyphenated;
        }
    }
    EXPECT_GE(lines, 20u);
    // At least one record has to end inside a word or after its own hyphen, so that the hyphen
    // rules are really exercised.
    EXPECT_GE(hyphenated_line_ends, 1u);
}

}  // namespace
}  // namespace typeset
