// Containers and jumps: START_CONTAINER and END_CONTAINER keep the container
// stack right while execution runs straight on; `jump` rebuilds it for any
// other change of position from the story's container map, which lists every
// START_CONTAINER and END_CONTAINER in address order.

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "runtime/impl/globals_impl.h"
#include "runtime/impl/runner_impl.h"
#include "runtime/impl/story_impl.h"

namespace ink::runtime::internal {

namespace {

constexpr std::uint8_t counts_visits = CommandFlag::CONTAINER_MARKER_TRACK_VISITS |
                                       CommandFlag::CONTAINER_MARKER_TRACK_TURNS;
// Bytes of a START_CONTAINER instruction.
constexpr std::uint32_t container_instruction_size = instruction_size(Command::START_CONTAINER);

// Keeps the containers at the bottom of the stack that also enclose a
// destination before the current position (the map lists them in the same
// order) and closes the others. Returns the map entry to walk on from; `kept`
// becomes the number of containers kept.
std::uint32_t unwind_backward(container_stack& open, const container_map& map, ip_t destination,
                              std::uint32_t& kept) {
  kept = 0;
  std::uint32_t next = 0;
  auto bottom_up = open.begin();
  for (std::uint32_t i = 0; i < map.count() && std::less<>{}(map.address(i), destination) && bottom_up != open.end();
       ++i) {
    if (map.id(i) != (*bottom_up).id) continue;
    ++kept;
    ++bottom_up;
    next = i + 1;
  }
  while (open.size() > kept) open.pop();
  return next;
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

void runner_impl::walk_to(ip_t destination, record_visits record, track_knot knot) {
  if (destination == _ip) return;
  if (_ip != nullptr) {
    if (const inner_jump* known = find_inner_jump(_ip, destination)) {
      // The container stack stays as it is; only the visit rule is left.
      _ip = destination;
      if (record == record_visits::yes && known->records_visit)
        record_jump_visit(destination, _container_stack.size());
      return;
    }
  }
  const container_map map = _story.map();
  const bool backward = _ip != nullptr && std::less<>{}(destination, _ip);
  std::uint32_t kept = _container_stack.size();
  std::uint32_t next = 0;
  if (backward)
    next = unwind_backward(_container_stack, map, destination, kept);
  else if (_ip != nullptr)
    next = map.first_at_or_after(_ip);
  // Walk the container instructions between here and the destination: an
  // entry of the innermost open container closes it, any other opens one.
  for (; next < map.count() && std::less<>{}(map.address(next), destination); ++next) {
    if (!_container_stack.empty() && _container_stack.top().id == map.id(next)) {
      _container_stack.pop();
      kept = std::min(kept, _container_stack.size());
    } else {
      _container_stack.push({map.id(next), offset_of(map.address(next))});
    }
  }
  _ip = destination;
  if (next < map.count() && map.address(next) == destination &&
      *destination == static_cast<std::uint8_t>(Command::START_CONTAINER)) {
    enter_at_destination(map.id(next), knot);
    // Entered at its start: for a backward jump it counts as open before.
    if (backward && kept == _container_stack.size() - 1) ++kept;
  }
  if (record == record_visits::yes) record_jump_visit(destination, kept);
}

// A jump between `from` and `to` neither leaves nor enters a container when
// the innermost open container starts before `to` and no container
// instruction lies between the two (both ends included). The container stack
// then stays as the full walk would leave it, which saves a loop's every
// backward jump a walk over the map from the story's start. The answer
// depends only on the three addresses, so it is remembered in `memo`.
const runner_impl::inner_jump* runner_impl::learn_inner_jump(inner_jump& memo, ip_t from, ip_t to,
                                                             std::uint64_t innermost) {
  const ip_t start = _story.instructions() + innermost;
  if (!std::less<>{}(start, to)) return nullptr;
  const container_map map = _story.map();
  const ip_t low = std::min(from, to, std::less<>{});
  const ip_t high = std::max(from, to, std::less<>{});
  const std::uint32_t next = map.first_at_or_after(low);
  if (next < map.count() && !std::less<>{}(high, map.address(next))) return nullptr;
  const bool only_first = has_flag(_story.container_flags_of(start), CommandFlag::CONTAINER_MARKER_ONLY_FIRST);
  memo = {from, to, innermost, only_first};
  return &memo;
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
// that container was open before the jump (and counts more than its starts).
void runner_impl::record_jump_visit(ip_t destination, std::uint32_t kept) {
  if (_container_stack.empty()) return;
  const ContainerData& innermost = _container_stack.top();
  const ip_t start = _story.instructions() + innermost.offset;
  if (_container_stack.size() <= kept &&
      !has_flag(_story.container_flags_of(start), CommandFlag::CONTAINER_MARKER_ONLY_FIRST))
    return;
  if (std::less<>{}(destination, start)) throw std::runtime_error("Container stack order is broken");
  store().visit(innermost.id, destination - start <= container_instruction_size);
}

}  // namespace ink::runtime::internal
