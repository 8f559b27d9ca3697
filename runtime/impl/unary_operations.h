#pragma once
// Unary operators on booleans, numbers and (for "!") texts: "!", "_" (negation), "FLOOR",
// "CEILING" and "INT". There is no promotion here: each operator accepts the
// kinds listed below and fails with "Operation for value not supported!" on
// any other (list and flag operands go to list_operations.h instead).
//
//   "!"        boolean: not b; uint32, int32, float32: boolean (value == 0);
//              string: boolean (the text is empty)
//   "_"        boolean: int32 0 or -1; int32: wrapping negation; float32: sign flipped
//   "FLOOR"    boolean, uint32, int32: unchanged; float32: rounded down
//   "CEILING"  boolean, uint32, int32: unchanged; float32: rounded up
//   "INT"      boolean: int32 0 or 1; uint32, int32: int32 of the same bits;
//              float32: truncated toward zero, saturated at the int32 range,
//              and 0 for a NaN, so no float makes the conversion undefined

#include "runtime/impl/story_format.h"
#include "runtime/impl/value.h"

namespace ink::runtime::internal {

value unary_operation(Command command, const value& operand);

}  // namespace ink::runtime::internal
