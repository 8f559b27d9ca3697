// The work of the commands: the complete handling that the interpreter loop
// (runner_loop.h) calls when a handler has no shortcut, or its shortcut
// does not apply (operators go to `_operations`; calls and threads are in
// runner_calls.cpp, containers in runner_jump.cpp).

#include <array>
#include <bit>
#include <cctype>
#include <cstring>
#include <iomanip>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "runtime/impl/failure.h"
#include "runtime/impl/globals_impl.h"
#include "runtime/impl/list_table.h"
#include "runtime/impl/operation_random.h"
#include "runtime/impl/runner_impl.h"
#include "runtime/impl/story_format.h"
#include "runtime/impl/story_impl.h"
#include "runtime/impl/string_table.h"
#include "runtime/impl/text_tidy.h"

namespace ink::runtime::internal {

namespace {

const value newline_value{value_type::newline};
const value glue_value{value_type::glue};
const value void_value{value_type::void_result};
const value marker_value{value_type::marker};

}  // namespace

// The complete handling of the commands whose handler in the interpreter
// loop (runner_loop.h) has no shortcut; `_ip` is already past the
// instruction.
void runner_impl::execute_other(Command command, std::uint8_t flags, std::uint32_t parameter) {
    switch (command) {
        case Command::STR:
            produce(value{_story.string_at(parameter), string_origin::story});
            break;
        case Command::VALUE_POINTER:
            if (!_evaluation_mode) fail("never conciderd what should happend here! (value pointer print)");
            _eval_stack.push(value{value_pointer{parameter, static_cast<std::int8_t>(flags) - 1}});
            break;
        case Command::DIVERT_VAL:
            if (!_evaluation_mode) fail("Can not push divert value into the output stream!");
            _eval_stack.push(value{divert_target{parameter}});
            break;
        case Command::LIST:
            print_list(parameter);
            break;
        case Command::NEWLINE:
            append_newline();
            break;
        case Command::GLUE:
            produce(glue_value);
            break;
        case Command::VOID:
            if (_evaluation_mode) _eval_stack.push(void_value);
            break;
        case Command::TAG:
            add_tag(tag_level::pending, _story.string_at(parameter));
            break;
        case Command::DIVERT_TO_VARIABLE:
            divert_to_variable(parameter, flags);
            break;
        case Command::FUNCTION:
            call_function(parameter, flags);
            break;
        case Command::DONE:
            done(true);
            break;
        case Command::END:
            end_story();
            break;
        case Command::FUNCTION_RETURN:
            execute_return();
            break;
        case Command::OUTPUT:
            _output.append(_eval_stack.pop());
            break;
        case Command::VISIT:
            push_count(store().visits_of(_container_stack.top().id) - 1);
            break;
        case Command::TURN:
            push_count(store().turn_count());
            break;
        case Command::READ_COUNT:
            push_count(store().visits_of(parameter));
            break;
        case Command::SEQUENCE:
            sequence();
            break;
        case Command::SEED:
            seed();
            break;
        case Command::START_STR:
            start_string();
            break;
        case Command::END_STR:
            end_string();
            break;
        case Command::START_TAG:
            _output.append(marker_value);
            ++_open_texts;
            break;
        case Command::END_TAG:
            end_tag();
            break;
        case Command::CHOICE:
            offer_choice(parameter, flags);
            break;
        case Command::THREAD:
            start_thread();
            break;
        case Command::CALL_EXTERNAL:
            call_external(parameter, flags);
            break;
        default:
            // Every operator the loop has no handler for.
            if (!is_operator(command)) fail("Unrecognized command!");
            _operations.execute(command, _eval_stack);
    }
}

// The story is over: nothing stays to choose, and the save that the last
// choice made must not bring those choices back when the line is settled.
// The text printed since that choice stays in the output.
void runner_impl::end_story() {
    _ip = nullptr;
    if (!has_choices()) return;
    forget();
    _choices.clear();
    _fallback_choice_set = false;
}

// A literal that is pushed in evaluation mode and printed otherwise.
void runner_impl::produce(const value& literal) {
    if (_evaluation_mode)
        _eval_stack.push(literal);
    else
        _output.append(literal);
}

void runner_impl::print_list(std::uint32_t id) {
    const list_id list{static_cast<std::int32_t>(id)};
    if (id > static_cast<std::uint32_t>(INT32_MAX) || !lists().is_instance(list)) fail("List id out of range!");
    if (_evaluation_mode) {
        _eval_stack.push(value{list});
        return;
    }
    const std::size_t length = lists().text_length(list);
    char* text = strings().create(length + 1);
    char* end = lists().write_text(text, list);
    *end = '\0';
    _output.append(value{text, string_origin::allocated});
}

void runner_impl::append_newline() {
    if (_evaluation_mode) {
        _eval_stack.push(newline_value);
    } else if (!_output.ends_with(value_type::newline)) {
        _output.append(newline_value);
    }
}

// Pops the condition of a conditional command; true when there is none.
bool runner_impl::condition_holds(std::uint8_t flags, CommandFlag condition) {
    if (!has_flag(flags, condition)) return true;
    const value tested = _eval_stack.pop();
    return tested.type() == value_type::boolean ? tested.get_bool() : tested.to_bool(&lists());
}

ip_t runner_impl::address_of(std::uint32_t offset, const char* past_end) const {
    if (offset >= static_cast<std::uint32_t>(_end - _story.instructions())) fail(past_end);
    return _story.instructions() + offset;
}

std::uint32_t runner_impl::offset_of(ip_t address) const {
    return static_cast<std::uint32_t>(address - _story.instructions());
}

void runner_impl::divert(std::uint32_t target, std::uint8_t flags) {
    if (!condition_holds(flags, CommandFlag::DIVERT_HAS_CONDITION)) return;
    if (has_flag(flags, CommandFlag::DIVERT_IS_FALLTHROUGH) && !_is_falling) {
        set_done_position(_ip);
        _is_falling = true;
    }
    const auto instruction_bytes = static_cast<std::uint32_t>(_end - _story.instructions());
    if (_is_falling && target == instruction_bytes) {
        // Falling off the end of the story: the content is done.
        if (in_function())
            implied_return();
        else
            done(false);
        return;
    }
    const ip_t destination = address_of(target, "Diverting past end of story data!");
    const bool conditional = has_flag(flags, CommandFlag::DIVERT_HAS_CONDITION);
    jump(destination, record_visits::yes, conditional ? track_knot::no : track_knot::yes);
}

void runner_impl::divert_to_variable(std::uint32_t name, std::uint8_t flags) {
    if (!condition_holds(flags, CommandFlag::DIVERT_HAS_CONDITION)) return;
    const std::uint32_t target = variable_target(name, "Jump destiniation needs to be defined!");
    if (_trace) *_trace << "target " << target << ' ';
    const ip_t destination = address_of(target, "Diverted past end of story data!");
    const bool conditional = has_flag(flags, CommandFlag::DIVERT_HAS_CONDITION);
    jump(destination, record_visits::yes, conditional ? track_knot::no : track_knot::yes);
}

// The target offset held in a variable. Any other kind of value would be
// taken for an address and land mid-instruction, so it fails instead.
std::uint32_t runner_impl::variable_target(std::uint32_t name, const char* missing) const {
    const value* held = lookup_variable(name);
    if (held == nullptr) fail(missing);
    if (held->type() != value_type::divert) fail("Variable to divert to holds no divert target!");
    return held->first_word();
}

void runner_impl::offer_choice(std::uint32_t target, std::uint8_t flags) {
    const ip_t destination = address_of(target, "Diverting past end of story data!");
    if (has_flag(flags, CommandFlag::CHOICE_IS_ONCE_ONLY)) {
        std::uint32_t id = 0;
        if (!_story.container_at(destination, id)) fail("Destination for choice block does not have counting flags.");
        if (store().visits_of(id) != 0) return;
    }
    if (!condition_holds(flags, CommandFlag::CHOICE_HAS_CONDITION)) return;
    _output.append(marker_value);
    value content[2];
    int popped = 0;
    if (has_flag(flags, CommandFlag::CHOICE_HAS_START_CONTENT)) content[popped++] = _eval_stack.pop();
    if (has_flag(flags, CommandFlag::CHOICE_HAS_CHOICE_ONLY_CONTENT)) content[popped++] = _eval_stack.pop();
    while (popped > 0) _output.append(content[--popped]);

    const auto first_tag = static_cast<std::uint32_t>(bound(tag_level::pending));
    assign_tags({tag_level::choice});
    snap_choice& record = new_choice_record(flags);
    record.path = target;
    record.thread = current_thread();
    record.tags = {first_tag, static_cast<std::uint32_t>(bound(tag_level::pending))};
    record.text = take_choice_text();
    // The look-ahead restarts after every choice, so that a passage that stops
    // here is restored to just after its last choice.
    if (_saved) forget();
    save();
}

snap_choice& runner_impl::new_choice_record(std::uint8_t flags) {
    if (has_flag(flags, CommandFlag::CHOICE_IS_INVISIBLE_DEFAULT)) {
        _fallback_choice = snap_choice{};
        _fallback_choice_set = true;
        _fallback_choice.index = static_cast<std::int32_t>(_choices.size());
        return _fallback_choice;
    }
    _choices.push_back(snap_choice{});
    snap_choice& record = _choices.back();
    record.index = static_cast<std::int32_t>(_choices.size());
    return record;
}

// The choice's text from the output since its marker, tidied (see
// text_tidy.h), white space at its end dropped.
const char* runner_impl::take_choice_text() {
    char* text = nullptr;
    if (_output.queued() == 2 && _output.peek().type() == value_type::string) {
        const value& only = _output.peek();
        const char* source = only.get_string();
        // A string the table already holds, with nothing to tidy, serves as it
        // is: string-table strings are never written once made.
        if (only.string_allocated() &&
            is_tidy(source, static_cast<std::uint32_t>(std::strlen(source)), space_at_end::drop)) {
            _output.truncate(2);
            return source;
        }
        text = strings().duplicate(source);
        _output.truncate(2);
    } else {
        text = const_cast<char*>(_output.get_alloc(strings(), &lists(), final_space::drop));
    }
    text[tidy_text(text, static_cast<std::uint32_t>(std::strlen(text)), space_at_end::drop)] = '\0';
    return text;
}

void runner_impl::start_string() {
    if (!_evaluation_mode) fail("Can not enter string mode while not in evaluation mode!");
    _evaluation_mode = false;
    _output.append(marker_value);
    ++_open_texts;
}

void runner_impl::end_string() {
    if (_evaluation_mode) fail("Must be in evaluation mode");
    _evaluation_mode = true;
    const char* text = _output.get_alloc(strings(), &lists(), final_space::keep);
    if (_open_texts != 0) --_open_texts;  // taking the text removed its marker, if there was one
    _eval_stack.push(value{text, string_origin::allocated});
}

void runner_impl::end_tag() {
    add_tag(tag_level::pending, _output.get_alloc(strings(), &lists(), final_space::drop));
    if (_open_texts != 0) --_open_texts;  // taking the text removed its marker, if there was one
}

std::uint32_t runner_impl::random(std::uint32_t bound) {
    const std::uint32_t drawn = advance_random_state(_rng);
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(bound) * drawn) >> 31);
}

namespace {

// The 32-bit word that "seq" and "srnd" take from a value. A text's payload
// is the address of its characters, which differs from run to run, so a
// text gives the hash of its characters instead: the same story then plays
// the same way every time.
std::uint32_t number_word(const value& v) {
    if (v.type() == value_type::string) return v.get_string() == nullptr ? 0 : name_hash(v.get_string());
    return v.first_word();
}

}  // namespace

// A shuffle: the branch to show at the sequence's `visit` (counted from 0)
// among `count` branches.
void runner_impl::sequence() {
    const std::uint32_t count = number_word(_eval_stack.pop());
    const std::uint32_t visit = number_word(_eval_stack.pop());
    push_count(static_cast<std::int32_t>(shuffled_index(count, visit)));
}

namespace {

// Spreads every bit of `h` over the whole word, so that neighbouring rounds
// and containers start the generator far apart.
std::uint32_t spread(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// One draw below `bound` from `state`, as the runner's own draws are made.
std::uint32_t draw_below(std::uint32_t& state, std::uint32_t bound) {
    const std::uint32_t drawn = advance_random_state(state);
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(bound) * drawn) >> 31);
}

std::uint32_t common_divisor(std::uint32_t a, std::uint32_t b) {
    while (b != 0) {
        const std::uint32_t rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

// Shuffles up to this many branches by drawing a whole order; beyond it (a
// story would hardly have so many) the order is an affine map, which needs
// no room and is still a permutation.
constexpr std::uint32_t drawn_order_limit = 64;

}  // namespace

// Every round of `count` visits shows each branch exactly once, in an order
// drawn for that round. The order depends only on the seed, the sequence's
// container and the round, so every visit of the round finds the same one
// without anything being stored, and a fixed seed replays it.
std::uint32_t runner_impl::shuffled_index(std::uint32_t count, std::uint32_t visit) const {
    if (count <= 1) return 0;
    const std::uint32_t round = visit / count;
    const std::uint32_t place = visit % count;
    const std::uint32_t sequence_id = _container_stack.empty() ? none : _container_stack.top().id;
    std::uint32_t state = spread(_shuffle_seed ^ spread(sequence_id ^ spread(round))) & 0x7fffffffu;
    if (count <= drawn_order_limit) {
        std::array<std::uint8_t, drawn_order_limit> order;
        for (std::uint32_t i = 0; i < count; ++i) order[i] = static_cast<std::uint8_t>(i);
        for (std::uint32_t i = count - 1; i > 0; --i) std::swap(order[i], order[draw_below(state, i + 1)]);
        return order[place];
    }
    std::uint32_t factor = 1 + draw_below(state, count - 1);
    for (int tries = 0; tries < 32 && common_divisor(factor, count) != 1; ++tries)
        factor = 1 + draw_below(state, count - 1);
    if (common_divisor(factor, count) != 1) factor = 1;
    const std::uint32_t offset = draw_below(state, count);
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(factor) * place + offset) % count);
}

void runner_impl::seed() {
    _rng = number_word(_eval_stack.pop());
    _shuffle_seed = _rng;
    if (_trace) *_trace << "seed" << _rng << ' ';
    _eval_stack.push(void_value);
}

// ---- Variables ----

const value* runner_impl::lookup_variable(std::uint32_t name) const {
    return variable_behind(name, _stack.find(name));
}

// What a variable name means when the current frame has no plain temporary
// of that name (`temporary` is the frame's entry, null or a reference).
const value* runner_impl::variable_behind(std::uint32_t name, const value* temporary) const {
    if (temporary == nullptr) return store().find_variable(name);
    if (temporary->type() != value_type::value_pointer) return temporary;
    const value_pointer reference = temporary->get_value_pointer();
    if (reference.ci != 0) fail("only Global pointer are allowd on the _stack!");
    return store().find_variable(reference.name);
}

void runner_impl::push_variable(std::uint32_t name) {
    const value* held = _stack.find(name);
    if (held == nullptr || held->type() == value_type::value_pointer) held = variable_behind(name, held);
    if (held == nullptr) fail("Could not find variable!");
    _eval_stack.push(*held);  // held lies in the call stack or the globals, not in the evaluation stack
}

void runner_impl::define_temporary(std::uint32_t name, std::uint8_t flags) {
    const value data = _eval_stack.pop();
    const bool redefine = has_flag(flags, CommandFlag::ASSIGNMENT_IS_REDEFINE);
    if (!redefine && data.type() != value_type::value_pointer)
        _stack.set(name, data);  // all that set_temporary does for such a value
    else
        set_temporary(name, data, redefine);
}

void runner_impl::set_variable(std::uint32_t name, std::uint8_t flags) {
    const value data = _eval_stack.pop();
    if (!has_flag(flags, CommandFlag::ASSIGNMENT_IS_REDEFINE))
        set_global(name, data, false);
    else if (_stack.find(name) != nullptr)
        set_temporary(name, data, true);
    else
        set_global(name, data, true);
}

void runner_impl::set_temporary(std::uint32_t name, value data, bool redefine) {
    if (data.type() == value_type::value_pointer) {
        if (redefine) fail("value pointer can only use to initelize variable!");
        const value_pointer reference = data.get_value_pointer();
        if (reference.ci != 0) {
            // A reference to a temporary of the caller: work on a copy and write
            // it back when the function returns.
            const value* referenced = _stack.find_in_caller(static_cast<std::uint32_t>(reference.ci), reference.name);
            if (referenced != nullptr) {
                const value copy = *referenced;
                _ref_stack.set(name, data);
                data = copy;
            } else {
                data = value{value_pointer{reference.name, 0}};
            }
        }
    } else if (redefine) {
        const value* existing = _stack.find(name);
        if (existing == nullptr) fail("Could not find variable!");
        if (existing->type() == value_type::value_pointer) {
            const value_pointer reference = existing->get_value_pointer();
            if (reference.ci != 0) fail("Only global pointer are allowed on _stack!");
            set_global(reference.name, data, true);
            return;
        }
        data = existing->redefine(data, lists());
    }
    _stack.set(name, data);
}

void runner_impl::set_global(std::uint32_t name, value data, bool redefine) {
    if (redefine) {
        const value* existing = store().find_variable(name);
        if (existing == nullptr) fail("Could not find variable!");
        data = existing->redefine(data, lists());
    }
    store().assign_variable(name, data);
}

// ---- Trace ----

void runner_impl::trace_command(Command command, std::uint8_t flags) const {
    *_trace << "cmd " << command_name(command) << " flags ";
    write_flag_names(*_trace, flags);
    *_trace << ' ';
}

void runner_impl::trace_parameter(Command command, std::uint8_t flags, std::uint32_t parameter) const {
    auto hash = [this](std::uint32_t h) -> std::ostream& {
        return *_trace << "0x" << std::hex << std::setw(8) << std::setfill('0') << h << std::dec << std::setfill(' ');
    };
    switch (command) {
        case Command::STR:
            *_trace << "str \"" << _story.string_at(parameter) << '"';
            break;
        case Command::INT:
            *_trace << "int " << static_cast<std::int32_t>(parameter);
            break;
        case Command::BOOL:
            *_trace << "bool " << (parameter != 0 ? "true" : "false");
            break;
        case Command::FLOAT:
            *_trace << "float " << std::bit_cast<float>(parameter);
            break;
        case Command::VALUE_POINTER:
            *_trace << "value_pointer ";
            hash(parameter);
            break;
        case Command::LIST:
            *_trace << "list " << parameter;
            break;
        case Command::DIVERT:
            *_trace << "target " << parameter;
            break;
        case Command::DIVERT_TO_VARIABLE:
            *_trace << "variable ";
            hash(parameter);
            break;
        case Command::DEFINE_TEMP:
        case Command::SET_VARIABLE:
            *_trace << "variable_name ";
            hash(parameter);
            *_trace << " is_redef " << (has_flag(flags, CommandFlag::ASSIGNMENT_IS_REDEFINE) ? "yes" : "no");
            break;
        case Command::PUSH_VARIABLE_VALUE:
            *_trace << "variable_name ";
            hash(parameter);
            *_trace << " val \"" << static_cast<const void*>(lookup_variable(parameter)) << '"';
            break;
        case Command::CHOICE:
            *_trace << "path " << parameter;
            break;
        case Command::CALL_EXTERNAL:
            *_trace << "function_name ";
            hash(parameter);
            *_trace << " numArguments " << static_cast<unsigned>(flags);
            break;
        default:
            *_trace << parameter;
            break;
    }
    *_trace << ' ';
}

}  // namespace ink::runtime::internal
