#pragma once
// Binary operators whose operation kind is `string`: a text meets a text or
// a number.
//
// Each operand is first turned into text with the value's toStr (a string as
// it is, a number in its text form), so the text "5" equals the int32 5 and
// "a" + 1.5 is "a1.5". Concatenation makes a new string in the string table;
// every other result is a boolean, except "listInt", which builds a list flag
// from a list's name and a flag's stored value.

#include "runtime/impl/story_format.h"
#include "runtime/impl/value.h"

namespace ink::runtime::internal {

class list_table;
class string_table;

// Runs binary operator `command` in operation kind string: "+", "==", "!=",
// "?", "!?" and "listInt"; any other fails with
// "Operation for value not supported!".
value string_operation(Command command, const value& left, const value& right, string_table& strings,
                       const list_table& lists);

}  // namespace ink::runtime::internal
