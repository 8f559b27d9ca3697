#pragma once
// A look at a pattern dictionary's bytes before libhyphen sees them.
//
// The library trusts its input: some lines that a dictionary may contain make
// it write outside its buffers, at load time or later while hyphenating. We
// accept only the plain dictionary format, which every ordinary dictionary
// uses, and refuse a whole file at its first line outside it:
// - the first line names the encoding and fits the library's 20-byte name
//   buffer (so the library reads it whole);
// - every other line fits the library's 100-byte line buffer (likewise);
// - a line starting with "%" is a comment and may hold anything;
// - a line starting with one of the keywords (LEFTHYPHENMIN, RIGHTHYPHENMIN,
//   COMPOUNDLEFTHYPHENMIN, COMPOUNDRIGHTHYPHENMIN, NEXTLEVEL) is a setting;
//   NOHYPHEN must end with a line end and list no empty entry;
// - any other line is blank or a pattern: letters (any byte above the space
//   but "/", "." and the digits) with digits between them, optionally opened
//   and closed by ".", and nothing but white space after it. The "/" of the
//   non-standard replacement syntax is refused wherever it stands, since the
//   library looks for it in the whole line; so is a digit before the opening
//   ".", a "." inside the letters and a line of digits without letters.
// The library tells lines apart by prefix ("LEFTHYPHENMIN2" is a setting too),
// and so does this check.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace typeset {

// The first line of a dictionary the library cannot be trusted with.
struct UnsafeDictionaryLine {
    std::size_t number;  // counted from 1
    std::string reason;  // what is wrong, in a few words
};

// The first unsafe line of the dictionary text `contents`, if any.
std::optional<UnsafeDictionaryLine> find_unsafe_dictionary_line(std::string_view contents);

}  // namespace typeset
