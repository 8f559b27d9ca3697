// The interpreter loop: the one place where instructions are decoded and
// dispatched. It is made in three forms from the same code:
//
// - `step`: exactly one instruction. The line checks (runner_lines.cpp) run
//   after each one; this is also how a host single-steps a story.
// - `traced_step`: one instruction with the trace attached. It takes no
//   shortcut: every command goes to its complete handling, so a traced play
//   is the reference the differential fuzzer compares the others against.
// - `plain_run`: as many instructions as cannot change what the line checks
//   find. Between two full steps of a line, a story often runs long
//   stretches that touch neither the output nor the tags: literals, reading
//   and setting variables, int32 arithmetic and comparisons, switching
//   evaluation on and off, diverts, containers entered and left in passing,
//   tunnels and their returns (a loop written in ink is all of these). After
//   a step has checked the line, these run here one after the other, with
//   the instruction address and the top of the evaluation stack in locals.
//   What the check reads and these could change is left to the next step:
//   entering a knot (the knot's tags), leaving the outermost container (the
//   end of a thread, a function or the story), a function's return (its
//   text ends in the output), and anything at all while a look-ahead has
//   new tags.
//
// Every command has one handler. A handler may open with a shortcut for the
// command's common case; a shortcut tests all it needs before it changes
// anything. Where the shortcut does not apply, a step calls the command's
// complete handling (its function in runner_step.cpp, runner_calls.cpp or
// runner_jump.cpp), which also reports its errors, and the plain run stops,
// leaving the instruction to the next step. The commands with no shortcut
// share the handler `other`, which hands them to `execute_other`.
//
// Dispatch is threaded (GCC's labels as values): every handler ends in its
// own indirect jump to the next one, so the processor predicts each from
// where it is, which a single shared switch jump cannot do.
//
// The loop is a template made in two translation units: runner_loop_step.cpp
// makes the two step forms, runner_loop_plain.cpp the plain run, each with
// the code-generation options that suit it (see runtime/CMakeLists.txt).

#pragma once

#include <array>
#include <bit>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "runtime/impl/failure.h"
#include "runtime/impl/globals_impl.h"
#include "runtime/impl/runner_impl.h"
#include "runtime/impl/story_format.h"
#include "runtime/impl/story_impl.h"

namespace ink::runtime::internal {

// What the loop uses and nothing else does.
namespace loop {

// Bytes of an instruction with a parameter. The plain run goes on only where
// one would fit in the story, so one test covers both sizes.
constexpr std::ptrdiff_t long_instruction = instruction_header_size + parameter_size;

[[gnu::always_inline]] inline std::uint32_t parameter_at(ip_t instruction) {
    return load_word(instruction + instruction_header_size);
}

// Kinds that a temporary takes over as they are.
[[gnu::always_inline]] inline bool is_plain(const value& v) {
    const value_type kind = v.type();
    return kind == value_type::int32 || kind == value_type::boolean || kind == value_type::float32;
}

// The evaluation stack's top as a shortcut works on it. The plain run keeps
// it in locals (a window), written back when the run stops or calls out; a
// step, which runs one instruction, works on the stack where it is. Forced
// inline: the window's pointers must stay in the loop's registers.
class windowed_top {
public:
    explicit windowed_top(basic_eval_stack& stack) : _stack(stack) {}
    // False when no window can be opened (see open_window).
    [[gnu::always_inline]] bool open() { return _stack.open_window(_window); }
    [[gnu::always_inline]] void close() { _stack.close_window(_window); }
    // Whether the shortcut may take the `count` topmost values.
    [[gnu::always_inline]] bool holds(std::ptrdiff_t count) const { return _window.top - _window.floor >= count; }
    // The value `depth` places down from the top (1: the top).
    [[gnu::always_inline]] value& top(std::ptrdiff_t depth) const { return _window.top[-depth]; }
    [[gnu::always_inline]] void drop(std::ptrdiff_t count) { _window.top -= count; }
    [[gnu::always_inline]] bool has_room() const { return _window.top != _window.limit; }
    [[gnu::always_inline]] void push(const value& pushed) { *_window.top++ = pushed; }

private:
    basic_eval_stack& _stack;
    basic_eval_stack::window _window{};
};

class direct_top {
public:
    explicit direct_top(basic_eval_stack& stack) : _stack(stack) {}
    [[gnu::always_inline]] bool open() { return true; }
    [[gnu::always_inline]] void close() {}
    [[gnu::always_inline]] bool holds(std::uint32_t count) const { return _stack.holds_unsaved(count); }
    [[gnu::always_inline]] value& top(std::uint32_t depth) const { return _stack.from_top(depth); }
    [[gnu::always_inline]] void drop(std::uint32_t count) { _stack.drop_unsaved(count); }
    [[gnu::always_inline]] bool has_room() const { return _stack.has_unsaved_room(); }
    [[gnu::always_inline]] void push(const value& pushed) { _stack.push_unsaved(pushed); }

private:
    basic_eval_stack& _stack;
};

// A handler, named by its command.
struct command_handler {
    Command command;
    const void* address;
};

// The handler of every byte an instruction may start with: the named ones
// at their commands, `other` everywhere else.
template <std::size_t count>
inline std::array<const void*, 256> handler_table(const command_handler (&named)[count], const void* other) {
    std::array<const void*, 256> table;
    table.fill(other);
    for (const command_handler& handler : named) table[static_cast<std::uint8_t>(handler.command)] = handler.address;
    return table;
}

}  // namespace loop

template <runner_impl::loop_mode mode>
void runner_impl::interpret() {
    using namespace loop;
    constexpr bool single = mode != loop_mode::plain_run;
    constexpr bool traced = mode == loop_mode::traced_step;
    // The traced step takes no shortcut.
    constexpr bool shortcuts = !traced;

    ip_t ip = _ip;
    // The plain run's: the last address where an instruction with a
    // parameter fits, and the steps it may still take.
    ip_t last = nullptr;
    std::uint64_t steps_left = _steps_left;
    // A step's instruction, decoded before its handler runs.
    Command command = Command::STR;
    std::uint8_t flags = 0;
    std::uint32_t parameter = 0;
    std::conditional_t<single, direct_top, windowed_top> eval{_eval_stack};

    if constexpr (!single) {
        if (ip == nullptr || _is_falling || _trace != nullptr || _end - ip < long_instruction) return;
        // While looking past a line's end with new tags, whether the line
        // ended depends on the position and the evaluation mode (a choice may
        // still claim those tags): every instruction is then checked.
        if (_saved && !has_choices() && _tags.size() > _tags.saved_size()) return;
        last = _end - long_instruction;
    }

    // The next instruction of the plain run, if the step limit and the
    // story's end leave room.
#define FERNHOLLOW_DISPATCH()                                         \
    do {                                                              \
        if (steps_left == 0 || std::greater<>{}(ip, last)) goto stop; \
        goto* handlers[*ip];                                          \
    } while (false)
    // One instruction done: a step is over, the plain run goes on. (A step
    // counted its instruction before decoding it.)
#define FERNHOLLOW_NEXT()            \
    do {                             \
        if constexpr (single) {      \
            eval.close();            \
            _ip = ip;                \
            if (_trace) [[unlikely]] \
                end_trace_line();    \
            return;                  \
        } else {                     \
            --steps_left;            \
            FERNHOLLOW_DISPATCH();   \
        }                            \
    } while (false)
    // A function of the runner's, called with its state written back
    // (`after` is the address past the instruction). The plain run reads the state again and goes
    // on, unless the call stopped the story or went back to its start
    // (where the line checks begin a new story line).
#define FERNHOLLOW_CALL(after, call)                                     \
    do {                                                                 \
        eval.close();                                                    \
        _ip = (after);                                                   \
        if constexpr (single) {                                          \
            call;                                                        \
            goto called;                                                 \
        } else {                                                         \
            _steps_left = --steps_left;                                  \
            call;                                                        \
            ip = _ip;                                                    \
            if (!eval.open()) return;                                    \
            if (ip == nullptr || ip == _story.instructions()) goto stop; \
        }                                                                \
    } while (false)
    // No shortcut: a step does the command's complete handling (with `_ip`
    // past the instruction, `size` bytes long), the plain run leaves the
    // instruction to the next step.
#define FERNHOLLOW_COMPLETE(size, call) \
    do {                                \
        if constexpr (single) {         \
            eval.close();               \
            _ip = ip + (size);          \
            call;                       \
            goto called;                \
        } else {                        \
            goto stop;                  \
        }                               \
    } while (false)
    // A literal pushed in evaluation; outside it a step prints it, or nothing.
#define FERNHOLLOW_LITERAL(literal, complete)                              \
    do {                                                                   \
        if (shortcuts && _evaluation_mode && eval.has_room()) [[likely]] { \
            eval.push(literal);                                            \
            ip += long_instruction;                                        \
            FERNHOLLOW_NEXT();                                             \
        }                                                                  \
        FERNHOLLOW_COMPLETE(long_instruction, complete);                   \
    } while (false)
    // A binary operator: with two int32 operands the result takes the left
    // one's slot; anything else goes to the operator dispatcher.
#define FERNHOLLOW_OPERATOR(operation)                                                                              \
    do {                                                                                                            \
        if (shortcuts && eval.holds(2) && eval.top(2).type() == value_type::int32 &&                                \
            eval.top(1).type() == value_type::int32 &&                                                              \
            int32_operation(operation, eval.top(2).get_int32(), eval.top(1).get_int32(), eval.top(2))) [[likely]] { \
            eval.drop(1);                                                                                           \
            ip += instruction_header_size;                                                                          \
            FERNHOLLOW_NEXT();                                                                                      \
        }                                                                                                           \
        FERNHOLLOW_COMPLETE(instruction_header_size, _operations.execute(operation, _eval_stack));                  \
    } while (false)

    try {
        static const command_handler named[] = {
            {Command::INT, &&push_int},
            {Command::BOOL, &&push_bool},
            {Command::FLOAT, &&push_float},
            {Command::START_EVAL, &&start_evaluation},
            {Command::END_EVAL, &&end_evaluation},
            {Command::POP, &&pop},
            {Command::DUPLICATE, &&duplicate},
            {Command::PUSH_VARIABLE_VALUE, &&push_variable},
            {Command::DEFINE_TEMP, &&define_temporary},
            {Command::SET_VARIABLE, &&set_variable},
            {Command::DIVERT, &&divert},
            {Command::START_CONTAINER, &&start_container},
            {Command::END_CONTAINER, &&end_container},
            {Command::TUNNEL, &&tunnel},
            {Command::TUNNEL_RETURN, &&tunnel_return},
            {Command::ADD, &&add},
            {Command::SUBTRACT, &&subtract},
            {Command::MULTIPLY, &&multiply},
            {Command::DIVIDE, &&divide},
            {Command::MOD, &&mod},
            {Command::IS_EQUAL, &&is_equal},
            {Command::NOT_EQUAL, &&not_equal},
            {Command::GREATER_THAN, &&greater_than},
            {Command::LESS_THAN, &&less_than},
            {Command::GREATER_THAN_OR_EQUALS, &&greater_or_equal},
            {Command::LESS_THAN_OR_EQUALS, &&less_or_equal},
        };
        static const std::array<const void*, 256> handlers = handler_table(named, &&other);
        // After most steps of a text comes a command the plain run does not
        // take: it returns before setting anything up.
        if constexpr (!single) {
            if (handlers[*ip] == &&other) return;
        }

        // Where the variables the plain run reads and sets lie, so that a loop
        // looks each name up once. A temporary stays in its call-stack slot
        // until an entry is pushed or the frame changes. A global stays in its
        // slot while it is overwritten in place, and no temporary of its name
        // appears until an entry is pushed or the frame changes. Anything else
        // clears what is known. A step looks each name up where it is. (Kept
        // in lambdas on the loop's own locals: the loop's registers came out
        // worse with the memo as an object.)
        struct known_slot {
            std::uint32_t name = 0;
            value* slot = nullptr;  // null: nothing known
        };
        std::array<known_slot, 4> temporaries{};
        std::array<known_slot, 4> globals_seen{};
        // Fibonacci hashing: the top bits of the product mix all of the name's.
        auto slot_of = [](std::uint32_t name) { return (name * 0x9E3779B1u) >> 30; };
        // The current frame's temporary of that name, or null.
        // A temporary the memo does not know yet. Out of line, so that the
        // handlers' common case keeps few values live.
        auto find_temporary = [&](std::uint32_t name) __attribute__((noinline))->value* {
            value* slot = _stack.find(name);
            if (slot != nullptr) temporaries[slot_of(name)] = {name, slot};
            return slot;
        };
        auto temporary = [&](std::uint32_t name) -> value* {
            if constexpr (single) {
                return _stack.find(name);
            } else {
                const known_slot& known = temporaries[slot_of(name)];
                return known.name == name && known.slot != nullptr ? known.slot : find_temporary(name);
            }
        };
        auto global = [&](std::uint32_t name) -> value* {
            known_slot& known = globals_seen[slot_of(name)];
            if (known.name == name && known.slot != nullptr) return known.slot;
            if (temporary(name) != nullptr) return nullptr;
            // The store is the runner's to change; only its lookup is const.
            value* slot = const_cast<value*>(store().find_variable(name));
            if (slot != nullptr) known = {name, slot};
            return slot;
        };
        // A global, or a temporary not yet looked up. Out of line, so that
        // reading a known temporary stays short.
        auto unknown_variable = [&](std::uint32_t name) __attribute__((noinline))->const value* {
            const value* held = global(name);
            return held != nullptr ? held : temporary(name);
        };
        // The variable a name means (a reference too, which the caller checks).
        auto variable = [&](std::uint32_t name) -> const value* {
            if constexpr (single) {
                const value* held = _stack.find(name);
                return held != nullptr ? held : store().find_variable(name);
            } else {
                const known_slot& known = temporaries[slot_of(name)];
                return known.name == name && known.slot != nullptr ? known.slot : unknown_variable(name);
            }
        };
        // Only the slot pointers are cleared (a null slot is nothing known):
        // four plain stores, where clearing the whole array became a string
        // instruction slow to start, paid at every tunnel's return.
        auto forget = [](std::array<known_slot, 4>& memo) {
            for (known_slot& known : memo) known.slot = nullptr;
        };
        // A temporary given a new entry (a saved stack keeps the old one for
        // its restore): slots may move. Out of line, as it is rare.
        auto new_temporary = [&](std::uint32_t name, const value& data) __attribute__((noinline)) {
            _stack.set(name, data);
            forget(temporaries);
            forget(globals_seen);
        };
        // A frame entered: the caller's temporaries go out of sight.
        auto forget_temporaries = [&] { forget(temporaries); };
        // An entry pushed, or a frame left: slots may have moved.
        auto forget_frame = [&] {
            forget(temporaries);
            forget(globals_seen);
        };
        if constexpr (single) {
            // A step checks its instruction and counts it before its work,
            // so that a failure leaves the count as it was spent.
            if (ip == nullptr) fail("Can not step! Do not have a valid pointer");
            if (_steps_left == 0) fail("Step limit reached!");
            --_steps_left;
            if (_end - ip < instruction_header_size) fail("Unexpected EOF in Ink execution");
            if (!is_command(ip[0])) fail("Unrecognized command!");
            command = static_cast<Command>(ip[0]);
            flags = ip[1];
            if constexpr (traced) trace_command(command, flags);
            if (_is_falling) end_falling(command, flags);
            // Where a parameter would fit, it is read whatever the command:
            // a short instruction's "parameter" is the next one's bytes,
            // which its handler never uses. `_ip` moves past the instruction
            // when its handler calls out, or when the step is done.
            if (_end - ip >= long_instruction) [[likely]]
                parameter = parameter_at(ip);
            else if (has_parameter(command))
                fail("Unexpected EOF in Ink execution");
            if constexpr (traced) {
                if (has_parameter(command)) trace_parameter(command, flags, parameter);
            }
            goto* handlers[*ip];
        } else {
            if (!eval.open()) return;
            FERNHOLLOW_DISPATCH();
        }

    push_int:
        FERNHOLLOW_LITERAL(value{static_cast<std::int32_t>(parameter_at(ip))},
                           if (_evaluation_mode) _eval_stack.push(value{static_cast<std::int32_t>(parameter)}));
    push_float:
        FERNHOLLOW_LITERAL(value{std::bit_cast<float>(parameter_at(ip))},
                           if (_evaluation_mode) _eval_stack.push(value{std::bit_cast<float>(parameter)}));
    push_bool:
        FERNHOLLOW_LITERAL(value{parameter_at(ip) != 0}, produce(value{parameter != 0}));

    // Switching evaluation on and off prints nothing: a condition is evaluated,
    // then tested by a divert outside evaluation.
    start_evaluation:
        _evaluation_mode = true;
        ip += instruction_header_size;
        FERNHOLLOW_NEXT();

    end_evaluation:
        _evaluation_mode = false;
        ip += instruction_header_size;
        FERNHOLLOW_NEXT();

    pop:
        if (shortcuts && eval.holds(1) && eval.top(1).type() != value_type::none) [[likely]] {
            eval.drop(1);
            ip += instruction_header_size;
            FERNHOLLOW_NEXT();
        }
        FERNHOLLOW_COMPLETE(instruction_header_size, _eval_stack.pop());

    duplicate:
        if (shortcuts && eval.holds(1) && eval.has_room() && eval.top(1).type() != value_type::none) [[likely]] {
            eval.push(eval.top(1));
            ip += instruction_header_size;
            FERNHOLLOW_NEXT();
        }
        FERNHOLLOW_COMPLETE(instruction_header_size, _eval_stack.push(value{_eval_stack.top()}));

    push_variable:
        if (shortcuts && eval.has_room()) [[likely]] {
            const value* held = variable(parameter_at(ip));
            if (held != nullptr && held->type() != value_type::value_pointer) {
                eval.push(*held);
                ip += long_instruction;
                FERNHOLLOW_NEXT();
            }
        }
        FERNHOLLOW_COMPLETE(long_instruction, push_variable(parameter));

    define_temporary:
        if (shortcuts && eval.holds(1) && is_plain(eval.top(1))) [[likely]] {
            const value& data = eval.top(1);
            const std::uint32_t name = parameter_at(ip);
            value* existing = temporary(name);
            // Redefining a plain temporary with a value of its own kind is a
            // plain overwrite; the rest has rules of its own.
            if (!has_flag(ip[1], CommandFlag::ASSIGNMENT_IS_REDEFINE) ||
                (existing != nullptr && existing->type() == data.type())) {
                if (existing != nullptr && _stack.overwritable(existing)) {
                    *existing = data;
                } else {
                    new_temporary(name, data);
                }
                eval.drop(1);
                ip += long_instruction;
                FERNHOLLOW_NEXT();
            }
        }
        FERNHOLLOW_COMPLETE(long_instruction, define_temporary(parameter, flags));

    set_variable:
        // Observers are host code, which may call back into the runner: an
        // observed assignment takes the complete handling.
        if (shortcuts && eval.holds(1) && is_plain(eval.top(1)) && !store().observed()) [[likely]] {
            const value& data = eval.top(1);
            const std::uint32_t name = parameter_at(ip);
            bool plain = true;
            if (has_flag(ip[1], CommandFlag::ASSIGNMENT_IS_REDEFINE)) {
                // A redefinition reaches a temporary of that name first.
                const value* existing = temporary(name) == nullptr ? store().find_variable(name) : nullptr;
                plain = existing != nullptr && existing->type() == data.type();
            }
            if (plain) {
                if (value* slot = store().variable_slot(name)) {
                    *slot = data;
                } else {
                    // A new entry (the first, or one a restore needs the old
                    // value of): slots may move.
                    store().assign_variable(name, data);
                    forget(globals_seen);
                }
                eval.drop(1);
                ip += long_instruction;
                FERNHOLLOW_NEXT();
            }
        }
        FERNHOLLOW_COMPLETE(long_instruction, set_variable(parameter, flags));

    divert:
        if (!shortcuts || has_flag(ip[1], CommandFlag::DIVERT_IS_FALLTHROUGH)) goto divert_complete;
        {
            const bool conditional = has_flag(ip[1], CommandFlag::DIVERT_HAS_CONDITION);
            const ip_t next = ip + long_instruction;
            if (conditional) {
                if (!eval.holds(1)) goto divert_complete;
                const value& condition = eval.top(1);
                bool taken = false;
                if (condition.type() == value_type::boolean)
                    taken = condition.get_bool();
                else if (condition.type() == value_type::int32)
                    taken = condition.get_int32() != 0;
                else
                    goto divert_complete;
                if (!taken) {
                    eval.drop(1);
                    ip = next;
                    FERNHOLLOW_NEXT();
                }
            }
            const std::uint32_t target = parameter_at(ip);
            if (target >= static_cast<std::uint32_t>(_end - _story.instructions())) goto divert_complete;
            const ip_t destination = _story.instructions() + target;
            if (destination != next) {
                const track_knot knot = conditional ? track_knot::no : track_knot::yes;
                if (const inner_jump* known = find_inner_jump(next, destination)) {
                    if (known->records_visit) {
                        // Entering a knot again sets the current knot, whose
                        // tags the line checks attach.
                        if (knot == track_knot::yes && known->reenters_knot) goto divert_complete;
                        if (conditional) eval.drop(1);
                        ip = take_inner_jump(*known, knot);
                        FERNHOLLOW_NEXT();
                    }
                } else {
                    // Any other jump goes through the one jump the step makes.
                    // Only entering a knot changes what the line checks see
                    // (its tags), and an unconditional divert onto a knot's
                    // start would enter it.
                    if (knot == track_knot::yes && enters_knot(destination)) goto divert_complete;
                    if (conditional) eval.drop(1);
                    FERNHOLLOW_CALL(next, jump(destination, record_visits::yes, knot));
                    FERNHOLLOW_DISPATCH();
                }
            }
            if (conditional) eval.drop(1);
            ip = destination;
            FERNHOLLOW_NEXT();
        }
    divert_complete:
        FERNHOLLOW_COMPLETE(long_instruction, divert(parameter, flags));

    // Containers entered and left in passing, but never a knot (whose tags
    // the line checks attach) nor the outermost container (leaving it ends
    // the thread, the function or the story).
    start_container:
        if (shortcuts && !has_flag(ip[1], CommandFlag::CONTAINER_MARKER_IS_KNOT)) [[likely]] {
            const ip_t start = ip;
            FERNHOLLOW_CALL(ip + long_instruction, enter_container(parameter_at(start), start[1], start));
            FERNHOLLOW_DISPATCH();
        }
        FERNHOLLOW_COMPLETE(long_instruction, enter_container(parameter, flags, ip));

    end_container:
        if (shortcuts && _container_stack.size() >= 2 && _container_stack.top().id == parameter_at(ip)) [[likely]] {
            _container_stack.pop();
            ip += long_instruction;
            FERNHOLLOW_NEXT();
        }
        FERNHOLLOW_COMPLETE(long_instruction, leave_container(parameter));

    // A tunnel prints nothing and enters its target with evaluation off.
    tunnel:
        if (shortcuts && !has_flag(ip[1], CommandFlag::TUNNEL_TO_VARIABLE) &&
            parameter_at(ip) < static_cast<std::uint32_t>(_end - _story.instructions())) [[likely]] {
            const std::uint32_t target = parameter_at(ip);
            FERNHOLLOW_CALL(ip + long_instruction, start_tunnel(target));
            // A new frame has no temporaries yet: the globals read keep their
            // meaning, only the caller's temporaries go out of sight.
            forget_temporaries();
            FERNHOLLOW_DISPATCH();
        }
        FERNHOLLOW_COMPLETE(long_instruction, tunnel(parameter, flags));

    // Only a tunnel's return: a function's return ends the text it printed in
    // the output.
    tunnel_return:
        if (shortcuts && _stack.has_frame() == frame_type::tunnel) [[likely]] {
            FERNHOLLOW_CALL(ip + instruction_header_size, execute_return());
            forget_frame();
            FERNHOLLOW_DISPATCH();
        }
        FERNHOLLOW_COMPLETE(instruction_header_size, execute_return());

    add:
        FERNHOLLOW_OPERATOR(Command::ADD);
    subtract:
        FERNHOLLOW_OPERATOR(Command::SUBTRACT);
    multiply:
        FERNHOLLOW_OPERATOR(Command::MULTIPLY);
    divide:
        FERNHOLLOW_OPERATOR(Command::DIVIDE);
    mod:
        FERNHOLLOW_OPERATOR(Command::MOD);
    is_equal:
        FERNHOLLOW_OPERATOR(Command::IS_EQUAL);
    not_equal:
        FERNHOLLOW_OPERATOR(Command::NOT_EQUAL);
    greater_than:
        FERNHOLLOW_OPERATOR(Command::GREATER_THAN);
    less_than:
        FERNHOLLOW_OPERATOR(Command::LESS_THAN);
    greater_or_equal:
        FERNHOLLOW_OPERATOR(Command::GREATER_THAN_OR_EQUALS);
    less_or_equal:
        FERNHOLLOW_OPERATOR(Command::LESS_THAN_OR_EQUALS);

    other:
        FERNHOLLOW_COMPLETE(instruction_size(command), execute_other(command, flags, parameter));

    called:
        __attribute__((unused));
        if (_trace) end_trace_line();
        return;

    stop:
        eval.close();
        _ip = ip;
        _steps_left = steps_left;
    } catch (...) {
        // `_ip` is past the instruction whenever a handler calls out (and at
        // it when a step fails to decode it), so the loop keeps no address
        // alive for the failure's sake.
        fail_at(_ip);
    }
#undef FERNHOLLOW_OPERATOR
#undef FERNHOLLOW_LITERAL
#undef FERNHOLLOW_COMPLETE
#undef FERNHOLLOW_CALL
#undef FERNHOLLOW_NEXT
#undef FERNHOLLOW_DISPATCH
}

}  // namespace ink::runtime::internal
