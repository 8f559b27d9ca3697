#include "runtime/impl/stack.h"

#include <stdexcept>

#include "runtime/impl/list_table.h"
#include "runtime/impl/string_table.h"

namespace ink::runtime::internal {

namespace {

constexpr std::uint32_t npos = restorable<entry>::npos;
constexpr std::uint32_t no_thread = ~std::uint32_t{0};

bool is_marker_of(const entry& e, value_type kind) {
    return e.is_marker() && e.data.type() == kind;
}

// Thread id of a thread_start or thread_end.
std::uint32_t thread_id(const entry& e) {
    return e.data.get_frame_words().first;
}
// Skip count of a thread_start or jump_marker.
std::uint32_t skip_count(const entry& e) {
    return e.data.get_frame_words().second;
}

bool is_frame(const entry& e) {
    if (!e.is_marker()) return false;
    const value_type kind = e.data.type();
    return kind == value_type::function_frame || kind == value_type::tunnel_frame || kind == value_type::thread_frame;
}

bool counts_skips(const entry& e) {
    return is_marker_of(e, value_type::thread_start) || is_marker_of(e, value_type::jump_marker);
}

entry marker(value_type kind, std::uint32_t first, std::uint32_t second) {
    return entry{entry::frame_name, value{kind, frame_words{first, second}}};
}

void mark_value(const value& v, string_table& strings, list_table& lists) {
    if (v.type() == value_type::string && v.string_allocated())
        strings.mark(v.get_string());
    else if (v.type() == value_type::list)
        lists.mark_used(v.get_list());
}

}  // namespace

frame_type frame_type_of(value_type kind) {
    switch (kind) {
        case value_type::function_frame:
            return frame_type::function;
        case value_type::tunnel_frame:
            return frame_type::tunnel;
        case value_type::thread_frame:
            return frame_type::thread;
        default:
            throw std::runtime_error("Unknown frame type detected");
    }
}

// ---- evaluation stack ----

const value& basic_eval_stack::peek() const {
    std::uint32_t slot_index = top_slot();
    if (slot_index == npos) throw std::runtime_error("Can not top. No elememnts to show!");
    return slot(slot_index);
}

void basic_eval_stack::mark(string_table& strings, list_table& lists) const {
    for_each_stored([&](const value& v) { mark_value(v, strings, lists); });
}

std::size_t basic_eval_stack::snap(unsigned char* out, const value_codec& values) const {
    return restorable<value>::snap(out, values);
}

std::size_t basic_eval_stack::snap_load(const unsigned char* in, const unsigned char* end, const value_codec& values) {
    return restorable<value>::snap_load(in, end, values);
}

// ---- scanning the current frame ----

// Walks the call stack from the top, stepping over finished thread regions
// and over what markers say was returned from, and stops at each entry that
// is the searched temporary or a frame or marker. A marker's skip count
// covers the frame returned from as well, so the search goes on in the frame
// that content returned to: after a thread has run, the content that started
// it still sees the temporaries it defined before the thread.
class basic_stack::frame_scan {
public:
    frame_scan(const basic_stack& stack, std::uint32_t name) : frame_scan(stack, name, stack.top_live()) {}
    // Starting at live slot `start` as if the slots above it were plain temporaries.
    frame_scan(const basic_stack& stack, std::uint32_t name, std::uint32_t start)
        : _stack(stack),
          _name(name),
          _slot(start) {}

    // The next slot where the scan stops, or npos when it runs out.
    std::uint32_t next_stop() {
        for (; _slot != npos; _slot = _stack.live_below(_slot)) {
            const entry& e = _stack.slot(_slot);
            if (_skip > 0) {
                --_skip;
            } else if (_open_region != no_thread) {
                if (is_marker_of(e, value_type::thread_start) && thread_id(e) == _open_region) _open_region = no_thread;
            } else if (is_marker_of(e, value_type::thread_end)) {
                _open_region = thread_id(e);
            } else if (counts_skips(e) && skip_count(e) > 0) {
                _skip = skip_count(e);
            } else if (e.name == _name || e.is_marker()) {
                std::uint32_t stop = _slot;
                _slot = _stack.live_below(_slot);
                return stop;
            }
        }
        return npos;
    }

private:
    const basic_stack& _stack;
    std::uint32_t _name;
    std::uint32_t _slot;                     // next slot to examine
    std::uint32_t _skip = 0;                 // entries still to step over
    std::uint32_t _open_region = no_thread;  // finished thread being stepped over
};

std::uint32_t basic_stack::live_at_or_below(std::uint32_t slot_index) const {
    while (slot_index != npos && slot(slot_index).removed()) slot_index = slot_below(slot_index);
    return slot_index;
}

std::uint32_t basic_stack::find_slot_from(std::uint32_t start, std::uint32_t name) const {
    std::uint32_t stop = frame_scan(*this, name, start).next_stop();
    if (stop == npos || slot(stop).name != name) return npos;
    return stop;
}

const value* basic_stack::find_in_caller(std::uint32_t ci, std::uint32_t name) const {
    if (ci != 0 && ci != no_thread) throw std::runtime_error("only support ci == -1, for now!");
    frame_scan scan(*this, name);
    std::uint32_t stop = scan.next_stop();
    if (ci == no_thread && stop != npos) {
        std::uint32_t second = scan.next_stop();
        if (second != npos) stop = second;
    }
    if (stop == npos || slot(stop).name != name) return nullptr;
    return &slot(stop).data;
}

// ---- frames ----

std::vector<std::uint32_t> basic_stack::call_chain() const {
    std::vector<std::uint32_t> chain;
    frame_scan scan(*this, entry::frame_name);
    for (std::uint32_t stop = scan.next_stop(); stop != npos; stop = scan.next_stop()) {
        const value& marker = slot(stop).data;
        if (marker.type() == value_type::function_frame || marker.type() == value_type::tunnel_frame)
            chain.push_back(marker.get_frame_words().first);
    }
    return chain;
}

std::optional<frame_type> basic_stack::has_frame_slow() const {
    std::uint32_t skip = 0;
    std::uint32_t open_region = no_thread;
    for (std::uint32_t s = top_live(); s != npos; s = live_below(s)) {
        const entry& e = slot(s);
        if (skip > 0) {
            --skip;
        } else if (open_region != no_thread) {
            if (is_marker_of(e, value_type::thread_start) && thread_id(e) == open_region) open_region = no_thread;
        } else if (!e.is_marker()) {
            continue;
        } else if (counts_skips(e)) {
            skip = skip_count(e);
        } else if (e.data.type() == value_type::thread_end) {
            open_region = thread_id(e);
        } else {
            return frame_type_of(e.data.type());
        }
    }
    return std::nullopt;
}

std::uint32_t basic_stack::count_frames() const {
    std::uint32_t count = 0;
    for (std::uint32_t s = top_live(); s != npos; s = live_below(s))
        if (is_frame(slot(s))) ++count;
    return count;
}

frame basic_stack::pop_frame_slow() {
    if (empty()) throw std::runtime_error("Can not pop frame from empty callstack.");
    while (top_live() != npos && !slot(top_live()).is_marker()) pop();

    std::uint32_t top = top_live();
    std::uint32_t result = npos;
    bool returned_through_marker = true;
    if (top != npos) {
        switch (slot(top).data.type()) {
            case value_type::thread_start:
            case value_type::jump_marker:
                result = jump_over_threads(top);
                break;
            case value_type::thread_end:
                push(marker(value_type::jump_marker, 0, 0));
                result = jump_over_threads(top_live());
                break;
            default:
                result = top;
                returned_through_marker = false;
                break;
        }
    }
    if (result == npos) throw std::runtime_error("Attempting to pop_frame when no frames exist! Stack reset.");
    const value& found = slot(result).data;
    if (found.type() == value_type::thread_start || found.type() == value_type::thread_end)
        throw std::runtime_error("Can not return from a thread! How did this happen?");
    frame popped{frame_type_of(found.type()), found.get_frame_words().first,
                 found.get_frame_words().second ? evaluation_mode::on : evaluation_mode::off};
    if (!returned_through_marker) {
        pop();
        // Never below 0: the count of a loaded record is a guess (see snap_load).
        if (_frames > 0) --_frames;
    }
    return popped;
}

// From the marker on top, finds the frame that content returns to across
// thread regions and records in the marker how many entries lie between.
// The frame stays on the stack; the skip count hides it from now on.
std::uint32_t basic_stack::jump_over_threads(std::uint32_t marker_slot) {
    const entry top = slot(marker_slot);
    value_type kind = top.data.type();
    if (!counts_skips(top)) throw std::runtime_error("unknown jump type");
    std::uint32_t skipped = skip_count(top);
    std::uint32_t passed = skipped;
    std::uint32_t s = skip_live(live_below(marker_slot), skipped);
    while (s != npos) {
        const entry& e = slot(s);
        if (e.is_marker() && e.data.type() == value_type::thread_end) {
            s = below_region(s, passed);
            continue;
        }
        // An earlier return across threads (a thread started in an outer
        // tunnel) left its marker here: what it covers was returned from
        // too, so the walk steps over the marker and its range as one.
        if (counts_skips(e) && skip_count(e) > 0) {
            passed += 1 + skip_count(e);
            s = skip_live(live_below(s), skip_count(e));
            continue;
        }
        if (e.is_marker() && e.data.type() != value_type::thread_start) break;
        ++passed;
        s = live_below(s);
    }
    if (s == npos) return npos;
    std::uint32_t first = kind == value_type::jump_marker ? 0 : thread_id(top);
    rewrite_top(marker(kind, first, passed + 1));
    return s;
}

// Steps over `count` live entries starting at `slot_index`.
std::uint32_t basic_stack::skip_live(std::uint32_t slot_index, std::uint32_t count) const {
    for (; count > 0 && slot_index != npos; --count) slot_index = live_below(slot_index);
    return slot_index;
}

// Passes a finished region from its thread_end down to its thread_start,
// counting every entry, and gives the slot below it.
std::uint32_t basic_stack::below_region(std::uint32_t thread_end, std::uint32_t& passed) const {
    std::uint32_t id = thread_id(slot(thread_end));
    std::uint32_t s = thread_end;
    for (++passed, s = live_below(s); s != npos; s = live_below(s)) {
        ++passed;
        if (is_marker_of(slot(s), value_type::thread_start) && thread_id(slot(s)) == id) return live_below(s);
    }
    return npos;
}

// Replaces the topmost live entry. Slots below the save point must keep what
// a restore brings back, so there the old entry is popped into the hole and
// the replacement pushed above it.
void basic_stack::rewrite_top(const entry& replacement) {
    std::uint32_t top = top_live();
    if (is_saved() && top < saved_pos()) {
        pop();
        push(replacement);
    } else {
        slot(top) = replacement;
    }
}

// ---- threads ----

std::uint32_t basic_stack::fork_thread() {
    std::uint32_t id = _thread_counter++;
    push(marker(value_type::thread_start, id, 0));
    return id;
}

void basic_stack::complete_thread(std::uint32_t id) {
    push(marker(value_type::thread_end, id, 0));
}

void basic_stack::pop_through_thread_end(std::uint32_t id) {
    for (;;) {
        if (top_live() == npos)
            throw std::runtime_error(
                "Ran out of stack while searching for end of thread marker. Did you call complete_thread?");
        entry popped = pop();
        if (is_frame(popped) && _frames > 0) --_frames;
        if (is_marker_of(popped, value_type::thread_end) && thread_id(popped) == id) return;
    }
}

void basic_stack::collapse_to_thread(std::uint32_t id) {
    _thread_counter = 0;
    if (id != no_thread) pop_through_thread_end(id);

    std::uint32_t remove = 0;
    std::uint32_t open_region = no_thread;
    for (std::uint32_t s = top_live(); s != npos; s = live_below(s)) {
        entry& e = slot(s);
        value_type kind = e.is_marker() ? e.data.type() : value_type::none;
        if (remove > 0) {
            --remove;
        } else if (open_region != no_thread) {
            if (kind == value_type::thread_start && thread_id(e) == open_region) open_region = no_thread;
        } else if (kind == value_type::thread_end) {
            open_region = thread_id(e);
        } else if (kind == value_type::thread_start || kind == value_type::jump_marker) {
            remove = skip_count(e);
        } else if (kind != value_type::thread_frame) {
            continue;  // temporaries, function and tunnel frames stay
        }
        if (is_frame(e) && _frames > 0) --_frames;
        e.name = entry::removed_name;
    }
    _thread_counter = 0;
}

void basic_stack::drop_removed_entries() {
    if (is_saved()) return;
    const std::uint32_t end = pos();
    const std::uint32_t frames = _frames;
    clear();
    for (std::uint32_t s = 0; s < end; ++s) {
        const entry kept = slot(s);  // a copy: push writes at or below this slot
        if (!kept.removed()) push(kept);
    }
    _frames = frames;
}

// ---- references ----

void basic_stack::fetch_references(const basic_stack& from) {
    std::uint32_t s = top_live();
    while (s != npos && !slot(s).is_marker() && slot(s).data.type() != value_type::value_pointer) s = live_below(s);
    for (; s != npos && !slot(s).is_marker(); s = live_below(s)) {
        const entry reference = slot(s);
        if (reference.data.type() != value_type::value_pointer) continue;
        value_pointer pointer = reference.data.get_value_pointer();
        if (pointer.ci == 0) throw std::runtime_error("Global refs should not exists on ref stack!");
        if (pointer.ci != -1) throw std::runtime_error("only support ci = -1 for now!");
        // A callee that never defined the temporary leaves the caller's alone.
        if (const value* current = from.find(reference.name)) set(pointer.name, *current);
    }
}

void basic_stack::store_references(basic_stack& into) const {
    for (std::uint32_t s = top_live(); s != npos; s = live_below(s)) {
        const entry& e = slot(s);
        if (e.is_marker() || e.data.type() == value_type::value_pointer) break;
        into.set(e.name, e.data);
    }
}

// ---- save point and collection ----

void basic_stack::save() {
    restorable<entry>::save();
    _saved_thread_counter = _thread_counter;
    _saved_frames = _frames;
}

void basic_stack::restore() {
    restorable<entry>::restore();
    _thread_counter = _saved_thread_counter;
    _frames = _saved_frames;
}

void basic_stack::forget() {
    restorable<entry>::forget();
}

void basic_stack::mark(string_table& strings, list_table& lists) const {
    for_each_stored([&](const entry& e) { mark_value(e.data, strings, lists); });
}

std::size_t basic_stack::snap(unsigned char* out, const value_codec& values) const {
    record_writer counters(out);
    counters.put(_thread_counter);
    counters.put(_saved_thread_counter);
    std::size_t written = counters.written();
    return written + restorable<entry>::snap(out ? out + written : nullptr, entry_codec{values});
}

std::size_t basic_stack::snap_load(const unsigned char* in, const unsigned char* end, const value_codec& values) {
    record_reader counters(in, end);
    std::uint32_t thread_counter = counters.get<std::uint32_t>();
    std::uint32_t saved_thread_counter = counters.get<std::uint32_t>();
    std::size_t read = restorable<entry>::snap_load(counters.position(), end, entry_codec{values});
    _thread_counter = thread_counter;
    _saved_thread_counter = saved_thread_counter;
    // The record holds the entries only, and the frame count follows from
    // them. The count at a loaded save point is not recorded: the current
    // one stands in for it, as the limit only needs to hold roughly.
    _frames = count_frames();
    _saved_frames = _frames;
    return static_cast<std::size_t>(counters.position() - in) + read;
}

}  // namespace ink::runtime::internal
