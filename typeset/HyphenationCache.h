#pragma once
// Break points of the words a typesetter has already seen.
//
// A word's break points depend only on the word (and the dictionary, fixed
// for the cache's life), and a story repeats its words endlessly, while
// asking the dictionary costs several times more than the whole line break
// search. So the points are remembered, in bounded memory: entries live in
// two generations of at most `generation_size` words each. New words enter
// the current generation; when it is full it becomes the previous one and
// the old previous one is dropped. A word found in the previous generation
// moves back into the current one, so the words a story keeps using stay.
// Words longer than `longest_word` bytes are never kept. With the defaults
// the cache holds at most 8192 words, well under a megabyte.
//
// Not safe for use from two threads at once (the player typesets on its main
// thread only).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "typeset/Hyphenator.h"

namespace typeset {

class HyphenationCache {
public:
    static constexpr std::size_t default_generation_size = 4096;
    static constexpr std::size_t longest_word = 64;

    explicit HyphenationCache(HyphenDict* dictionary, std::size_t generation_size = default_generation_size);

    // The word's break points (see Hyphenator); valid until the next call.
    std::span<const std::int32_t> break_points(std::string_view word);

    // Words held, both generations.
    std::size_t size() const { return current_.size() + previous_.size(); }

private:
    struct WordHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view word) const { return std::hash<std::string_view>{}(word); }
    };
    using Generation = std::unordered_map<std::string, std::vector<std::int32_t>, WordHash, std::equal_to<>>;

    std::span<const std::int32_t> keep(std::string word, std::vector<std::int32_t> points);

    Hyphenator hyphenator_;
    std::size_t generation_size_;
    Generation current_;
    Generation previous_;
};

}  // namespace typeset
