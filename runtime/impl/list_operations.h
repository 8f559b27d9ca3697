#pragma once
// The operators on lists and list flags: which list-table operation runs for
// which pair of operand kinds, and the kind of value it gives.
//
// A binary operator whose operation kind (from the promotion table) is `list`
// decides by the operands' own kinds: a flag or a list on the left, a flag, a
// list or (for "+" and "-") a number on the right. Results of comparisons,
// "?" and "!?" are booleans; "+", "-" and "L^" give lists or flags as the
// list table's builders do. Operand values are never changed: every list
// result is a new instance in the list table.

#include "runtime/impl/story_format.h"
#include "runtime/impl/value.h"

#include <cstdint>

namespace ink::runtime::internal {

class list_table;

// Runs binary operator `command` whose operation kind `kind` is list or
// list_flag. `rng` is unused by binary list operators and not taken.
value list_binary_operation(Command command, value_type kind, const value& left, const value& right, list_table& lists);

// Runs a unary operator ("!", "LIST_COUNT", "LIST_MIN", "LIST_MAX", "lrnd",
// "LIST_ALL", "LIST_INVERT", "LIST_VALUE") on a list or list_flag operand.
// "lrnd" of a list advances `rng` by one step.
value list_unary_operation(Command command, const value& operand, list_table& lists, std::uint32_t& rng);

// The "range" command: the flags of `list` whose stored values lie in
// [lowest, highest]; each bound is an int32 or a flag (its stored value).
value list_range(const value& list, const value& lowest, const value& highest, list_table& lists);

}  // namespace ink::runtime::internal
