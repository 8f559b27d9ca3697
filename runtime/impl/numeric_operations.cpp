#include "runtime/impl/numeric_operations.h"

#include "runtime/impl/operation_random.h"

#include <limits>
#include <optional>
#include <stdexcept>

namespace ink::runtime::internal {
namespace {

[[noreturn]] void unsupported()
{
    throw std::runtime_error("Operation for value not supported!");
}

// The operators every numeric kind answers the same way: comparisons, MIN
// and MAX. MIN and MAX keep the left operand only when it strictly wins, so
// a NaN on the left loses to any right operand and a NaN on the right wins.
template <typename T>
std::optional<value> ordered_operation(Command command, T left, T right)
{
    switch (command) {
    case Command::IS_EQUAL: return value(left == right);
    case Command::NOT_EQUAL: return value(left != right);
    case Command::GREATER_THAN: return value(left > right);
    case Command::LESS_THAN: return value(left < right);
    case Command::GREATER_THAN_OR_EQUALS: return value(left >= right);
    case Command::LESS_THAN_OR_EQUALS: return value(left <= right);
    case Command::MIN: return value(left < right ? left : right);
    case Command::MAX: return value(left > right ? left : right);
    default: return std::nullopt;
    }
}

// "&&" and "||" on booleans and integers: each operand by its truthiness.
template <typename T>
std::optional<value> logical_operation(Command command, T left, T right)
{
    switch (command) {
    case Command::AND: return value(left != T{} && right != T{});
    case Command::OR: return value(left != T{} || right != T{});
    default: return std::nullopt;
    }
}

void check_divisor(bool is_zero)
{
    if (is_zero) {
        throw std::runtime_error("Division by zero");
    }
}

void check_signed_division(std::int32_t left, std::int32_t right)
{
    check_divisor(right == 0);
    if (left == std::numeric_limits<std::int32_t>::min() && right == -1) {
        throw std::runtime_error("Integer overflow in division");
    }
}

// Signed arithmetic that wraps: computed on the unsigned bit patterns, whose
// conversion back to int32 is modular.
std::int32_t wrap(std::uint32_t bits)
{
    return static_cast<std::int32_t>(bits);
}

value int32_arithmetic(Command command, std::int32_t left, std::int32_t right, std::uint32_t& rng)
{
    const auto l = static_cast<std::uint32_t>(left);
    const auto r = static_cast<std::uint32_t>(right);
    switch (command) {
    case Command::ADD: return value(wrap(l + r));
    case Command::SUBTRACT: return value(wrap(l - r));
    case Command::MULTIPLY: return value(wrap(l * r));
    case Command::DIVIDE: check_signed_division(left, right); return value(left / right);
    case Command::MOD: check_signed_division(left, right); return value(left % right);
    case Command::RANDOM: return value(random_between(rng, left, right));
    default: unsupported();
    }
}

value int32_operation(Command command, std::int32_t left, std::int32_t right, std::uint32_t& rng)
{
    if (auto result = ordered_operation(command, left, right)) {
        return *result;
    }
    if (auto result = logical_operation(command, left, right)) {
        return *result;
    }
    return int32_arithmetic(command, left, right, rng);
}

value uint32_operation(Command command, std::uint32_t left, std::uint32_t right)
{
    if (auto result = ordered_operation(command, left, right)) {
        return *result;
    }
    if (auto result = logical_operation(command, left, right)) {
        return *result;
    }
    switch (command) {
    case Command::ADD: return value(left + right);
    case Command::SUBTRACT: return value(left - right);
    case Command::MULTIPLY: return value(left * right);
    case Command::DIVIDE: check_divisor(right == 0); return value(left / right);
    case Command::MOD: check_divisor(right == 0); return value(left % right);
    default: unsupported();
    }
}

value float32_operation(Command command, float left, float right)
{
    if (auto result = ordered_operation(command, left, right)) {
        return *result;
    }
    switch (command) {
    case Command::ADD: return value(left + right);
    case Command::SUBTRACT: return value(left - right);
    case Command::MULTIPLY: return value(left * right);
    case Command::DIVIDE: return value(left / right);
    default: unsupported();
    }
}

value boolean_operation(Command command, bool left, bool right)
{
    if (auto result = ordered_operation(command, left, right)) {
        return *result;
    }
    if (auto result = logical_operation(command, left, right)) {
        return *result;
    }
    const std::int32_t l = left ? 1 : 0;
    const std::int32_t r = right ? 1 : 0;
    switch (command) {
    case Command::ADD: return value(left || right);
    case Command::MULTIPLY: return value(left && right);
    case Command::SUBTRACT: return value(l - r);
    case Command::DIVIDE: check_divisor(r == 0); return value(l / r);
    case Command::MOD: check_divisor(r == 0); return value(l % r);
    default: unsupported();
    }
}

} // namespace

value numeric_operation(Command command, value_type kind, const value& left, const value& right, std::uint32_t& rng)
{
    switch (kind) {
    case value_type::boolean: return boolean_operation(command, left.cast_bool(), right.cast_bool());
    case value_type::uint32: return uint32_operation(command, left.cast_uint32(), right.cast_uint32());
    case value_type::int32: return int32_operation(command, left.cast_int32(), right.cast_int32(), rng);
    case value_type::float32: return float32_operation(command, left.cast_float(), right.cast_float());
    default: unsupported();
    }
}

} // namespace ink::runtime::internal
