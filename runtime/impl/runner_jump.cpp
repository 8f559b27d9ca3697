// Containers and jumps: START_CONTAINER and END_CONTAINER keep the container
// stack right while execution runs straight on; `jump` rebuilds it for any
// other change of position from the story's container tree, the nesting
// that the container map describes (container_tree.h).

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "runtime/impl/globals_impl.h"
#include "runtime/impl/runner_impl.h"
#include "runtime/impl/story_impl.h"

namespace ink::runtime::internal {

namespace {

constexpr std::uint8_t counts_visits =
    CommandFlag::CONTAINER_MARKER_TRACK_VISITS | CommandFlag::CONTAINER_MARKER_TRACK_TURNS;
// Bytes of a START_CONTAINER instruction.
constexpr std::uint32_t container_instruction_size = instruction_size(Command::START_CONTAINER);

// Whether a jump that stays inside an open container, or comes back to its
// start from inside it, counts a visit of it. Gathers and choices, counted
// only at their start, count every time the story reaches them; a knot is
// visited when the story enters it from outside, so a divert from inside a
// knot to itself does not count again.
bool counts_when_reached_again(std::uint8_t flags) {
    return has_flag(flags, CommandFlag::CONTAINER_MARKER_ONLY_FIRST) &&
           !has_flag(flags, CommandFlag::CONTAINER_MARKER_IS_KNOT);
}

}  // namespace

void runner_impl::enter_container(std::uint32_t id, std::uint8_t flags, ip_t instruction) {
    _container_stack.push({id, offset_of(instruction)});
    if ((flags & counts_visits) != 0) store().visit(id, true);
    if (has_flag(flags, CommandFlag::CONTAINER_MARKER_IS_KNOT)) {
        _current_knot = id;
        _entered_knot = 1;
    }
}

void runner_impl::leave_container(std::uint32_t id) {
    if (_container_stack.top().id != id) throw std::runtime_error("Leaving container we are not in!");
    _container_stack.pop();
    if (!_container_stack.empty()) return;
    // Left the outermost container: a thread ends, a function returns
    // nothing, or the story's last content is done.
    _is_falling = false;
    if (!_threads.empty())
        done(false);
    else if (in_function())
        implied_return();
    else if (_ip == _end)
        done(true);
}

// The stack always lists the containers enclosing `_ip` as the map walk
// from its first entry would leave them open, so a jump keeps the bottom
// entries it shares with the destination's containers, closes the others
// and opens the rest. `kept` counts the containers open before the jump and
// still open after it.
void runner_impl::walk_to(ip_t destination, record_visits record, track_knot knot) {
    if (destination == _ip) return;
    if (_ip != nullptr) {
        if (const inner_jump* known = find_inner_jump(_ip, destination)) {
            follow_inner_jump(*known, record, knot);
            return;
        }
    }
    const container_map map = _story.map();
    const std::uint32_t next = map.first_at_or_after(destination);
    const bool onto_start = next < map.count() && map.address(next) == destination &&
                            *destination == static_cast<std::uint8_t>(Command::START_CONTAINER);
    // Going back to the start of a container the story is inside of closes
    // and reopens it: it is not newly entered. Any other container the jump
    // lands on is.
    const bool reopens = onto_start && is_open(map.id(next));
    std::uint32_t kept = open_enclosing(next);
    _ip = destination;
    if (onto_start) {
        enter_at_destination(map.id(next), knot);
        if (reopens && kept == _container_stack.size() - 1) ++kept;
    }
    if (record == record_visits::yes) record_jump_visit(destination, kept);
}

bool runner_impl::is_open(std::uint32_t id) const {
    return std::any_of(_container_stack.begin(), _container_stack.end(),
                       [&](const ContainerData& open) { return open.id == id; });
}

std::uint32_t runner_impl::open_enclosing(std::uint32_t entries_before) {
    const container_tree& tree = _story.tree();
    const container_map map = _story.map();
    _enclosing.clear();
    for (std::uint32_t entry = entries_before == 0 ? container_tree::none : tree.innermost_after(entries_before - 1);
         entry != container_tree::none; entry = tree.parent(entry))
        _enclosing.push_back(entry);
    // Shared bottom: the same ids from the outside in.
    std::uint32_t kept = 0;
    auto open = _container_stack.begin();
    for (auto wanted = _enclosing.rbegin(); wanted != _enclosing.rend() && open != _container_stack.end();
         ++wanted, ++open, ++kept) {
        if ((*open).id != map.id(*wanted)) break;
    }
    while (_container_stack.size() > kept) _container_stack.pop();
    for (auto wanted = _enclosing.rbegin() + kept; wanted != _enclosing.rend(); ++wanted)
        _container_stack.push({map.id(*wanted), map.offset(*wanted)});
    return kept;
}

// Two kinds of jump leave the container stack as it is, so that a loop
// inside one container never rebuilds it:
// - inside the innermost open container, when it starts before `to` and no
//   container instruction lies between `from` and `to` (both ends
//   included);
// - back onto the innermost container's own START_CONTAINER, which the jump
//   closes and enters again at its start.
// Whether and how the jump records a visit follows from the same three
// addresses (record_jump_visit and the globals' visit rule), so the memo
// says it too. A container whose flags cannot be read by id is left to the
// full jump, which reports that when it records the visit.
const runner_impl::inner_jump* runner_impl::learn_inner_jump(inner_jump& memo, ip_t from, ip_t to,
                                                             std::uint64_t innermost) {
    const ip_t start = _story.instructions() + innermost;
    const container_map map = _story.map();
    const std::uint32_t id = _container_stack.top().id;
    // Whatever is not an inner jump is remembered as such.
    auto not_inner = [&]() -> const inner_jump* {
        memo = {};
        memo.from = from;
        memo.to = to;
        memo.container_offset = innermost;
        memo.inner = false;
        return nullptr;
    };
    const std::uint16_t flags_by_id = _story.tree().flags_of(id);
    if (flags_by_id > 0xFF) return not_inner();
    const bool only_first_by_id =
        has_flag(static_cast<std::uint8_t>(flags_by_id), CommandFlag::CONTAINER_MARKER_ONLY_FIRST);
    const std::uint8_t flags = _story.container_flags_of(start);
    const bool counts_again = counts_when_reached_again(flags);
    if (std::less<>{}(start, to)) {
        const ip_t low = std::min(from, to, std::less<>{});
        const ip_t high = std::max(from, to, std::less<>{});
        const std::uint32_t next = map.first_at_or_after(low);
        if (next < map.count() && !std::less<>{}(high, map.address(next))) return not_inner();
        // Staying in a container that was open: a visit is recorded only for a
        // container counted each time it is reached, and counts only when `to`
        // is at its start.
        const bool at_start = to - start <= container_instruction_size;
        const bool counts = counts_again && (!only_first_by_id || at_start);
        memo = {from, to, innermost, to, id, counts, counts, at_start, false};
        return &memo;
    }
    if (to != start || !std::less<>{}(to, from) || *to != static_cast<std::uint8_t>(Command::START_CONTAINER))
        return not_inner();
    const std::uint32_t at = map.first_at_or_after(to);
    if (at == map.count() || map.address(at) != to || map.id(at) != id) return not_inner();
    // Reentered at its start: counted as open before, so only a container
    // counted each time it is reached records the visit, which then counts.
    const bool knot = has_flag(flags, CommandFlag::CONTAINER_MARKER_IS_KNOT);
    memo = {from, to, innermost, to + container_instruction_size, id, true, counts_again, true, knot};
    return &memo;
}

void runner_impl::count_visit(std::uint32_t id, bool at_start) {
    store().visit(id, at_start);
}

// Landing on a container's start enters it here, without the instruction's
// own visit recording: only the jump's visit counts.
void runner_impl::enter_at_destination(std::uint32_t id, track_knot knot) {
    const ip_t start = _ip;
    if (knot == track_knot::yes && has_flag(_story.container_flags_of(start), CommandFlag::CONTAINER_MARKER_IS_KNOT)) {
        _current_knot = id;
        _entered_knot = 1;
    }
    _ip += container_instruction_size;
    _container_stack.push({id, offset_of(start)});
}

// Records the visit of the innermost container that a jump implies, unless
// that container was open before the jump and does not count when reached
// again.
void runner_impl::record_jump_visit(ip_t destination, std::uint32_t kept) {
    if (_container_stack.empty()) return;
    const ContainerData& innermost = _container_stack.top();
    const ip_t start = _story.instructions() + innermost.offset;
    if (_container_stack.size() <= kept && !counts_when_reached_again(_story.container_flags_of(start))) return;
    if (std::less<>{}(destination, start)) throw std::runtime_error("Container stack order is broken");
    store().visit(innermost.id, destination - start <= container_instruction_size);
}

}  // namespace ink::runtime::internal
