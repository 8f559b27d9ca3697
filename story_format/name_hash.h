#pragma once
// The 32-bit hash by which story files name variables, knots, containers,
// external functions and list flags: the compiler writes it into the hash
// table and the instructions, the runtime looks names up by it.

#include <cstdint>
#include <string_view>

namespace ink::story_format {

// Bytes count as signed 8-bit numbers.
constexpr std::uint32_t name_hash(std::string_view name) noexcept {
    std::uint32_t h = 37;
    for (char byte : name) {
        auto c = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(byte)));
        h = (c * 76963u) ^ (h * 54059u);
    }
    return h;
}
// Zero-terminated form, for names that come from the story file.
constexpr std::uint32_t name_hash(const char* name) noexcept {
    return name_hash(std::string_view{name});
}

}  // namespace ink::story_format
