/*
 * Decodes text one UTF-8 sequence at a time; counting steps by each decoded length, so both agree
 * on where a character starts.
 */
#include "typeset/Utf8.h"

namespace typeset {
DecodedCharacter decode_character(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1};
    int length = 0;
    int codepoint = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codepoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codepoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codepoint = lead & 0x07;
    } else {
        return {kReplacementCodepoint, 1};
    }
    // `at` lies below the size, so this subtraction cannot wrap, and the loop below stays inside
    // the view.
    if (text.size() - at < static_cast<std::size_t>(length)) return {kReplacementCodepoint, 1};
    for (int i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
        if (!is_continuation_byte(static_cast<char>(byte))) return {kReplacementCodepoint, 1};
        // Each continuation byte adds six low bits: E2 80 99 starts as 0x02, becomes 0x80, then
        // 0x2019.
        codepoint = (codepoint << 6) | (byte & 0x3F);
    }
    return {codepoint, length};
}

std::int32_t character_count(std::string_view text) {
    std::int32_t count = 0;
    for (std::size_t at = 0; at < text.size(); at += static_cast<std::size_t>(decode_character(text, at).length))
        ++count;
    return count;
}

}  // namespace typeset
