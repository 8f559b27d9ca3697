// The memo of jumps already made.
//
// A jump's effect depends only on where it starts, where it goes, whether
// it records visits and which containers are open: walk_to reads nothing
// else but facts of the story. A loop makes the same few jumps with the
// same containers open over and over (back to a gather, into a tunnel and
// back out of it), and each walk searches the container map. So the first
// time a jump is made, its effect is noted; later the same jump with the
// same containers open replays it: the containers it closed are popped,
// the ones it opened pushed, and the visit it counted counted again.
//
// Only what can be seen is noted. The one visit a jump may count is that
// of the innermost container it leaves open; the memo watches that
// container's count, and a jump whose counted container it cannot name in
// advance, or one that entered a knot (which also sets the current knot),
// is always walked.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "runtime/impl/globals_impl.h"
#include "runtime/impl/runner_impl.h"
#include "runtime/impl/story_format.h"
#include "runtime/impl/story_impl.h"

namespace ink::runtime::internal {

namespace {

// The first of the two slots where the jump from `from` to `to` may be
// noted.
std::size_t pair_of(ip_t from, ip_t to, std::size_t slots) {
    return static_cast<std::size_t>(mixed_ends(from, to) >> 40) % (slots / 2) * 2;
}

// The START_CONTAINER at `at`, when one fits there.
bool is_container_start(ip_t at, ip_t end) {
    return end - at >= instruction_size(Command::START_CONTAINER) &&
           *at == static_cast<std::uint8_t>(Command::START_CONTAINER);
}

}  // namespace

void runner_impl::jump(ip_t destination, record_visits record, track_knot knot) {
    const ip_t from = _ip;
    // With the trace attached every jump is walked: the traced play is the
    // plain reference that the fast forms are compared with.
    if (from == nullptr || destination == from || _trace != nullptr ||
        (knot == track_knot::yes && enters_knot(destination))) {
        walk_to(destination, record, knot);
        return;
    }
    // A jump that keeps the container stack has a cheaper memo of its own,
    // the one the walk asks first.
    if (const inner_jump* known = find_inner_jump(from, destination)) {
        follow_inner_jump(*known, record, knot);
        return;
    }
    // Two slots per pair of ends, so that two jumps a loop makes never keep
    // driving each other out; a new jump replaces the one not used last.
    if (!_known_jumps) _known_jumps = std::make_unique<known_jumps>();
    known_jump* pair = &(*_known_jumps)[pair_of(from, destination, _known_jumps->size())];
    const bool records = record == record_visits::yes;
    auto matches = [&](const known_jump& candidate) {
        return candidate.from == from && candidate.to == destination && candidate.records == records &&
               containers_open(candidate);
    };
    known_jump* found = matches(pair[0]) ? &pair[0] : matches(pair[1]) ? &pair[1] : nullptr;
    if (found == nullptr) {
        const bool first = !pair[0].recent;
        learn_jump(pair[first ? 0 : 1], destination, record, knot);
        pair[0].recent = first;
        return;
    }
    const known_jump& known = *found;
    pair[0].recent = found == &pair[0];
    while (_container_stack.size() > known.kept) _container_stack.pop();
    for (std::uint32_t i = known.kept; i < known.after_size; ++i) _container_stack.push(known.after[i]);
    _ip = known.landing;
    if (known.visited != none) store().visit(known.visited, true);
}

// Whether a jump that tracks the knot would enter one at `destination`.
bool runner_impl::enters_knot(ip_t destination) const {
    return is_container_start(destination, _end) && has_flag(destination[1], CommandFlag::CONTAINER_MARKER_IS_KNOT);
}

bool runner_impl::containers_open(const known_jump& known) const {
    if (_container_stack.size() != known.before_size) return false;
    const ContainerData* expected = known.before.data();
    for (const ContainerData& open : _container_stack) {
        if (open != *expected++) return false;
    }
    return true;
}

// Walks the jump and notes what it did in `known`, when all of it can be
// seen; otherwise `known` is left as it was.
void runner_impl::learn_jump(known_jump& known, ip_t destination, record_visits record, track_knot knot) {
    known_jump seen;
    seen.from = _ip;
    seen.to = destination;
    seen.records = record == record_visits::yes;
    const std::uint32_t before_size = _container_stack.size();
    if (before_size > known_depth) {
        walk_to(destination, record, knot);
        return;
    }
    seen.before_size = static_cast<std::uint8_t>(before_size);
    std::uint32_t i = 0;
    for (const ContainerData& open : _container_stack) seen.before[i++] = open;

    // The container whose visit the jump may count: the one it enters at the
    // destination, or else the innermost, which it then keeps.
    std::uint32_t watched = none;
    if (is_container_start(destination, _end))
        watched = load_word(destination + instruction_header_size);
    else if (before_size != 0)
        watched = seen.before[before_size - 1].id;
    if (watched >= _story.container_slots()) watched = none;
    const std::int32_t visits_before = watched == none ? 0 : store().visits_of(watched);

    walk_to(destination, record, knot);

    const std::uint32_t after_size = _container_stack.size();
    if (after_size > known_depth || _ip == nullptr) return;
    seen.after_size = static_cast<std::uint8_t>(after_size);
    i = 0;
    for (const ContainerData& open : _container_stack) seen.after[i++] = open;
    if (seen.records && after_size != 0) {
        if (watched == none || seen.after[after_size - 1].id != watched) return;
        const std::int32_t visits_after = store().visits_of(watched);
        if (visits_after == visits_before + 1)
            seen.visited = watched;
        else if (visits_after != visits_before)
            return;
    }
    std::uint32_t kept = 0;
    while (kept < before_size && kept < after_size && seen.before[kept] == seen.after[kept]) ++kept;
    seen.kept = static_cast<std::uint8_t>(kept);
    seen.landing = _ip;
    known = seen;
}

}  // namespace ink::runtime::internal
