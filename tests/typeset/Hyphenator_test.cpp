#include "typeset/Hyphenator.h"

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
        {"hyphenation", {1, 5}},    // hy-phen-ation
        {"hyphenation,", {1, 5}},   // punctuation is part of the word
        {"Hyphenation", {5}},       // no case folding: the capital matches fewer patterns
        {"paragraph", {3}},         // para-graph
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

TEST(Hyphenator, NeverSplitsAMultiByteCharacter) {
    // Patterns that allow a break after every character; the word mixes one-,
    // two- and three-byte characters.
    const auto dictionary = testing::pattern_dictionary("a1\n\xC3\xA9" "1\n\xE2\x82\xAC" "1\nb1");
    ASSERT_NE(dictionary, nullptr);
    Hyphenator hyphenator(dictionary.get());
    // a é € b: bytes 0 | 1 2 | 3 4 5 | 6; breaks after the last byte of each
    // character but the last.
    EXPECT_EQ(points_of(hyphenator, "a\xC3\xA9\xE2\x82\xAC" "b"), (Points{0, 2, 5}));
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

} // namespace
} // namespace typeset
