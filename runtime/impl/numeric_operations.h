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
// machine.

#include "runtime/impl/command.h"
#include "runtime/impl/value.h"

#include <cstdint>

namespace ink::runtime::internal {

// Runs binary operator `command` in operation kind `kind` (boolean, uint32,
// int32 or float32) on `left` and `right`. `rng` is the runner's random
// state, advanced by "rnd". Operators the kind does not support fail with
// "Operation for value not supported!".
value numeric_operation(Command command, value_type kind, const value& left, const value& right, std::uint32_t& rng);

} // namespace ink::runtime::internal
