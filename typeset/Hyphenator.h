#pragma once
// Hyphenation points of single words, from a libhyphen dictionary.
//
// A Hyphenator serves one typesetting call: it keeps its scratch buffers
// (the zero-terminated copy of the word, the library's mark buffer) between
// words so that a paragraph allocates them once. Break points are byte
// positions within the word after which it may be split with a hyphen; they
// are ascending and always lie before the word's last byte and after the last
// byte of a UTF-8 character, never inside one. Without a dictionary (null)
// a word has no break points.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <hyphen.h>

namespace typeset {

class Hyphenator {
public:
    explicit Hyphenator(HyphenDict* dictionary);

    // The word's break points; valid until the next call.
    std::span<const std::int32_t> break_points(std::string_view word);

private:
    void run_library(std::string_view word);
    void collect_by_character(std::string_view word, std::size_t mark_count);
    void collect_by_byte(std::string_view word, std::size_t mark_count);

    HyphenDict* dictionary_;            // not owned; may be null
    std::vector<char> word_;            // the word's bytes and a zero byte
    std::vector<char> marks_;           // one mark per byte (or per character), plus 5 spare
    std::vector<std::int32_t> breaks_;  // the answer of the last call
};

} // namespace typeset
