// Tunnels, story functions, returns, threads, done positions and external
// functions.

#include <ostream>
#include <stdexcept>
#include <string>

#include "runtime/impl/globals_impl.h"
#include "runtime/impl/runner_impl.h"
#include "runtime/impl/story_impl.h"

namespace ink::runtime::internal {

namespace {

const value void_value{value_type::void_result};

evaluation_mode mode_of(bool evaluation) {
    return evaluation ? evaluation_mode::on : evaluation_mode::off;
}

// Before a new frame: a story that calls, tunnels or threads without end
// fails here instead of growing until memory runs out.
void check_depth(const basic_stack& stack) {
    if (stack.frames() >= runner_impl::call_depth_limit)
        throw std::runtime_error("Call stack overflow: the story nests more than " +
                                 std::to_string(runner_impl::call_depth_limit) +
                                 " function calls, tunnels and threads");
}

}  // namespace

// Pushes a frame returning behind the current instruction onto both call
// stacks and enters `target` with evaluation mode off.
void runner_impl::start_frame(value_type kind, std::uint32_t target) {
    check_depth(_stack);
    const std::uint32_t return_offset = offset_of(_ip);
    _stack.push_frame(kind, return_offset, mode_of(_evaluation_mode));
    _ref_stack.push_frame(kind, return_offset, mode_of(_evaluation_mode));
    _evaluation_mode = false;
    jump(address_of(target, "Diverting past end of story data!"), record_visits::yes, track_knot::no);
}

void runner_impl::start_function(std::uint32_t target) {
    _output.append(value{value_type::function_start});
    start_frame(value_type::function_frame, target);
}

void runner_impl::tunnel(std::uint32_t parameter, std::uint8_t flags) {
    std::uint32_t target = parameter;
    if (has_flag(flags, CommandFlag::TUNNEL_TO_VARIABLE)) {
        target = variable_target(parameter, "Variable containing tunnel target could not be found!");
        if (_trace) *_trace << "target " << target << ' ';
    }
    start_tunnel(target);
}

void runner_impl::call_function(std::uint32_t parameter, std::uint8_t flags) {
    std::uint32_t target = parameter;
    if (has_flag(flags, CommandFlag::FUNCTION_TO_VARIABLE)) {
        target = variable_target(parameter, "Varibale containing function could not be found!");
        if (_trace) *_trace << "target " << target << ' ';
    }
    if (has_flag(flags, CommandFlag::FALLBACK_FUNCTION)) {
        if (_eval_stack.empty()) throw std::runtime_error("fallback function but no function call before?");
        // A bound external function already left its result.
        if (_eval_stack.top().type() != value_type::missing_external) return;
        _eval_stack.pop();
        if (target == 0)
            throw std::runtime_error("Exetrnal function was not binded, and no fallback function provided!");
    }
    start_function(target);
}

frame_type runner_impl::execute_return() {
    _ref_stack.fetch_references(_stack);
    const frame returned = _stack.pop_frame();
    _evaluation_mode = returned.mode == evaluation_mode::on;
    _ref_stack.store_references(_stack);
    const frame mirrored = _ref_stack.pop_frame();
    if (mirrored.type != returned.type || mirrored.return_offset != returned.return_offset ||
        mirrored.mode != returned.mode)
        throw std::runtime_error("_ref_stack and _stack should be in frame sync!");
    if (returned.type == frame_type::function) {
        _output.append(value{value_type::function_end});
    } else if (returned.type == frame_type::tunnel && !_eval_stack.empty() &&
               _eval_stack.peek().type() == value_type::divert) {
        // Tunnel onwards: continue into the next tunnel instead of returning.
        start_tunnel(_eval_stack.pop().get_divert());
        return returned.type;
    }
    jump(address_of(returned.return_offset, "Callstack return is outside bounds of story!"), record_visits::no,
         track_knot::no);
    return returned.type;
}

// A function whose content ran out returns nothing.
void runner_impl::implied_return() {
    _eval_stack.push(void_value);
    // Step over the instruction that follows, as a return from inside the
    // function would have; never past the end of the story data.
    if (_end - _ip >= 2) _ip += 2;
    execute_return();
}

bool runner_impl::in_function() const {
    const std::optional<frame_type> innermost = _stack.has_frame();
    return innermost && *innermost == frame_type::function;
}

// THREAD is followed by the 6-byte instruction that enters the thread's
// content; the thread returns behind that instruction.
void runner_impl::start_thread() {
    check_depth(_stack);
    const std::uint32_t return_offset = offset_of(_ip) + 6;
    _stack.push_frame(value_type::thread_frame, return_offset, mode_of(_evaluation_mode));
    _ref_stack.push_frame(value_type::thread_frame, return_offset, mode_of(_evaluation_mode));
    const std::uint32_t id = _stack.fork_thread();
    if (_ref_stack.fork_thread() != id) throw std::runtime_error("ref_stack and stack should be in sync!");
    if (_trace) *_trace << "thread " << id << ' ';
    _threads.start(id);
}

void runner_impl::done(bool record) {
    // Inside a thread the position is the thread's own: a choice the thread
    // offered resumes there.
    if (record) set_done_position(_ip);
    if (_threads.empty()) {
        _ip = nullptr;
        return;
    }
    const std::uint32_t thread = _threads.pop();
    _stack.complete_thread(thread);
    _ref_stack.complete_thread(thread);
    if (execute_return() != frame_type::thread)
        throw std::runtime_error("Expected thread frame marker to hold return to value but none found...");
    // The look-ahead restarts after a finished thread, as after a choice.
    if (_saved) {
        forget();
        save();
    }
}

void runner_impl::set_done_position(ip_t position) {
    if (_threads.empty())
        _done_ip = position;
    else
        _threads.set_done_position(current_thread(), position);
}

// True while the runner looks past the end of a line to see whether it
// really ends there.
bool runner_impl::looking_past_line_end() const {
    return _output.is_saved() && _output.ends_with(value_type::newline, _output.save_point());
}

void runner_impl::call_external(std::uint32_t name, std::uint8_t argument_count) {
    function_base* function = _externals.find(name);
    if (function == nullptr) {
        _eval_stack.push(value{value_type::missing_external});
        return;
    }
    if (looking_past_line_end() && !function->lookahead_safe()) {
        // Content after the line end: the look-ahead ends the line here and the
        // call runs for real when the next line is taken.
        _output.append(void_value);
        return;
    }
    const host_call_guard in_host_code(_host_calls);
    function->call(_eval_stack, argument_count, strings(), lists());
}

}  // namespace ink::runtime::internal
