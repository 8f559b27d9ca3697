/*
 * Resolves a binary operator on text. listInt is split off first and looks up a flag, while the
 * other operators bring both operands to text views and then compare, search or join them. Only
 * joining writes a new string.
 */
#include "runtime/impl/string_operations.h"

#include "runtime/impl/failure.h"
#include "runtime/impl/list_table.h"
#include "runtime/impl/string_table.h"
#include "runtime/impl/text_contains.h"

#include <cstring>
#include <stdexcept>
#include <string_view>

namespace ink::runtime::internal {
namespace {

// The left text, then the right text, then the terminating zero, in one new
// string of the string table.
value concatenate(std::string_view left, std::string_view right, string_table& strings) {
    // Joining "ab" and 7 takes 2 + 1 characters and one for the terminating zero, so 4 are
    // requested.
    char* text = strings.create(left.size() + right.size() + 1);
    std::memcpy(text, left.data(), left.size());
    std::memcpy(text + left.size(), right.data(), right.size());
    text[left.size() + right.size()] = '\0';
    // The origin tells later users of the value, such as basic_stream::mark, that the string table
    // holds this text.
    return value(text, string_origin::allocated);
}

// "listInt": the flag of the named list whose stored value is the number.
value flag_from_name_and_value(const value& left, const value& right, const list_table& lists) {
    if (left.type() != value_type::string)
        fail("list_flag construction needs the list name as string as first argument!");
    if (right.type() != value_type::int32)
        fail("list_flag construction needs the flag numeric value as second argument!");
    const list_flag list = lists.find_list(left.get_string());
    return value(lists.flag_from_value(list.list_index, right.get_int32()));
}

}  // namespace

value string_operation(Command command, const value& left, const value& right, string_table& strings,
                       const list_table& lists) {
    // Must come before the conversion to text, since the flag's stored value is needed as an
    // int32.
    if (command == Command::LIST_INT) {
        return flag_from_name_and_value(left, right, lists);
    }
    // The views may point into these buffers, so the buffers must live until the switch is done,
    // and each operand needs its own.
    text_buffer left_buffer;
    text_buffer right_buffer;
    const std::string_view l = left.toStr(left_buffer);
    const std::string_view r = right.toStr(right_buffer);
    switch (command) {
        case Command::ADD:
            return concatenate(l, r, strings);
        case Command::IS_EQUAL:
            return value(l == r);
        case Command::NOT_EQUAL:
            return value(l != r);
        case Command::HAS:
            return value(text_contains(l, r));
        case Command::HASNT:
            return value(!text_contains(l, r));
        default:
            fail("Operation for value not supported!");
    }
}

}  // namespace ink::runtime::internal
