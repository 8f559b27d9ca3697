// The plain run: a loop for the instructions that cannot change what the
// line checks find.
//
// Between two full steps of a line, a story often runs long stretches that
// touch neither the output nor the tags: literals, reading and setting
// variables, int32 arithmetic and comparisons, switching evaluation on and
// off, diverts, containers entered and left in passing, tunnels and their
// returns (a loop written in ink is all of these). After a full step has
// checked the line, such instructions cannot change what the check would
// find, so they run here without it, with the instruction address and the
// top of the evaluation stack in locals. What the check reads and these
// could change stays with the full step: entering a knot (the knot's tags),
// leaving the outermost container (the end of a thread, a function or the
// story), a function's return (its text ends in the output), and anything
// at all while a look-ahead has new tags.
//
// Every case tests all it needs before it changes anything. An instruction
// the loop does not take, or one that would fail or take an uncommon path,
// is left untouched for the full step, which does it (or reports its error)
// exactly as always. Jumps, container entries and frames are done by the
// step's own functions, called with the runner's state written back; a
// failure there, or a variable's new entry finding no memory, resets the
// runner as a failed step does.
//
// Dispatch is threaded (GCC's labels as values): every case ends in its own
// indirect jump to the next one, so the processor predicts each from where it
// is, which a single shared switch jump cannot do.

#include <array>
#include <bit>
#include <functional>
#include <optional>

#include "runtime/impl/globals_impl.h"
#include "runtime/impl/little_endian.h"
#include "runtime/impl/runner_impl.h"
#include "runtime/impl/story_impl.h"

namespace ink::runtime::internal {

namespace {

// Bytes of an instruction with a parameter. The loop runs only where one
// would fit in the story, so one test covers both sizes.
constexpr std::ptrdiff_t long_instruction = instruction_header_size + parameter_size;

[[gnu::always_inline]] inline std::uint32_t parameter_at(ip_t instruction) {
    return load_word(instruction + instruction_header_size);
}

// Kinds that a temporary takes over as they are.
[[gnu::always_inline]] inline bool is_plain(const value& v) {
    const value_type kind = v.type();
    return kind == value_type::int32 || kind == value_type::boolean || kind == value_type::float32;
}

// The handler table below lists the commands by number.
static_assert(static_cast<int>(Command::INT) == 1 && static_cast<int>(Command::DIVERT) == 11 &&
              static_cast<int>(Command::DEFINE_TEMP) == 19 && static_cast<int>(Command::SET_VARIABLE) == 20 &&
              static_cast<int>(Command::START_EVAL) == 21 && static_cast<int>(Command::END_EVAL) == 22 &&
              static_cast<int>(Command::POP) == 24 && static_cast<int>(Command::PUSH_VARIABLE_VALUE) == 26 &&
              static_cast<int>(Command::ADD) == 39 && static_cast<int>(Command::MOD) == 43 &&
              static_cast<int>(Command::IS_EQUAL) == 45 && static_cast<int>(Command::NOT_EQUAL) == 50 &&
              static_cast<int>(Command::TUNNEL) == 13 && static_cast<int>(Command::TUNNEL_RETURN) == 17 &&
              static_cast<int>(Command::START_CONTAINER) == 75 && static_cast<int>(Command::END_CONTAINER) == 76);

}  // namespace

void runner_impl::run_plain() {
    if (_ip == nullptr || _is_falling || _trace != nullptr || _end - _ip < long_instruction) return;
    // While looking past a line's end with new tags, whether the line ended
    // depends on the position and the evaluation mode (a choice may still
    // claim those tags): every instruction is then checked.
    if (_saved && !has_choices() && _tags.size() > _tags.saved_size()) return;
    ip_t ip = _ip;
    // The last address where an instruction with a parameter fits.
    const ip_t last = _end - long_instruction;
    std::uint64_t steps_left = _steps_left;
    basic_eval_stack::window eval{};

    // The next instruction, if the step limit and the story's end leave room.
#define FERNHOLLOW_DISPATCH()                                         \
    do {                                                              \
        if (steps_left == 0 || std::greater<>{}(ip, last)) goto stop; \
        goto* handlers[*ip];                                          \
    } while (false)
    // One instruction done.
#define FERNHOLLOW_NEXT()      \
    do {                       \
        --steps_left;          \
        FERNHOLLOW_DISPATCH(); \
    } while (false)
    // A literal from the instruction's parameter, pushed (outside evaluation
    // it would be printed, or nothing).
#define FERNHOLLOW_PUSH_LITERAL(literal)                            \
    do {                                                            \
        if (!_evaluation_mode || eval.top == eval.limit) goto stop; \
        *eval.top++ = literal;                                      \
        ip += long_instruction;                                     \
        FERNHOLLOW_NEXT();                                          \
    } while (false)
    // The step's own handling of an instruction, called with the runner's
    // state written back (`after` is the address past the instruction, as the
    // step sets it before it executes one) and read again once it is done.
    // The step counts the instruction before it executes it, so a failure
    // leaves the count as the step would.
#define FERNHOLLOW_CALL(after, call)                                 \
    do {                                                             \
        _eval_stack.close_window(eval);                              \
        _ip = (after);                                               \
        _steps_left = --steps_left;                                  \
        call;                                                        \
        ip = _ip;                                                    \
        if (!_eval_stack.open_window(eval)) return;                  \
        if (ip == nullptr || ip == _story.instructions()) goto stop; \
    } while (false)
    // An int32 operator: both operands int32, the result in the left one's slot.
#define FERNHOLLOW_INT32_OPERATOR(command)                                                    \
    do {                                                                                      \
        if (eval.top - eval.floor < 2) goto stop;                                             \
        value& left = eval.top[-2];                                                           \
        const value& right = eval.top[-1];                                                    \
        if (left.type() != value_type::int32 || right.type() != value_type::int32) goto stop; \
        if (!int32_operation(command, left.get_int32(), right.get_int32(), left)) goto stop;  \
        --eval.top;                                                                           \
        ip += instruction_header_size;                                                        \
        FERNHOLLOW_NEXT();                                                                    \
    } while (false)

    try {
        // Indexed by the instruction's first byte, so any byte has an entry.
        // Four handlers a row, named in the comment, read better than one a line.
        // clang-format off
        static const void* const handlers[256] = {
            &&stop, &&push_int, &&push_bool, &&push_float,  // STR INT BOOL FLOAT
            &&stop, &&stop, &&stop, &&stop,  // VALUE_POINTER DIVERT_VAL LIST NEWLINE
            &&stop, &&stop, &&stop, &&divert,  // GLUE VOID TAG DIVERT
            &&stop, &&tunnel, &&stop, &&stop,  // DIVERT_TO_VARIABLE TUNNEL FUNCTION DONE
            &&stop, &&tunnel_return, &&stop, &&define_temporary,  // END TUNNEL_RETURN FUNCTION_RETURN DEFINE_TEMP
            &&set_variable, &&start_evaluation, &&end_evaluation, &&stop,  // SET_VARIABLE START_EVAL END_EVAL OUTPUT
            &&pop, &&duplicate, &&push_variable, &&stop,  // POP DUPLICATE PUSH_VARIABLE_VALUE VISIT
            &&stop, &&stop, &&stop, &&stop,  // TURN READ_COUNT SEQUENCE SEED
            &&stop, &&stop, &&stop, &&stop,  // START_STR END_STR START_TAG END_TAG
            &&stop, &&stop, &&stop, &&add,  // CHOICE THREAD LIST_RANGE ADD
            &&subtract, &&divide, &&multiply, &&mod,  // SUBTRACT DIVIDE MULTIPLY MOD
            &&stop, &&is_equal, &&greater_than, &&less_than,  // RANDOM IS_EQUAL GREATER_THAN LESS_THAN
            &&greater_or_equal, &&less_or_equal, &&not_equal, &&stop,  // GREATER_THAN_OR_EQUALS LESS_THAN_OR_EQUALS NOT_EQUAL AND
            &&stop, &&stop, &&stop, &&stop,  // OR MIN MAX HAS
            &&stop, &&stop, &&stop, &&stop,  // HASNT INTERSECTION LIST_INT NOT
            &&stop, &&stop, &&stop, &&stop,  // TILDE NEGATE LIST_COUNT LIST_MIN
            // 64 to 255: the rest of the commands, and bytes that are none
            &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop,  // LIST_MAX .. LIST_ALL
            &&stop, &&stop, &&stop, &&start_container, &&end_container, &&stop, &&stop, &&stop,  // .. FLOAT_CAST
            &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop,
            &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop,
            &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop,
            &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop,
            &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop,
            &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop,
            &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop,
            &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop,
            &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop,
            &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop,
            &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop,
            &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop,
            &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop,
            &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop,
            &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop,
            &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop,
            &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop,
            &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop,
            &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop,
            &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop,
            &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop,
            &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop, &&stop,
        };
        // clang-format on
        // After most steps of a text comes a command the loop does not take.
        if (handlers[*ip] == &&stop || !_eval_stack.open_window(eval)) return;

        // Where the temporaries this run reads and sets lie in the call stack.
        // Its slots stay put until an entry is pushed, which clears the memo.
        struct known_slot {
            std::uint32_t name = 0;
            value* slot = nullptr;  // null: nothing known
        };
        std::array<known_slot, 4> temporaries{};
        // Fibonacci hashing: the top bits of the product mix all of the name's.
        auto slot_of = [](std::uint32_t name) { return (name * 0x9E3779B1u) >> 30; };
        auto temporary = [&](std::uint32_t name) -> value* {
            known_slot& known = temporaries[slot_of(name)];
            if (known.name == name && known.slot != nullptr) return known.slot;
            value* slot = _stack.find(name);
            if (slot != nullptr) known = {name, slot};
            return slot;
        };
        // Where the globals this run has read lie in the store, for names that
        // are no temporary: a global stays in its slot while it is overwritten
        // in place, and no temporary appears until an entry is pushed or the
        // frame changes. Anything else clears the memo.
        std::array<known_slot, 4> globals_seen{};
        auto global = [&](std::uint32_t name) -> value* {
            known_slot& known = globals_seen[slot_of(name)];
            if (known.name == name && known.slot != nullptr) return known.slot;
            if (temporary(name) != nullptr) return nullptr;
            // The store is the runner's to change; only its lookup is const.
            value* slot = const_cast<value*>(store().find_variable(name));
            if (slot != nullptr) known = {name, slot};
            return slot;
        };
        // A variable that the temporaries' memo does not know: a global, or a
        // temporary not yet looked up. Out of line, so that reading a known
        // temporary stays short.
        auto unknown_variable = [&](std::uint32_t name) __attribute__((noinline))->const value* {
            const value* held = global(name);
            return held != nullptr ? held : temporary(name);
        };
        // An assignment that makes a new entry for the variable (the first, or
        // one a restore needs the old value of): slots may move. Out of line,
        // as it is rare.
        auto assign_global = [&](std::uint32_t name, const value& data) __attribute__((noinline)) {
            store().assign_variable(name, data);
            globals_seen = {};
        };
        // The rest of an inner jump that counts a visit or enters its container
        // again; it touches neither the evaluation stack nor the call stack.
        // Out of line, so that the plain case of a loop's divert stays short.
        auto follow = [this](const inner_jump& known, track_knot knot) __attribute__((noinline)) {
            follow_inner_jump(known, record_visits::yes, knot);
            return _ip;
        };
        auto forget_frame = [&] {
            temporaries = {};
            globals_seen = {};
        };

        FERNHOLLOW_DISPATCH();

    push_int:
        FERNHOLLOW_PUSH_LITERAL(value{static_cast<std::int32_t>(parameter_at(ip))});
    push_float:
        FERNHOLLOW_PUSH_LITERAL(value{std::bit_cast<float>(parameter_at(ip))});
    push_bool:
        FERNHOLLOW_PUSH_LITERAL(value{parameter_at(ip) != 0});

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
        if (eval.top == eval.floor || eval.top[-1].type() == value_type::none) goto stop;
        --eval.top;
        ip += instruction_header_size;
        FERNHOLLOW_NEXT();

    duplicate:
        if (eval.top == eval.floor || eval.top == eval.limit || eval.top[-1].type() == value_type::none) goto stop;
        eval.top[0] = eval.top[-1];
        ++eval.top;
        ip += instruction_header_size;
        FERNHOLLOW_NEXT();

    push_variable : {
        if (eval.top == eval.limit) goto stop;
        const std::uint32_t name = parameter_at(ip);
        const known_slot& known = temporaries[slot_of(name)];
        const value* held = known.name == name && known.slot != nullptr ? known.slot : unknown_variable(name);
        if (held == nullptr || held->type() == value_type::value_pointer) goto stop;
        *eval.top++ = *held;
        ip += long_instruction;
        FERNHOLLOW_NEXT();
    }

    define_temporary : {
        if (eval.top == eval.floor || !is_plain(eval.top[-1])) goto stop;
        const std::uint32_t name = parameter_at(ip);
        value* existing = temporary(name);
        // Redefining a plain temporary with a value of its own kind is a plain
        // overwrite; the rest has rules of its own.
        if (has_flag(ip[1], CommandFlag::ASSIGNMENT_IS_REDEFINE) &&
            (existing == nullptr || existing->type() != eval.top[-1].type()))
            goto stop;
        if (existing != nullptr && _stack.overwritable(existing)) {
            *existing = *--eval.top;
        } else {
            // A new entry (a saved stack keeps the old one for its restore):
            // slots may move.
            _stack.set(name, *--eval.top);
            forget_frame();
        }
        ip += long_instruction;
        FERNHOLLOW_NEXT();
    }

    set_variable : {
        // Observers are host code, which may call back into the runner: an
        // observed assignment is left to the full step.
        if (eval.top == eval.floor || !is_plain(eval.top[-1]) || store().observed()) goto stop;
        const std::uint32_t name = parameter_at(ip);
        if (has_flag(ip[1], CommandFlag::ASSIGNMENT_IS_REDEFINE)) {
            // A redefinition reaches a temporary of that name first.
            if (temporary(name) != nullptr) goto stop;
            const value* existing = store().find_variable(name);
            if (existing == nullptr || existing->type() != eval.top[-1].type()) goto stop;
        }
        if (value* slot = store().variable_slot(name)) {
            *slot = *--eval.top;
        } else {
            --eval.top;
            assign_global(name, *eval.top);
        }
        ip += long_instruction;
        FERNHOLLOW_NEXT();
    }

    divert : {
        const std::uint8_t flags = ip[1];
        if (has_flag(flags, CommandFlag::DIVERT_IS_FALLTHROUGH)) goto stop;
        const bool conditional = has_flag(flags, CommandFlag::DIVERT_HAS_CONDITION);
        const ip_t next = ip + long_instruction;
        if (conditional) {
            if (eval.top == eval.floor) goto stop;
            const value& condition = eval.top[-1];
            bool taken = false;
            if (condition.type() == value_type::boolean)
                taken = condition.get_bool();
            else if (condition.type() == value_type::int32)
                taken = condition.get_int32() != 0;
            else
                goto stop;
            if (!taken) {
                --eval.top;
                ip = next;
                FERNHOLLOW_NEXT();
            }
        }
        const std::uint32_t target = parameter_at(ip);
        if (target >= static_cast<std::uint32_t>(_end - _story.instructions())) goto stop;
        const ip_t destination = _story.instructions() + target;
        if (destination != next) {
            const track_knot knot = conditional ? track_knot::no : track_knot::yes;
            if (const inner_jump* known = find_inner_jump(next, destination)) {
                if (known->records_visit) {
                    // Entering a knot again sets the current knot, whose tags the
                    // line checks attach.
                    if (knot == track_knot::yes && known->reenters_knot) goto stop;
                    if (conditional) --eval.top;
                    ip = follow(*known, knot);
                    FERNHOLLOW_NEXT();
                }
            } else {
                // Any other jump goes through the one jump the step makes. Only
                // entering a knot changes what the line checks see (its tags), and
                // an unconditional divert onto a knot's start would enter it.
                if (knot == track_knot::yes && enters_knot(destination)) goto stop;
                if (conditional) --eval.top;
                FERNHOLLOW_CALL(next, jump(destination, record_visits::yes, knot));
                FERNHOLLOW_DISPATCH();
            }
        }
        if (conditional) --eval.top;
        ip = destination;
        FERNHOLLOW_NEXT();
    }

    // Containers entered and left in passing, as the step does it, but never
    // a knot (whose tags the line checks attach) nor the outermost container
    // (leaving it ends the thread, the function or the story).
    start_container : {
        const std::uint8_t flags = ip[1];
        if (has_flag(flags, CommandFlag::CONTAINER_MARKER_IS_KNOT)) goto stop;
        const ip_t start = ip;
        FERNHOLLOW_CALL(ip + long_instruction, enter_container(parameter_at(start), flags, start));
        FERNHOLLOW_DISPATCH();
    }

    end_container:
        if (_container_stack.size() < 2 || _container_stack.top().id != parameter_at(ip)) goto stop;
        _container_stack.pop();
        ip += long_instruction;
        FERNHOLLOW_NEXT();

    // A tunnel prints nothing and enters its target with evaluation off.
    tunnel : {
        if (has_flag(ip[1], CommandFlag::TUNNEL_TO_VARIABLE)) goto stop;
        const std::uint32_t target = parameter_at(ip);
        if (target >= static_cast<std::uint32_t>(_end - _story.instructions())) goto stop;
        FERNHOLLOW_CALL(ip + long_instruction, start_tunnel(target));
        // A new frame has no temporaries yet: the globals read keep their
        // meaning, only the caller's temporaries go out of sight.
        temporaries = {};
        FERNHOLLOW_DISPATCH();
    }

    // Only a tunnel's return: a function's return ends the text it printed
    // in the output.
    tunnel_return : {
        const std::optional<frame_type> innermost = _stack.has_frame();
        if (!innermost || *innermost != frame_type::tunnel) goto stop;
        FERNHOLLOW_CALL(ip + instruction_header_size, execute_return());
        forget_frame();
        FERNHOLLOW_DISPATCH();
    }

    add:
        FERNHOLLOW_INT32_OPERATOR(Command::ADD);
    subtract:
        FERNHOLLOW_INT32_OPERATOR(Command::SUBTRACT);
    multiply:
        FERNHOLLOW_INT32_OPERATOR(Command::MULTIPLY);
    divide:
        FERNHOLLOW_INT32_OPERATOR(Command::DIVIDE);
    mod:
        FERNHOLLOW_INT32_OPERATOR(Command::MOD);
    is_equal:
        FERNHOLLOW_INT32_OPERATOR(Command::IS_EQUAL);
    not_equal:
        FERNHOLLOW_INT32_OPERATOR(Command::NOT_EQUAL);
    greater_than:
        FERNHOLLOW_INT32_OPERATOR(Command::GREATER_THAN);
    less_than:
        FERNHOLLOW_INT32_OPERATOR(Command::LESS_THAN);
    greater_or_equal:
        FERNHOLLOW_INT32_OPERATOR(Command::GREATER_THAN_OR_EQUALS);
    less_or_equal:
        FERNHOLLOW_INT32_OPERATOR(Command::LESS_THAN_OR_EQUALS);

    stop:;
    } catch (...) {
        reset();
        throw;
    }
#undef FERNHOLLOW_CALL
#undef FERNHOLLOW_INT32_OPERATOR
#undef FERNHOLLOW_PUSH_LITERAL
#undef FERNHOLLOW_NEXT
#undef FERNHOLLOW_DISPATCH
    _eval_stack.close_window(eval);
    _ip = ip;
    _steps_left = steps_left;
}

}  // namespace ink::runtime::internal
