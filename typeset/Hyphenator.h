#pragma once
// Break points of single words: the dictionary's hyphenation points and the
// word's own hyphens.
//
// A Hyphenator keeps its scratch buffers (the zero-terminated copy of the
// word, the library's mark buffer) between words so that they are allocated
// once. Break points are byte positions within the word after which it may be
// split; they are ascending, always lie before the word's last byte and after
// the last byte of a UTF-8 character, never inside one.
//
// - A point at a byte "-" is the word's own hyphen ("mother-|in-law"): a
//   line broken there shows that hyphen and needs no other. It is a point
//   when the hyphen follows something other than hyphens and is followed by
//   something other than a hyphen, so "--" breaks only after its second
//   dash and a leading "-5" does not break at all.
// - The dictionary's points come from its patterns, which are lower case: a
//   word written all in capitals ("HYPHENATION") is looked up in lower case.
//   Words with any lower-case letter are looked up as written, so a
//   capitalised word matches fewer patterns than its lower-case form. A
//   dictionary point next to a hyphen is dropped: the hyphen is the break.
// Without a dictionary (null) only the word's own hyphens are points.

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
    void add_own_hyphens(std::string_view word);

    HyphenDict* dictionary_;            // not owned; may be null
    std::vector<char> word_;            // the word's bytes (folded to lower case) and a zero byte
    std::vector<char> marks_;           // one mark per byte (or per character), plus 5 spare
    std::vector<std::int32_t> breaks_;  // the answer of the last call
};

}  // namespace typeset
