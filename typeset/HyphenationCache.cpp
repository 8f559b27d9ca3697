/*
 * Answers repeated words from two hash maps and asks the hyphenator only when both miss, or when a
 * word is too long to keep.
 */
#include "typeset/HyphenationCache.h"

#include <utility>

namespace typeset {

HyphenationCache::HyphenationCache(HyphenDict* dictionary, std::size_t generation_size)
    : hyphenator_(dictionary),
      generation_size_(generation_size == 0 ? 1 : generation_size) {
}

std::span<const std::int32_t> HyphenationCache::break_points(std::string_view word) {
    if (word.size() > longest_word) return hyphenator_.break_points(word);
    if (const auto found = current_.find(word); found != current_.end()) return found->second;
    if (const auto found = previous_.find(word); found != previous_.end()) {
        // Taken out before keep() runs, because keep() may replace previous_; the key and points
        // are then moved rather than copied.
        auto node = previous_.extract(found);
        return keep(std::move(node.key()), std::move(node.mapped()));
    }
    const auto points = hyphenator_.break_points(word);
    return keep(std::string(word), std::vector<std::int32_t>(points.begin(), points.end()));
}

std::span<const std::int32_t> HyphenationCache::keep(std::string word, std::vector<std::int32_t> points) {
    // With a size of 2, the third new word retires the first two to previous_.
    if (current_.size() >= generation_size_) {
        previous_ = std::move(current_);
        current_ = Generation{};
    }
    return current_.emplace(std::move(word), std::move(points)).first->second;
}

}  // namespace typeset
