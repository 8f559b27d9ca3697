#include "typeset/Typesetter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestDictionary.h"
#include "support/TestFont.h"
#include "typeset/LineBreaker.h"

namespace typeset {
namespace {

// With the plain test font at size 14 every printable byte but "-", "?" and
// " " is 7 px wide; bytes without a glyph measure as "?", 10.5 px.
constexpr float size = 14.0f;
constexpr float letter = 7.0f;
constexpr float fallback = 10.5f;
constexpr float apostrophe = 5.25f;  // "’"

using Fragments = std::vector<Fragment>;
using Lines = std::vector<LayoutLine>;

Typesetter plain_typesetter(SharedHyphenDictionary dictionary = {}) {
    return Typesetter(testing::make_plain_font(), std::move(dictionary));
}

TEST(Typesetter, GlueAndScaleAtSizeFourteen) {
    const auto metrics = LineMetrics::for_font_size(400.0f, size, 3.5f);
    EXPECT_FLOAT_EQ(metrics.space, 4.6666667f);
    EXPECT_FLOAT_EQ(metrics.stretch, 2.3333333f);
    EXPECT_FLOAT_EQ(metrics.shrink, 1.5555556f);
    // scale 14 / 32 = 0.4375 of each advance
    const auto layout = plain_typesetter().typeset("a", 400.0f, size);
    ASSERT_EQ(layout.fragments.size(), 1u);
    EXPECT_EQ(layout.fragments[0].width, 16 * 0.4375f);
}

TEST(Typesetter, CutsWordsFromTheTrimmedText) {
    const struct {
        const char* name;
        std::string text;
        Fragments fragments;
    } cases[] = {
        {"empty", "", {}},
        {"only trimmable white space", "  \t\r\n ", {}},
        {"only a vertical tab", "\v", {}},
        {"leading spaces and a trailing line feed",
         "  ab cd\n",
         {{0, 1, 2 * letter, false}, {3, 4, 2 * letter, false}}},
        {"a run of separators", "ab \t  cd", {{0, 1, 2 * letter, false}, {6, 7, 2 * letter, false}}},
        {"vertical tab and form feed separate",
         "ab\vcd\fe",
         {{0, 1, 2 * letter, false}, {3, 4, 2 * letter, false}, {6, 6, letter, false}}},
        {"a vertical tab is not trimmed", "\vab\f", {{1, 2, 2 * letter, false}}},
        {"a one-byte word", "x", {{0, 0, letter, false}}},
        {"punctuation stays with its word", "yes, no.", {{0, 3, 4 * letter, false}, {5, 7, 3 * letter, false}}},
        {"a UTF-8 character is one character", "caf\xC3\xA9", {{0, 4, 4 * letter, false}}},
        {"a curly apostrophe measures by its own advance", "it\xE2\x80\x99s", {{0, 5, 3 * letter + apostrophe, false}}},
        {"a character the font lacks measures as the fallback, once",
         "a\xF0\x9F\x8C\xBF",
         {{0, 4, letter + fallback, false}}},
        {"a malformed byte measures as the fallback",
         "a\xC3"
         "b\x80",
         {{0, 3, 2 * letter + 2 * fallback, false}}},
        {"a sequence cut short by the end of the text", "a\xE2\x80", {{0, 2, letter + 2 * fallback, false}}},
        {"a control byte is part of a word",
         "a\x01"
         "b",
         {{0, 2, 2 * letter + fallback, false}}},
    };
    const auto typesetter = plain_typesetter();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(typesetter.typeset(c.text, 400.0f, size).fragments, c.fragments);
    }
}

TEST(Typesetter, TrimsOnlySpacesTabsAndLineEnds) {
    const struct {
        std::string text;
        std::string trimmed;
    } cases[] = {
        {"  ab \r\n", "ab"},
        {"\tab\tcd\t", "ab\tcd"},
        {"\vab\f", "\vab\f"},
        {" \n ", " \n "},  // nothing else: kept whole
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(trim_paragraph(c.text), c.trimmed);
}

TEST(Typesetter, HyphenationPointsCutAWordIntoFragments) {
    const auto layout = plain_typesetter(testing::real_dictionary()).typeset("hyphenation", 400.0f, size);
    const Fragments expected{{0, 1, 2 * letter, true}, {2, 5, 4 * letter, true}, {6, 10, 5 * letter, false}};
    EXPECT_EQ(layout.fragments, expected);
}

// Whatever bytes a word holds, its fragments must cover it exactly, in order,
// and only its last fragment may end the word.
TEST(Typesetter, OddBytesStillCoverEachWord) {
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string text;
        std::vector<std::pair<std::int32_t, std::int32_t>> words;
    } cases[] = {
        {"an embedded zero byte", "hyphen\0ation typesetting"s, {{0, 11}, {13, 23}}},
        {"a lone continuation byte first", "\x80hyphenation"s, {{0, 11}}},
        {"invalid lead bytes",
         "hyph\xFF\xFE"
         "enation"s,
         {{0, 12}}},
        {"a truncated character last", "hyphenation\xC3"s, {{0, 11}}},
        {"a word longer than any pattern", std::string(500, 'q') + " end", {{0, 499}, {501, 503}}},
    };
    const auto typesetter = plain_typesetter(testing::real_dictionary());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fragments = typesetter.typeset(c.text, 400.0f, size).fragments;
        std::size_t next = 0;
        for (const auto& [first, last] : c.words) {
            std::int32_t expected_first = first;
            while (next < fragments.size()) {
                const Fragment& fragment = fragments[next++];
                EXPECT_EQ(fragment.first, expected_first);
                EXPECT_EQ(fragment.hyphenated, fragment.last != last);
                if (fragment.last >= last) break;
                expected_first = fragment.last + 1;
            }
            EXPECT_EQ(fragments[next - 1].last, last);
        }
        EXPECT_EQ(next, fragments.size());
    }
}

TEST(Typesetter, EveryWordIsOneFragmentWithoutDictionary) {
    const auto layout = plain_typesetter().typeset("hyphenation typesetting", 400.0f, size);
    const Fragments expected{{0, 10, 11 * letter, false}, {12, 22, 11 * letter, false}};
    EXPECT_EQ(layout.fragments, expected);
}

// Words of four letters are 28 px; with one glue the natural width of
// "abcd efgh" is 56 + 4.6667. The line is recorded only when its glue need
// not stretch more than 2.3333 or shrink more than 1.5556 px. Narrower than
// that the two words cannot share a line, and each gets its own.
TEST(Typesetter, ALineIsRecordedOnlyWithinItsGlue) {
    const struct {
        float line_width;
        Lines lines;
    } cases[] = {
        {63.0f, {{1, 1, 8 * letter}}},     // stretched almost fully
        {63.01f, {}},                      // would have to stretch further: one unrecorded line
        {60.6667f, {{1, 1, 8 * letter}}},  // natural
        {59.12f, {{1, 1, 8 * letter}}},    // shrunk almost fully
        {59.10f, {{0, 0, 4 * letter}}},    // too tight: "efgh" goes on a line of its own
        {400.0f, {}},                      // a paragraph that fits with room to spare has no records
    };
    const auto typesetter = plain_typesetter();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line_width);
        const auto layout = typesetter.typeset("abcd efgh", c.line_width, size);
        EXPECT_EQ(layout.fragments.size(), 2u);
        EXPECT_EQ(layout.lines, c.lines);
    }
}

TEST(Typesetter, TheSpaceGlyphAndSeparatorRunsPlayNoPart) {
    const auto typesetter = plain_typesetter();
    const auto single = typesetter.typeset("abcd efgh", 63.0f, size);
    const auto run = typesetter.typeset("abcd \t \v efgh", 63.0f, size);
    EXPECT_EQ(single.lines, run.lines);
    EXPECT_EQ(run.lines.size(), 1u);
}

TEST(Typesetter, AWordAloneOnALineIsNeverRecorded) {
    // Exactly as wide as the line, but a line without glue cannot be justified.
    EXPECT_TRUE(plain_typesetter().typeset("abcdefgh", 8 * letter, size).lines.empty());
}

TEST(Typesetter, FullLinesAreRecordedAndAShortLastLineIsNot) {
    // Ten words of 4 letters; at width 95 only three of them make a feasible
    // line: 84 px of boxes and two glues stretched from 4.67 to 5.5 px.
    const std::string text = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj";
    const auto layout = plain_typesetter().typeset(text, 95.0f, size);
    ASSERT_EQ(layout.fragments.size(), 10u);
    const Lines expected{{2, 2, 12 * letter}, {5, 2, 12 * letter}, {8, 2, 12 * letter}};
    EXPECT_EQ(layout.lines, expected);  // "jjjj" stays on the unrecorded last line
}

TEST(Typesetter, AWordWiderThanTheLineStandsAloneOnItsLine) {
    // The long word (140 px) makes every line through it too tight, so the
    // search that keeps lines within their glue loses every break there. The
    // paragraph is broken again: the full lines stay as they were (84 px and
    // two glues), the long word overruns on a line of its own, and the three
    // words after it (93.3 px at natural spacing) make the last line.
    const std::string text = "aaaa bbbb cccc dddd eeee ffff " + std::string(20, 'x') + " gggg hhhh iiii";
    const auto layout = plain_typesetter().typeset(text, 95.0f, size);
    EXPECT_EQ(layout.fragments.size(), 10u);
    const Lines expected{{2, 2, 12 * letter}, {5, 2, 12 * letter}, {6, 0, 20 * letter}};
    EXPECT_EQ(layout.lines, expected);
}

TEST(Typesetter, ALineEndingInsideAWordCountsItsHyphen) {
    // "xx" may break between its letters. At width 90 the only first line
    // ends after the first x, with the hyphen (3.5 px) in its width; the next
    // line starts with the rest of the word and keeps all its glue.
    const auto typesetter = plain_typesetter(testing::pattern_dictionary("x1x"));
    const std::string text =
        "aaaa bbbb cc"
        "xx"
        "dd eeee ffff gggg";
    const auto layout = typesetter.typeset(text, 90.0f, size);
    ASSERT_EQ(layout.fragments.size(), 7u);
    EXPECT_TRUE(layout.fragments[2].hyphenated);
    const Lines expected{{2, 2, 11 * letter + 3.5f}, {5, 2, 11 * letter}};
    EXPECT_EQ(layout.lines, expected);
}

TEST(Typesetter, AWordsOwnHyphenBreaksWithoutASecondOne) {
    // "well-" is 4 letters and the hyphen's own glyph: 31.5 px. The first
    // line "aaaa bbbb well-" is 87.5 px and two glues, 96.83 at natural
    // spacing: it fits 97 px. Had the break added a hyphen (3.5 px more) the
    // line would need to shrink beyond its glue and could not be chosen.
    // "known cccc" (67.7 px) fits the last line.
    const auto layout = plain_typesetter().typeset("aaaa bbbb well-known cccc", 97.0f, size);
    const Fragments fragments{{0, 3, 4 * letter, false, false},
                              {5, 8, 4 * letter, false, false},
                              {10, 14, 4 * letter + 3.5f, true, true},
                              {15, 19, 5 * letter, false, false},
                              {21, 24, 4 * letter, false, false}};
    EXPECT_EQ(layout.fragments, fragments);
    EXPECT_FALSE(layout.fragments[2].adds_hyphen());
    EXPECT_EQ(layout.lines, (Lines{{2, 2, 12 * letter + 3.5f}}));
}

TEST(Typesetter, WordsInCapitalsAreHyphenatedLikeLowerCase) {
    // The pattern x1y breaks between x and y; words all in capitals are
    // looked up in lower case, words with a lower-case letter as written.
    const auto typesetter = plain_typesetter(testing::pattern_dictionary("x1y"));
    const auto layout = typesetter.typeset("AAXYBB aaxybb AaXYBB", 400.0f, size);
    const Fragments expected{{0, 2, 3 * letter, true},
                             {3, 5, 3 * letter, false},
                             {7, 9, 3 * letter, true},
                             {10, 12, 3 * letter, false},
                             {14, 19, 6 * letter, false}};
    EXPECT_EQ(layout.fragments, expected);
}

TEST(Typesetter, AdvancesComeFromTheGlyphTableAlone) {
    // Without atlas rectangles the window library would measure every glyph
    // as the first one (the space, 40); the typesetter reads the table.
    const auto complete = testing::make_plain_font();  // owns the glyphs the bare copy points at
    auto bare = std::make_shared<Font>(*complete);
    bare->recs = nullptr;
    const Typesetter typesetter(bare, {});
    const auto layout = typesetter.typeset("ab-c caf\xC3\xA9", 400.0f, size);
    const Fragments expected{
        {0, 2, 2 * letter + 3.5f, true, true}, {3, 3, letter, false, false}, {5, 9, 4 * letter, false, false}};
    EXPECT_EQ(layout.fragments, expected);
    EXPECT_EQ(typesetter.hyphen_width(size), 3.5f);
}

TEST(Typesetter, FontsThatFailedToLoadMeasureNothing) {
    const auto loaded = testing::make_plain_font();  // owns the glyphs `unloaded` points at
    auto unloaded = std::make_shared<Font>(*loaded);
    unloaded->baseSize = 0;  // glyph data left behind, but no size to scale it by
    const std::shared_ptr<const Font> fonts[] = {std::make_shared<const Font>(), unloaded, nullptr};
    for (const auto& font : fonts) {
        const Typesetter typesetter(font, {});
        const auto layout = typesetter.typeset("some words here", 400.0f, size);
        ASSERT_EQ(layout.fragments.size(), 3u);
        for (const auto& fragment : layout.fragments) EXPECT_EQ(fragment.width, 0.0f);
    }
}

TEST(Typesetter, CallsAreIndependent) {
    const auto typesetter = plain_typesetter(testing::real_dictionary());
    const std::string text = "The lantern swung in the hollow, and the fern uncurled.";
    const auto first = typesetter.typeset(text, 120.0f, size);
    typesetter.typeset("something else entirely", 50.0f, 20.0f);
    const auto again = typesetter.typeset(text, 120.0f, size);
    EXPECT_EQ(first.fragments, again.fragments);
    EXPECT_EQ(first.lines, again.lines);
}

}  // namespace
}  // namespace typeset
