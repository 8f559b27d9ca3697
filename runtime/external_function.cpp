/*
 * Moves arguments and results between the story's evaluation stack and the C++ types of host
 * functions. For each call, pop_arguments checks the count and fills an array, the to_ conversions
 * turn its values into parameters, and one of the push functions leaves the result on the same
 * stack. Numeric and text conversions throw for value types they do not accept. Text created on
 * the way is stored in the string table.
 */
#include "runtime/external_function.h"

#include <cstring>
#include <stdexcept>

#include "runtime/impl/list_table.h"
#include "runtime/impl/stack.h"
#include "runtime/impl/string_table.h"

namespace ink::runtime::external {

using internal::value;
using internal::value_type;

namespace {

[[noreturn]] void wrong_type() {
    throw std::runtime_error("External function argument has an unsupported type!");
}

bool is_number(const value& argument) {
    switch (argument.type()) {
        case value_type::boolean:
        case value_type::uint32:
        case value_type::int32:
        case value_type::float32:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::int32_t to_int32(const value& argument) {
    // Floats are handled first so that they truncate toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (argument.type() == value_type::float32) return static_cast<std::int32_t>(argument.get_float());
    if (!is_number(argument)) wrong_type();
    return argument.cast_int32();
}

std::uint32_t to_uint32(const value& argument) {
    switch (argument.type()) {
        case value_type::float32:
            // Going through a 64-bit integer makes negative floats wrap: -1.0 becomes 4294967295.
            // Casting a negative float of -1 or below straight to an unsigned type is undefined.
            return static_cast<std::uint32_t>(static_cast<std::int64_t>(argument.get_float()));
        case value_type::int32:
            return static_cast<std::uint32_t>(argument.get_int32());
        case value_type::boolean:
        case value_type::uint32:
            return argument.cast_uint32();
        default:
            wrong_type();
    }
}

float to_float(const value& argument) {
    if (!is_number(argument)) wrong_type();
    return argument.cast_float();
}

bool to_bool(const value& argument, const internal::list_table& lists) {
    // No type check happens here; the value itself decides, with the list table at hand for lists.
    return argument.to_bool(&lists);
}

const char* to_text(const value& argument, internal::string_table& strings) {
    if (argument.type() == value_type::string) return argument.get_string();
    // is_number accepts booleans, so they are excluded separately: a boolean has no text form here
    // and throws.
    if (!is_number(argument) || argument.type() == value_type::boolean) wrong_type();
    internal::text_buffer buffer;
    std::string_view text = argument.toStr(buffer);
    // The text was formatted with a local buffer, so it is copied to outlive this function. The
    // extra byte holds the terminating zero.
    char* copy = strings.create(text.size() + 1);
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

void pop_arguments(internal::basic_eval_stack& stack, std::uint8_t count, std::uint8_t expected, value* out) {
    // Checked before the first pop, so a mismatch leaves the stack untouched and out unwritten.
    if (count != expected)
        throw std::runtime_error("External function called with a different number of arguments than it takes!");
    // The last argument is on top, so the array is filled from the back: with three arguments,
    // out[2], out[1], then out[0].
    for (std::uint8_t i = count; i > 0; --i) out[i - 1] = stack.pop();
}

void push_result(internal::basic_eval_stack& stack, const value& result) {
    stack.push(result);
}

void push_void(internal::basic_eval_stack& stack) {
    // A void function still pushes a value, keeping the rule of one result per call.
    stack.push(value{value_type::void_result});
}

void push_text(internal::basic_eval_stack& stack, std::string_view text, internal::string_table& strings) {
    // Copied because the view may refer to a temporary returned by the host callable.
    char* copy = strings.create(text.size() + 1);
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    stack.push(value{copy, internal::string_origin::allocated});
}

}  // namespace ink::runtime::external
