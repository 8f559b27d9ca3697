#include "runtime/impl/operations.h"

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

#include <stdexcept>
#include <utility>

namespace ink::runtime::internal {
namespace {

[[noreturn]] void unsupported()
{
    throw std::runtime_error("Operation for value not supported!");
}

// Two diverts are equal when they lead to the same place.
value divert_operation(Command command, const value& left, const value& right)
{
    switch (command) {
    case Command::IS_EQUAL: return value(left.get_divert() == right.get_divert());
    case Command::NOT_EQUAL: return value(left.get_divert() != right.get_divert());
    default: unsupported();
    }
}

bool is_list_kind(value_type kind)
{
    return kind == value_type::list || kind == value_type::list_flag;
}

} // namespace

operations::operations(list_table& lists, string_table& strings, const story_file& story, const globals_impl& globals,
    std::uint32_t& rng, choice_count choices)
    : _lists(lists), _strings(strings), _story(story), _globals(globals), _rng(rng), _choices(std::move(choices))
{
}

operations::operations(list_table& lists, string_table& strings, const story_file& story, const globals_impl& globals,
    std::uint32_t& rng, const runner_interface& runner)
    : operations(lists, strings, story, globals, rng, [&runner] { return runner.num_choices(); })
{
}

void operations::execute_other(Command command, basic_eval_stack& stack)
{
    switch (command) {
    case Command::LIST_RANGE: {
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
    case Command::LIST_VALUE: stack.push(unary(command, stack.pop())); return;
    case Command::READ_COUNT_VAR:
    case Command::TURNS: stack.push(container_count(command, stack.pop())); return;
    case Command::CHOICE_COUNT: stack.push(value(static_cast<std::int32_t>(_choices()))); return;
    default: throw std::runtime_error("requested command was not found!");
    }
}

value operations::promoted_binary(Command command, const value& left, const value& right) const
{
    const value_type kind = promote(left.type(), right.type());
    switch (kind) {
    case value_type::divert: return divert_operation(command, left, right);
    case value_type::boolean:
    case value_type::uint32:
    case value_type::int32:
    case value_type::float32: return numeric_operation(command, kind, left, right, _rng);
    case value_type::list:
    case value_type::list_flag: return list_binary_operation(command, kind, left, right, _lists);
    case value_type::string: return string_operation(command, left, right, _strings, _lists);
    default: unsupported();
    }
}

value operations::unary(Command command, const value& operand) const
{
    if (is_list_kind(operand.type())) {
        return list_unary_operation(command, operand, _lists, _rng);
    }
    return unary_operation(command, operand);
}

// "readc" and "turns": the visit or turn count of the container that starts
// exactly at a divert's target.
value operations::container_count(Command command, const value& target) const
{
    if (target.type() != value_type::divert) unsupported();
    const bool visits = command == Command::READ_COUNT_VAR;
    // A target beyond the instructions names no container; it is compared
    // before an address is formed from it.
    const auto instruction_bytes = static_cast<std::uint32_t>(_story.end() - _story.instructions());
    std::uint32_t id = 0;
    if (target.get_divert() >= instruction_bytes
        || !_story.container_at(_story.instructions() + target.get_divert(), id)) {
        throw std::runtime_error(visits ? "failed to find container to read visit count!"
                                        : "failed to find container to read turn count!");
    }
    return value(static_cast<std::int32_t>(visits ? _globals.visits_of(id) : _globals.turns_since(id)));
}

} // namespace ink::runtime::internal
