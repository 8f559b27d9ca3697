#include "typeset/Hyphenator.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestDictionary.h"
#include "typeset/HyphenDictionary.h"

namespace typeset {
namespace {

using Points = std::vector<std::int32_t>;

Points points_of(Hyphenator& hyphenator, std::string_view word) {
    const auto points = hyphenator.break_points(word);
    return Points(points.begin(), points.end());
}

TEST(HyphenDictionary, MissingFileGivesAnEmptyHolder) {
    EXPECT_EQ(load_hyphen_dictionary("/nonexistent/hyph_xx.dic"), nullptr);
}

TEST(Hyphenator, RealEnglishWords) {
    const auto dictionary = testing::real_dictionary();
    ASSERT_NE(dictionary, nullptr);
    Hyphenator hyphenator(dictionary.get());
    const struct {
        std::string word;
        Points points;
    } cases[] = {
        {"hyphenation", {1, 5}},   // hy-phen-ation
        {"hyphenation,", {1, 5}},  // punctuation is part of the word
        {"Hyphenation", {5}},      // no case folding: the capital matches fewer patterns
        {"paragraph", {3}},        // para-graph
        {"a", {}},
        {"an", {}},
        // UTF-8: the dictionary marks characters; r|é|sumés breaks after é's last byte.
        {"r\xC3\xA9sum\xC3\xA9s", {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(points_of(hyphenator, c.word), c.points);
    }
}

TEST(Hyphenator, WithoutDictionaryNoWordBreaks) {
    Hyphenator hyphenator(nullptr);
    EXPECT_TRUE(points_of(hyphenator, "hyphenation").empty());
}

TEST(Hyphenator, AWordBreaksAfterItsOwnHyphens) {
    Hyphenator hyphenator(nullptr);  // no dictionary: only the hyphens in the text
    const struct {
        std::string word;
        Points points;
    } cases[] = {
        {"mother-in-law", {6, 9}},
        {"well-known,", {4}},
        {"x-", {}},  // the hyphen ends the word: nothing follows to break from
        {"-5", {}},  // a leading sign, not a hyphen between parts
        {"--x", {}},
        {"x--y", {2}},  // a double dash breaks after its second dash only
        {"x---y", {3}},
        {"caf\xC3\xA9-au-lait", {5, 8}},  // after the hyphen, never inside the é
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(points_of(hyphenator, c.word), c.points);
    }
}

TEST(Hyphenator, CompoundsMergeTheirHyphensWithTheDictionarysPoints) {
    // Whatever the dictionary makes of a compound, the answer stays one
    // ascending list, holds every hyphen between parts, and never breaks
    // just before a hyphen (that would set "well-" as "wel-" and "l-").
    const auto dictionary = testing::real_dictionary();
    ASSERT_NE(dictionary, nullptr);
    Hyphenator hyphenator(dictionary.get());
    for (const std::string word : {"computer-generated", "twenty-first-century", "re-entered", "seventy-three-year-old",
                                   "hyphenation-hyphenation"}) {
        SCOPED_TRACE(word);
        const Points points = points_of(hyphenator, word);
        for (std::size_t i = 1; i < points.size(); ++i) EXPECT_LT(points[i - 1], points[i]);
        for (std::size_t i = 0; i + 1 < word.size(); ++i) {
            const bool listed = std::find(points.begin(), points.end(), static_cast<std::int32_t>(i)) != points.end();
            if (word[i] == '-') {
                EXPECT_TRUE(listed) << "hyphen at " << i;
            }
            if (word[i + 1] == '-') {
                EXPECT_FALSE(listed) << "break before the hyphen at " << i + 1;
            }
        }
        EXPECT_GT(points.size(), static_cast<std::size_t>(std::count(word.begin(), word.end(), '-')))
            << "the dictionary found nothing in the parts";
    }
}

TEST(Hyphenator, WordsInCapitalsUseTheLowerCasePatterns) {
    const auto patterns = testing::pattern_dictionary("x1y");
    ASSERT_NE(patterns, nullptr);
    Hyphenator hyphenator(patterns.get());
    const struct {
        std::string word;
        Points points;
    } cases[] = {
        {"axyb", {1}},
        {"AXYB", {1}},   // all capitals: looked up as "axyb"
        {"AXYB,", {1}},  // punctuation does not stop a word being all capitals
        {"AxYB", {}},    // a lower-case letter: looked up as written, and "xY" is no pattern
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(points_of(hyphenator, c.word), c.points);
    }

    const auto dictionary = testing::real_dictionary();
    ASSERT_NE(dictionary, nullptr);
    Hyphenator english(dictionary.get());
    const Points lower = points_of(english, "hyphenation");
    EXPECT_EQ(points_of(english, "HYPHENATION"), lower);
    EXPECT_FALSE(lower.empty());
}

TEST(Hyphenator, NeverSplitsAMultiByteCharacter) {
    // Patterns that allow a break after every character; the word mixes one-,
    // two- and three-byte characters.
    const auto dictionary = testing::pattern_dictionary(
        "a1\n\xC3\xA9"
        "1\n\xE2\x82\xAC"
        "1\nb1");
    ASSERT_NE(dictionary, nullptr);
    Hyphenator hyphenator(dictionary.get());
    // a é € b: bytes 0 | 1 2 | 3 4 5 | 6; breaks after the last byte of each
    // character but the last.
    EXPECT_EQ(points_of(hyphenator,
                        "a\xC3\xA9\xE2\x82\xAC"
                        "b"),
              (Points{0, 2, 5}));
}

TEST(Hyphenator, BuffersAreReusedAcrossWordsOfAnyLength) {
    const auto dictionary = testing::real_dictionary();
    ASSERT_NE(dictionary, nullptr);
    Hyphenator hyphenator(dictionary.get());
    const std::string long_word(300, 'x');
    EXPECT_NO_THROW(points_of(hyphenator, long_word));
    EXPECT_EQ(points_of(hyphenator, "hyphenation"), (Points{1, 5}));
    EXPECT_TRUE(points_of(hyphenator, "").empty());
}

}  // namespace
}  // namespace typeset
