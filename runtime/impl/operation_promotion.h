#pragma once
// Which typed operation two operands meet in.
//
// The table maps the kinds of a binary operator's two operands (the operand
// kinds 0 to 8 of `value_type`) to the kind of the operation that runs;
// `none` means the pair is not supported. It is stored as 81 32-bit entries,
// row-major, the entry for kinds a and b at index a + 9 * b, and it is
// symmetric, so operand order never matters for the lookup. Kinds above 8
// (newlines, markers, frames) never meet in an operation.
//
// Notable cells: uint32 with int32 is unsupported (the story cannot say which
// sign the host meant); two list flags meet as lists; a boolean never meets a
// string, while every number does.

#include "runtime/impl/value.h"

#include <array>
#include <cstdint>

namespace ink::runtime::internal {

// Number of operand kinds, none (0) to string (8).
inline constexpr std::uint32_t operand_kind_count = 9;

namespace promotion_detail {
constexpr std::uint32_t n = 0;  // unsupported
constexpr std::uint32_t d = static_cast<std::uint32_t>(value_type::divert);
constexpr std::uint32_t b = static_cast<std::uint32_t>(value_type::boolean);
constexpr std::uint32_t u = static_cast<std::uint32_t>(value_type::uint32);
constexpr std::uint32_t i = static_cast<std::uint32_t>(value_type::int32);
constexpr std::uint32_t f = static_cast<std::uint32_t>(value_type::float32);
constexpr std::uint32_t l = static_cast<std::uint32_t>(value_type::list);
constexpr std::uint32_t g = static_cast<std::uint32_t>(value_type::list_flag);
constexpr std::uint32_t s = static_cast<std::uint32_t>(value_type::string);
}  // namespace promotion_detail

// Rows and columns in value_type order: none, divert, boolean, uint32, int32,
// float32, list, list_flag, string.
inline constexpr std::array<std::uint32_t, operand_kind_count* operand_kind_count> promotion_table = [] {
    using namespace promotion_detail;
    return std::array<std::uint32_t, 81>{
        n, n, n, n, n, n, n, n, n,  // none
        n, d, n, n, n, n, n, n, n,  // divert
        n, n, b, u, i, f, l, g, n,  // boolean
        n, n, u, u, n, f, l, g, s,  // uint32
        n, n, i, n, i, f, l, g, s,  // int32
        n, n, f, f, f, f, n, n, s,  // float32
        n, n, l, l, l, n, l, l, n,  // list
        n, n, g, g, g, n, l, l, n,  // list_flag
        n, n, n, s, s, s, n, n, s,  // string
    };
}();

// The kind of the operation for operands of kinds `left` and `right`, or
// `none` when the pair is not supported.
constexpr value_type promote(value_type left, value_type right) noexcept {
    const auto a = static_cast<std::uint32_t>(left);
    const auto b = static_cast<std::uint32_t>(right);
    if (a >= operand_kind_count || b >= operand_kind_count) {
        return value_type::none;
    }
    return static_cast<value_type>(promotion_table[a + operand_kind_count * b]);
}

}  // namespace ink::runtime::internal
