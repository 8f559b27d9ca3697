/*
 * Evaluates the story's operators: operands come off the evaluation stack, their kinds pick a
 * typed operation, and its result goes back on. Commands from ADD to LIST_INT reach
 * promoted_binary with both operands already popped, while the others go through execute_other,
 * which pops what each one needs. List, string and numeric work is passed on to the typed
 * operation functions; divert comparison, the truth of texts, float casts, powers and container
 * counts are worked out here. The tables and the random state are held by reference, so changes
 * made to them by an operation are seen by their owner.
 */
#include "runtime/impl/operations.h"

#include "runtime/impl/failure.h"
#include "runtime/impl/globals_impl.h"
#include "runtime/impl/list_operations.h"
#include "runtime/impl/list_table.h"
#include "runtime/impl/numeric_operations.h"
#include "runtime/impl/operation_promotion.h"
#include "runtime/impl/stack.h"
#include "runtime/impl/story_file.h"
#include "runtime/impl/string_operations.h"
#include "runtime/impl/unary_operations.h"
#include "runtime/runner_interface.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace ink::runtime::internal {
namespace {

// Two diverts are equal when they lead to the same place.
value divert_operation(Command command, const value& left, const value& right) {
    switch (command) {
        case Command::IS_EQUAL:
            return value(left.get_divert() == right.get_divert());
        case Command::NOT_EQUAL:
            return value(left.get_divert() != right.get_divert());
        // Diverts have no order and no arithmetic, so any other command on them fails.
        default:
            unsupported();
    }
}

bool is_list_kind(value_type kind) {
    return kind == value_type::list || kind == value_type::list_flag;
}

// Truthiness of a logic operand that meets a text: a text is true when it is
// not empty, a number when it is not zero. Other kinds have none here.
bool text_truth(const value& operand) {
    switch (operand.type()) {
        case value_type::string: {
            const char* text = operand.get_string();
            // A null pointer counts as an empty text, and the test for it must come first because
            // the second one reads the character.
            return text != nullptr && *text != '\0';
        }
        case value_type::boolean:
            return operand.get_bool();
        case value_type::uint32:
            return operand.get_uint32() != 0;
        case value_type::int32:
            return operand.get_int32() != 0;
        case value_type::float32:
            return operand.get_float() != 0.0f;
        // Diverts and lists end here, so joining one with a text by AND or OR fails.
        default:
            unsupported();
    }
}

// Booleans count as numbers, so FLOAT_CAST and POW accept them.
bool is_number(const value& v) {
    const value_type kind = v.type();
    return kind == value_type::boolean || kind == value_type::uint32 || kind == value_type::int32 ||
           kind == value_type::float32;
}

// "FLOAT": any number as a float.
value to_float(const value& operand) {
    if (!is_number(operand)) unsupported();
    return operand.type() == value_type::float32 ? operand : value(operand.cast_float());
}

// "POW": exact (wrapping as int32 arithmetic does) for an int32 base and a
// non-negative int32 exponent, otherwise in float as powf.
value power(const value& base, const value& exponent) {
    // A negative exponent must not enter the integer loop: 2 to the power -1 is 0.5, which the
    // float path below can give.
    if (base.type() == value_type::int32 && exponent.type() == value_type::int32 && exponent.get_int32() >= 0) {
        std::uint32_t result = 1;
        // Unsigned arithmetic makes overflow wrap; the same products in int32 would be undefined
        // behaviour.
        std::uint32_t factor = static_cast<std::uint32_t>(base.get_int32());
        // Square and multiply, one round per bit of the exponent. For 3 to the power 5 (binary
        // 101): result 3, factor 9; then the zero bit leaves result alone and factor becomes 81;
        // then result is 3 * 81 = 243. An exponent of 0 skips the loop and gives 1, even for base
        // 0.
        for (std::uint32_t n = static_cast<std::uint32_t>(exponent.get_int32()); n != 0; n >>= 1) {
            if ((n & 1u) != 0) result *= factor;
            factor *= factor;
        }
        return value(static_cast<std::int32_t>(result));
    }
    if (!is_number(base) || !is_number(exponent)) unsupported();
    return value(std::pow(to_float(base).get_float(), to_float(exponent).get_float()));
}

// Both truths are taken before the operator is applied, so an unsupported right operand fails even
// where the left one would settle the result. Anything but AND is treated as OR; the caller lets
// only these two through.
value text_logical(Command command, const value& left, const value& right) {
    const bool l = text_truth(left);
    const bool r = text_truth(right);
    return value(command == Command::AND ? (l && r) : (l || r));
}

}  // namespace

operations::operations(list_table& lists, string_table& strings, const story_file& story, const globals_impl& globals,
                       std::uint32_t& rng, choice_count choices)
    : _lists(lists),
      _strings(strings),
      _story(story),
      _globals(globals),
      _rng(rng),
      _choices(std::move(choices)) {
}

// The lambda keeps a reference and asks the runner when CHOICE_COUNT runs, so the number is
// current and nothing is called on the runner during construction.
operations::operations(list_table& lists, string_table& strings, const story_file& story, const globals_impl& globals,
                       std::uint32_t& rng, const runner_interface& runner)
    : operations(lists, strings, story, globals, rng, [&runner] { return runner.num_choices(); }) {
}

void operations::execute_other(Command command, basic_eval_stack& stack) {
    switch (command) {
        case Command::LIST_RANGE: {
            // The operands were pushed as list, lowest, highest, so they come off in reverse.
            // Separate statements fix that order; pops written as call arguments could run in any
            // order.
            const value highest = stack.pop();
            const value lowest = stack.pop();
            const value list = stack.pop();
            stack.push(list_range(list, lowest, highest, _lists));
            return;
        }
        case Command::NOT:
        case Command::NEGATE:
        case Command::LIST_COUNT:
        case Command::LIST_MIN:
        case Command::LIST_MAX:
        case Command::LIST_RANDOM:
        case Command::FLOOR:
        case Command::CEILING:
        case Command::INT_CAST:
        case Command::LIST_ALL:
        case Command::LIST_INVERT:
        case Command::LIST_VALUE:
            stack.push(unary(command, stack.pop()));
            return;
        case Command::READ_COUNT_VAR:
        case Command::TURNS:
            stack.push(container_count(command, stack.pop()));
            return;
        // Takes no operand, so the stack grows by one value.
        case Command::CHOICE_COUNT:
            stack.push(value(static_cast<std::int32_t>(_choices())));
            return;
        // POW has two operands but lies outside the range that execute handles itself, so it pops
        // them here, exponent first.
        case Command::POW: {
            const value exponent = stack.pop();
            const value base = stack.pop();
            stack.push(power(base, exponent));
            return;
        }
        case Command::FLOAT_CAST:
            stack.push(to_float(stack.pop()));
            return;
        // Nothing has been popped at this point, so an unknown command leaves the stack as it was.
        default:
            throw std::runtime_error("requested command was not found!");
    }
}

value operations::promoted_binary(Command command, const value& left, const value& right) const {
    // Must come before promotion, which would otherwise choose the operation by the pair's common
    // kind. With the text "a" and the number 0, AND gives false and OR gives true.
    if ((command == Command::AND || command == Command::OR) &&
        (left.type() == value_type::string || right.type() == value_type::string)) {
        return text_logical(command, left, right);
    }
    const value_type kind = promote(left.type(), right.type());
    switch (kind) {
        case value_type::divert:
            return divert_operation(command, left, right);
        case value_type::boolean:
        case value_type::uint32:
        case value_type::int32:
        case value_type::float32:
            // The operands are handed over unconverted, together with the kind they are to be
            // worked out in.
            return numeric_operation(command, kind, left, right, _rng);
        case value_type::list:
        case value_type::list_flag:
            return list_binary_operation(command, kind, left, right, _lists);
        case value_type::string:
            return string_operation(command, left, right, _strings, _lists);
        default:
            unsupported();
    }
}

value operations::unary(Command command, const value& operand) const {
    // List operands need the list table and the random state, which unary_operation is not given.
    if (is_list_kind(operand.type())) {
        return list_unary_operation(command, operand, _lists, _rng);
    }
    return unary_operation(command, operand);
}

// "readc" and "turns": the visit or turn count of the container that starts
// exactly at a divert's target.
value operations::container_count(Command command, const value& target) const {
    if (target.type() != value_type::divert) unsupported();
    const bool visits = command == Command::READ_COUNT_VAR;
    // A target beyond the instructions names no container; it is compared
    // before an address is formed from it.
    const auto instruction_bytes = static_cast<std::uint32_t>(_story.end() - _story.instructions());
    std::uint32_t id = 0;
    // With 100 instruction bytes, offset 99 is the last one looked up and 100 already fails. The
    // lookup fills in id, which is used below only when it succeeded.
    if (target.get_divert() >= instruction_bytes ||
        !_story.container_at(_story.instructions() + target.get_divert(), id)) {
        throw std::runtime_error(visits ? "failed to find container to read visit count!"
                                        : "failed to find container to read turn count!");
    }
    return value(static_cast<std::int32_t>(visits ? _globals.visits_of(id) : _globals.turns_since(id)));
}

}  // namespace ink::runtime::internal
