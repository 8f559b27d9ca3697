/*
 * Picks a helper by command, and the helper then chooses by the operand's kind and returns a
 * result without changing the operand. FLOOR and CEILING share one helper that takes the rounding
 * function. Commands and kinds without a case end in unsupported().
 */
#include "runtime/impl/unary_operations.h"

#include "runtime/impl/failure.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace ink::runtime::internal {
namespace {

// Lets round_float refuse texts and other kinds before its shortcut returns a non-float operand
// unchanged.
bool is_number(value_type kind) {
    return kind == value_type::boolean || kind == value_type::uint32 || kind == value_type::int32 ||
           kind == value_type::float32;
}

value logical_not(const value& operand) {
    switch (operand.type()) {
        case value_type::boolean:
            return value(!operand.get_bool());
        case value_type::uint32:
            return value(operand.get_uint32() == 0);
        case value_type::int32:
            return value(operand.get_int32() == 0);
        case value_type::float32:
            // Negative zero compares equal to zero and gives true; a NaN gives false.
            return value(operand.get_float() == 0.0f);
        case value_type::string: {
            const char* text = operand.get_string();
            // A null text counts as empty, and the null test must come first.
            return value(text == nullptr || *text == '\0');
        }
        default:
            unsupported();
    }
}

value negate(const value& operand) {
    switch (operand.type()) {
        case value_type::boolean:
            return value(static_cast<std::int32_t>(operand.get_bool() ? -1 : 0));
        case value_type::int32:
            // Negated on the bit pattern so that -(-2147483648) wraps to itself.
            return value(static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(operand.get_int32())));
        case value_type::float32:
            return value(-operand.get_float());
        default:
            unsupported();
    }
}

// FLOOR and CEILING leave integral kinds as they are.
value round_float(const value& operand, float (*round)(float)) {
    if (!is_number(operand.type())) unsupported();
    if (operand.type() != value_type::float32) return operand;
    return value(round(operand.get_float()));
}

std::int32_t truncate_to_int32(float f) {
    // A NaN fails both range tests below and would reach the cast, whose result is undefined for
    // it.
    if (std::isnan(f)) return 0;
    // 2^31 is exactly representable; every float below it and at or above
    // -2^31 truncates into the int32 range.
    constexpr float limit = 2147483648.0f;
    if (f >= limit) return std::numeric_limits<std::int32_t>::max();
    // The comparison is strict because -2^31 is itself an int32 value and may go through the cast.
    // So 3e9 gives 2147483647, -3e9 gives -2147483648 and -2.7 gives -2.
    if (f < -limit) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(f);
}

value to_int(const value& operand) {
    switch (operand.type()) {
        case value_type::boolean:
            return value(static_cast<std::int32_t>(operand.get_bool() ? 1 : 0));
        case value_type::uint32:
            // Values above the int32 range turn negative: 4294967295 becomes -1.
            return value(static_cast<std::int32_t>(operand.get_uint32()));
        case value_type::int32:
            return operand;
        case value_type::float32:
            return value(truncate_to_int32(operand.get_float()));
        default:
            unsupported();
    }
}

}  // namespace

value unary_operation(Command command, const value& operand) {
    switch (command) {
        case Command::NOT:
            return logical_not(operand);
        case Command::NEGATE:
            return negate(operand);
        case Command::FLOOR:
            // The lambda selects the float overload of std::floor and, capturing nothing, converts
            // to the plain function pointer that round_float takes.
            return round_float(operand, [](float f) { return std::floor(f); });
        case Command::CEILING:
            return round_float(operand, [](float f) { return std::ceil(f); });
        case Command::INT_CAST:
            return to_int(operand);
        default:
            unsupported();
    }
}

}  // namespace ink::runtime::internal
