#pragma once
// Reading text as characters: one UTF-8 sequence at a time, decoded the way
// the window library decodes what it draws, so that measuring, drawing and
// the reveal agree on where each character starts and what it is.
//
// A lead byte followed by all its continuation bytes yields its codepoint and
// length; anything else (a stray continuation byte, a lead byte of no known
// length, a sequence cut short by another byte or by the end of the text)
// yields '?' and length 1, so a decoder always advances by at least one byte
// and never reads past the end of the view.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace typeset {

struct DecodedCharacter {
    int codepoint = 0;
    int length = 1;  // bytes, 1 to 4
};

inline constexpr int kReplacementCodepoint = '?';  // what a malformed sequence reads as

// A byte that continues a sequence (10xxxxxx) and so starts no character.
constexpr bool is_continuation_byte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The character that starts at byte `at` of `text` (`at` < text.size()).
DecodedCharacter decode_character(std::string_view text, std::size_t at);

// The characters of `text` (malformed bytes count one each).
std::int32_t character_count(std::string_view text);

}  // namespace typeset
