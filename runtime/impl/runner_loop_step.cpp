// The interpreter loop made for a single step, untraced and traced, and
// what only a step needs.

#include "runtime/impl/runner_loop.h"

namespace ink::runtime::internal {

void runner_impl::step() {
    if (_trace == nullptr)
        interpret<loop_mode::step>();
    else
        interpret<loop_mode::traced_step>();
}

// A run of fall-through diverts (and the container ends between them) keeps
// the done position they set; anything else ends the run.
void runner_impl::end_falling(Command command, std::uint8_t flags) {
    if (command == Command::DIVERT && has_flag(flags, CommandFlag::DIVERT_IS_FALLTHROUGH)) return;
    if (command == Command::END_CONTAINER) return;
    _is_falling = false;
    set_done_position(nullptr);
}

void runner_impl::end_trace_line() {
    *_trace << '\n';
}

// The rest of an inner jump that counts a visit or enters its container
// again; it touches neither the evaluation stack nor the call stack. Out of
// line, so that the plain case of a loop's divert stays short.
ip_t runner_impl::take_inner_jump(const inner_jump& known, track_knot knot) {
    follow_inner_jump(known, record_visits::yes, knot);
    return _ip;
}

}  // namespace ink::runtime::internal
