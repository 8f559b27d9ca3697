#pragma once
// Little-endian words: the byte order of story files and snapshot records.
//
// Assembled byte by byte, so they read and write the same on any host and at
// any alignment; compilers turn each into one plain load or store on a
// little-endian machine.

#include <cstdint>
#include <string_view>
#include <vector>

namespace ink::story_format {

[[gnu::always_inline]] inline std::uint32_t load_word(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

[[gnu::always_inline]] inline std::uint16_t load_half(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

inline void store_word(std::uint8_t* out, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(word >> (8 * i));
}

inline void append_word(std::vector<std::uint8_t>& out, std::uint32_t word) {
    std::uint8_t bytes[4];
    store_word(bytes, word);
    out.insert(out.end(), bytes, bytes + 4);
}

inline void append_half(std::vector<std::uint8_t>& out, std::uint16_t half) {
    out.push_back(static_cast<std::uint8_t>(half));
    out.push_back(static_cast<std::uint8_t>(half >> 8));
}

// A text as the story format stores it: its bytes, then a zero.
inline void append_text(std::vector<std::uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// The same number written in the other byte order.
constexpr std::uint16_t swap_half(std::uint16_t v) {
    return static_cast<std::uint16_t>((v >> 8) | (v << 8));
}
constexpr std::uint32_t swap_word(std::uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

}  // namespace ink::story_format
