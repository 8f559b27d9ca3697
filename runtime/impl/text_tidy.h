#pragma once
// How white space in the story's text is tidied, and what counts as white.
//
// Text is built from many small pieces (story strings, numbers, the text of
// functions), each of which may start or end with spaces, so the joined text
// is tidied once it is whole: no white space at the start or after a line
// feed, one line feed for several, one white-space character for a run of
// them (the last of the run). Lines and strings keep a single space at their
// very end, which the caller may still drop; choice texts lose it, since a
// choice is offered on a line of its own.
//
// The three tests of white space differ on purpose, and each rule names the
// one it uses: tidying and visibility go by `is_white_space`; the
// stream's rules for newlines and glue know only space, tab and line feed;
// a line counts as having content past its end only for characters other
// than space and tab (a line feed there is content).

#include <cstdint>
#include <string_view>

namespace ink::runtime::internal {

enum class space_at_end { keep, drop };

// The bytes the C library's `isspace` accepts in the "C" locale, which the
// program never leaves: space, and tab, line feed, vertical tab, form feed
// and carriage return (9 to 13). Compared directly, because tidying asks for
// every byte of every line and a library call per byte was most of the cost
// of `getline`; bytes from 0x80 up are never white space.
constexpr bool is_white_space(char c) {
    return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

// Tidies `text[0, length)` in place and returns its new length. With
// `space_at_end::drop` a white-space character that ends the text goes too.
std::uint32_t tidy_text(char* text, std::uint32_t length, space_at_end at_end);
// Whether tidying would leave `text[0, length)` as it is.
bool is_tidy(const char* text, std::uint32_t length, space_at_end at_end);

// Whether `text` (null counts as empty) holds only spaces, tabs and line feeds.
bool is_blank_text(const char* text);
// Whether `text` holds a character that is not `is_white_space` (none when null).
bool has_visible_text(std::string_view text);
bool has_visible_text(const char* text);
// Whether `text` holds a character other than space and tab.
bool has_content_text(const char* text);

}  // namespace ink::runtime::internal
