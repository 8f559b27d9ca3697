#include "runtime/impl/numeric_operations.h"

#include "runtime/impl/failure.h"
#include "runtime/impl/operation_random.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace ink::runtime::internal {
namespace {

void check_divisor(bool is_zero) {
    if (is_zero) {
        throw std::runtime_error("Division by zero");
    }
}

void check_signed_division(std::int32_t left, std::int32_t right) {
    check_divisor(right == 0);
    if (left == std::numeric_limits<std::int32_t>::min() && right == -1) {
        throw std::runtime_error("Integer overflow in division");
    }
}

// Signed arithmetic wraps: it is computed on the unsigned bit patterns,
// whose conversion back to int32 is modular.
std::int32_t wrap(std::uint32_t bits) {
    return static_cast<std::int32_t>(bits);
}

std::uint32_t bits(std::int32_t number) {
    return static_cast<std::uint32_t>(number);
}

// Each kind's arithmetic, one overload per operation kind. Booleans add as a
// logical or and multiply as a logical and, but subtract, divide and take
// remainders on 0 and 1 as int32.
value sum(bool l, bool r) {
    return value(l || r);
}
value sum(std::uint32_t l, std::uint32_t r) {
    return value(l + r);
}
value sum(std::int32_t l, std::int32_t r) {
    return value(wrap(bits(l) + bits(r)));
}
value sum(float l, float r) {
    return value(l + r);
}

value difference(bool l, bool r) {
    return value(static_cast<std::int32_t>(l) - static_cast<std::int32_t>(r));
}
value difference(std::uint32_t l, std::uint32_t r) {
    return value(l - r);
}
value difference(std::int32_t l, std::int32_t r) {
    return value(wrap(bits(l) - bits(r)));
}
value difference(float l, float r) {
    return value(l - r);
}

value product(bool l, bool r) {
    return value(l && r);
}
value product(std::uint32_t l, std::uint32_t r) {
    return value(l * r);
}
value product(std::int32_t l, std::int32_t r) {
    return value(wrap(bits(l) * bits(r)));
}
value product(float l, float r) {
    return value(l * r);
}

value quotient(std::int32_t l, std::int32_t r) {
    check_signed_division(l, r);
    return value(l / r);
}
value quotient(bool l, bool r) {
    return quotient(static_cast<std::int32_t>(l), static_cast<std::int32_t>(r));
}
value quotient(std::uint32_t l, std::uint32_t r) {
    check_divisor(r == 0);
    return value(l / r);
}
value quotient(float l, float r) {
    return value(l / r);
}

value remainder(std::int32_t l, std::int32_t r) {
    check_signed_division(l, r);
    return value(l % r);
}
value remainder(bool l, bool r) {
    return remainder(static_cast<std::int32_t>(l), static_cast<std::int32_t>(r));
}
value remainder(std::uint32_t l, std::uint32_t r) {
    check_divisor(r == 0);
    return value(l % r);
}
// The remainder with the sign of the dividend, as C's fmodf gives it.
value remainder(float l, float r) {
    return value(std::fmod(l, r));
}

template <typename T>
value random(T lowest, T highest, std::uint32_t& rng) {
    if constexpr (std::is_same_v<T, std::int32_t>) {
        return value(random_between(rng, lowest, highest));
    } else {
        (void)lowest, (void)highest, (void)rng;
        unsupported();
    }
}

// "&&" and "||" take each operand by its truthiness: anything but zero is true.
template <typename T>
value logical(Command command, T left, T right) {
    const bool l = left != T{};
    const bool r = right != T{};
    return value(command == Command::AND ? (l && r) : (l || r));
}

// One operator on two operands already of the operation's kind. MIN and MAX
// keep the left operand only when it strictly wins, so a NaN on the left
// loses to any right operand and a NaN on the right wins.
template <typename T>
value typed_operation(Command command, T left, T right, std::uint32_t& rng) {
    switch (command) {
        case Command::ADD:
            return sum(left, right);
        case Command::SUBTRACT:
            return difference(left, right);
        case Command::MULTIPLY:
            return product(left, right);
        case Command::DIVIDE:
            return quotient(left, right);
        case Command::MOD:
            return remainder(left, right);
        case Command::RANDOM:
            return random(left, right, rng);
        case Command::IS_EQUAL:
            return value(left == right);
        case Command::NOT_EQUAL:
            return value(left != right);
        case Command::GREATER_THAN:
            return value(left > right);
        case Command::LESS_THAN:
            return value(left < right);
        case Command::GREATER_THAN_OR_EQUALS:
            return value(left >= right);
        case Command::LESS_THAN_OR_EQUALS:
            return value(left <= right);
        case Command::AND:
        case Command::OR:
            return logical(command, left, right);
        case Command::MIN:
            return value(left < right ? left : right);
        case Command::MAX:
            return value(left > right ? left : right);
        default:
            unsupported();
    }
}

// The operand in the operation's kind: read directly when it already has
// that kind (the common case), otherwise through the value's numeric_cast.
bool as_bool(const value& v) {
    return v.type() == value_type::boolean ? v.get_bool() : v.cast_bool();
}
std::uint32_t as_uint32(const value& v) {
    return v.type() == value_type::uint32 ? v.get_uint32() : v.cast_uint32();
}
std::int32_t as_int32(const value& v) {
    return v.type() == value_type::int32 ? v.get_int32() : v.cast_int32();
}
float as_float(const value& v) {
    return v.type() == value_type::float32 ? v.get_float() : v.cast_float();
}

}  // namespace

value numeric_operation(Command command, value_type kind, const value& left, const value& right, std::uint32_t& rng) {
    switch (kind) {
        case value_type::int32:
            return typed_operation(command, as_int32(left), as_int32(right), rng);
        case value_type::float32:
            return typed_operation(command, as_float(left), as_float(right), rng);
        case value_type::boolean:
            return typed_operation(command, as_bool(left), as_bool(right), rng);
        case value_type::uint32:
            return typed_operation(command, as_uint32(left), as_uint32(right), rng);
        default:
            unsupported();
    }
}

}  // namespace ink::runtime::internal
