#pragma once
// Binary operators whose operation kind is a number: boolean, uint32, int32
// or float32 (the kind chosen by the promotion table).
//
// The operands are first brought to the operation's kind with the value's
// numeric_cast. Integer arithmetic is 32-bit two's complement and wraps on
// overflow, unsigned arithmetic is modulo 2^32, float arithmetic is single
// precision. Booleans follow their own rules: "+" is a logical or and "*" a
// logical and (both give booleans), while "-", "/" and "%" compute on 0 and 1
// and give int32. Integer and unsigned division or remainder by zero fail
// with "Division by zero", and -2147483648 divided by (or modulo) -1 fails
// with "Integer overflow in division", rather than leaving the result to the
// machine. Float "%" is the remainder with the sign of the dividend (C's
// fmodf), and "&&" and "||" take a float as true when it is not zero.

#include "runtime/impl/story_format.h"
#include "runtime/impl/value.h"

#include <cstdint>
#include <limits>

namespace ink::runtime::internal {

// Runs binary operator `command` in operation kind `kind` (boolean, uint32,
// int32 or float32) on `left` and `right`. `rng` is the runner's random
// state, advanced by "rnd". Operators the kind does not support fail with
// "Operation for value not supported!".
value numeric_operation(Command command, value_type kind, const value& left, const value& right, std::uint32_t& rng);

// The arithmetic and comparisons of two int32 operands, the bulk of a
// story's calculations, worked out without the promotion table into
// `result`. Returns false, leaving `result` alone, for the other operators
// and for a division that must fail: those take the general path (with the
// same results and messages).
[[gnu::always_inline]] inline bool int32_operation(Command command, std::int32_t left, std::int32_t right,
                                                   value& result) {
    // Wrapping arithmetic on the bit patterns, as the general path does.
    const auto l = static_cast<std::uint32_t>(left);
    const auto r = static_cast<std::uint32_t>(right);
    const bool divisible = right != 0 && !(left == std::numeric_limits<std::int32_t>::min() && right == -1);
    switch (command) {
        case Command::ADD:
            result = value(static_cast<std::int32_t>(l + r));
            return true;
        case Command::SUBTRACT:
            result = value(static_cast<std::int32_t>(l - r));
            return true;
        case Command::MULTIPLY:
            result = value(static_cast<std::int32_t>(l * r));
            return true;
        case Command::DIVIDE:
            if (divisible) result = value(left / right);
            return divisible;
        case Command::MOD:
            if (divisible) result = value(left % right);
            return divisible;
        case Command::IS_EQUAL:
            result = value(left == right);
            return true;
        case Command::NOT_EQUAL:
            result = value(left != right);
            return true;
        case Command::GREATER_THAN:
            result = value(left > right);
            return true;
        case Command::LESS_THAN:
            result = value(left < right);
            return true;
        case Command::GREATER_THAN_OR_EQUALS:
            result = value(left >= right);
            return true;
        case Command::LESS_THAN_OR_EQUALS:
            result = value(left <= right);
            return true;
        default:
            return false;
    }
}

}  // namespace ink::runtime::internal
