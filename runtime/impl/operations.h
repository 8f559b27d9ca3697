#pragma once
// The operator dispatcher: runs the commands numbered 38 to 74, 78 and 79
// (the list range, the binary operators and the unary operators and
// functions of the story language) against the runner's evaluation stack.
//
// Each operation pops its operands (a binary operator pops the right operand
// first, it is on top), decides from their kinds which typed operation runs
// (binary operators through the promotion table of operation_promotion.h),
// and pushes exactly one new value. Operands are never modified. When an
// operation fails its operands are already popped; the runner resets itself
// anyway.
//
// The dispatcher owns nothing: it keeps references to the globals' list and
// string tables (list results and concatenated strings are made there), the
// story (to find the container at a divert target), the globals (visit and
// turn counts) and the runner's random state `_rng` (which "rnd" and "lrnd"
// advance by one step each), and asks the runner for its number of choices.
// It lives as long as its runner.
//
// The runner makes its dispatcher like this (all members of the runner):
//   _operations(globals.lists(), globals.strings(), story, globals, _rng, *this)
// and hands every operator command to `_operations.execute(command, _eval_stack)`.
// Tests may give any function for the number of choices instead of a runner.

#include "runtime/impl/numeric_operations.h"
#include "runtime/impl/stack.h"
#include "runtime/impl/story_format.h"
#include "runtime/impl/value.h"

#include <cstdint>
#include <functional>

namespace ink::runtime {
class runner_interface;
}

namespace ink::runtime::internal {

class globals_impl;
class list_table;
class story_file;
class string_table;

class operations {
public:
    // The runner's number of currently offered choices, for "choiceCnt".
    using choice_count = std::function<std::uint32_t()>;

    // All references must outlive the dispatcher; none of them is used
    // before the first `execute`, so a runner may pass members it has not
    // constructed yet.
    operations(list_table& lists, string_table& strings, const story_file& story, const globals_impl& globals,
               std::uint32_t& rng, choice_count choices);
    // The same, asking `runner` for its number of choices.
    operations(list_table& lists, string_table& strings, const story_file& story, const globals_impl& globals,
               std::uint32_t& rng, const runner_interface& runner);

    // Runs operator `command` (38 to 74, 78 or 79) on `stack`. Failures are
    // std::runtime_error with the runtime's messages, for example
    // "Operation for value not supported!"; the reserved command "~" and any
    // number outside the operator range fail with
    // "requested command was not found!".
    // The runner's interpreter loop works out two int32 operands itself
    // (int32_operation); everything else comes here.
    void execute(Command command, basic_eval_stack& stack) {
        if (command < Command::ADD || command > Command::LIST_INT) {
            execute_other(command, stack);
            return;
        }
        const value right = stack.pop();
        const value left = stack.pop();
        stack.push(promoted_binary(command, left, right));
    }

private:
    // Every operator but the two-operand ones.
    void execute_other(Command command, basic_eval_stack& stack);
    // Two operands of any kinds, through the promotion table.
    value promoted_binary(Command command, const value& left, const value& right) const;
    value unary(Command command, const value& operand) const;
    value container_count(Command command, const value& target) const;

    list_table& _lists;
    string_table& _strings;
    const story_file& _story;
    const globals_impl& _globals;
    std::uint32_t& _rng;  // the runner's random state
    choice_count _choices;
};

}  // namespace ink::runtime::internal
