/*
 * Checks that remembering answers never changes them. The first test asks a cache with generations
 * of three words and a plain Hyphenator over the same dictionary for the same words, and wants
 * equal points. The second uses size() to see what the cache stores.
 */
#include "typeset/HyphenationCache.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestDictionary.h"
#include "typeset/Hyphenator.h"

namespace typeset {
namespace {

using Points = std::vector<std::int32_t>;

template <typename Source>
Points points_of(Source& source, std::string_view word) {
    // Copied into a vector so that the two sources' answers compare by value.
    const auto points = source.break_points(word);
    return Points(points.begin(), points.end());
}

const std::vector<std::string> words = {
    "hyphenation",   "paragraph",    "lantern",       "mother-in-law",         "HYPHENATION", "a", "",
    "extraordinary", "apothecary's", "nevertheless,", "r\xC3\xA9sum\xC3\xA9s", "Fernhollow",
};

TEST(HyphenationCache, AnswersAsTheDictionaryDoesWhileItForgets) {
    const auto dictionary = testing::real_dictionary();
    ASSERT_NE(dictionary, nullptr);
    Hyphenator fresh(dictionary.get());
    HyphenationCache cache(dictionary.get(), 3);  // generations of three words: forgets all the time
    for (int round = 0; round < 3; ++round) {
        // With twelve words, round 0 visits each once, round 1 the odd indices twice (1, 3 ... 11,
        // 1 ...) and round 2 indices 2, 5, 8, 11 three times.
        for (std::size_t i = 0; i < words.size(); ++i) {
            // Each round in another order, so that words come back from
            // either generation or from nowhere.
            const std::string& word = words[(i * (round + 1) + static_cast<std::size_t>(round)) % words.size()];
            SCOPED_TRACE("round " + std::to_string(round) + ": " + word);
            EXPECT_EQ(points_of(cache, word), points_of(fresh, word));
            EXPECT_LE(cache.size(), 6u);
        }
    }
}

TEST(HyphenationCache, KeepsRepeatedWordsOnceAndLongWordsNever) {
    const auto dictionary = testing::real_dictionary();
    ASSERT_NE(dictionary, nullptr);
    HyphenationCache cache(dictionary.get());
    for (int i = 0; i < 5; ++i) cache.break_points("hyphenation");
    EXPECT_EQ(cache.size(), 1u);
    // One byte over the limit: the word is still accepted, but the size stays 1.
    const std::string long_word(HyphenationCache::longest_word + 1, 'x');
    cache.break_points(long_word);
    EXPECT_EQ(cache.size(), 1u);
}

}  // namespace
}  // namespace typeset
