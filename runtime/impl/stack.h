#pragma once
// The evaluation stack and the call stack.
//
// `basic_eval_stack` is a restorable stack of values whose empty element is a
// value of kind none: pop and top step over none slots (left by forget, or
// pushed), peek shows the top slot as stored.
//
// `basic_stack` is a restorable stack of named entries. An entry's name is
// the name hash of a temporary, 0 for a frame or thread marker (whose kind
// says which), or all ones for a removed entry (the stack's empty element).
// A frame of the call stack is everything above the innermost frame entry.
// A thread's region runs from its `thread_start` to its `thread_end`; finished
// regions stay until a choice collapses the stack. When content returns
// across thread regions, the marker at the top records in its skip count how
// many entries below it belong to regions already returned from, so later
// searches step over them instead of the stack moving entries.
//
// Removed entries are invisible to every search and are not counted in skip
// counts: a forget can turn a hidden hole into removed entries inside a range
// that was counted while the hole was hidden, and the count must stay right.
//
// The call stack also counts the frame entries it holds (returned-from
// threads included until a choice removes them), which is what the runner's
// depth limit reads: it bounds the stacks' memory as well as the nesting.
//
// The globals keep their variables in a `basic_stack` too, as a flat table
// without frames. Both stacks follow the runner's save, restore and forget;
// the call stack's thread counter is saved and restored with its entries.

#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/impl/array.h"
#include "runtime/impl/restorable.h"
#include "runtime/impl/snapshot_record.h"
#include "runtime/impl/value.h"

namespace ink::runtime::internal {

class list_table;
class string_table;

// One call-stack slot: a temporary (name hash, value) or a frame or marker
// (name 0, value of kind function_frame .. jump_marker).
struct entry {
    static constexpr std::uint32_t removed_name = ~std::uint32_t{0};
    static constexpr std::uint32_t frame_name = 0;

    std::uint32_t name = frame_name;
    value data;

    bool removed() const { return name == removed_name; }
    bool is_marker() const { return name == frame_name; }
};

// Entries in records: the name hash, then the value's record.
struct entry_codec {
    value_codec values;

    std::size_t size() const { return sizeof(std::uint32_t) + values.size(); }
    void write(record_writer& out, const entry& e) const {
        out.put(e.name);
        values.write(out, e.data);
    }
    entry read(record_reader& in) const {
        std::uint32_t name = in.get<std::uint32_t>();
        return entry{name, values.read(in)};
    }
};

template <>
struct null_element<value> {
    static value make() { return value{}; }
    static bool is(const value& element) { return element.type() == value_type::none; }
};

template <>
struct null_element<entry> {
    static entry make() { return entry{entry::removed_name, value{}}; }
    static bool is(const entry& element) { return element.removed(); }
};

enum class frame_type : std::uint32_t {
    function = 0,
    tunnel = 1,
    thread = 2,
};

// Evaluation mode at a call, restored on return.
enum class evaluation_mode : std::uint8_t {
    off = 0,
    on = 1,
};

// The frame type of a frame kind; other kinds fail with "Unknown frame type detected".
frame_type frame_type_of(value_type kind);

// What returning from a frame gives back.
struct frame {
    frame_type type;
    std::uint32_t return_offset;  // bytes from the start of the instruction section
    evaluation_mode mode;
};

class basic_eval_stack : public restorable<value> {
public:
    using restorable<value>::restorable;

    // The top slot as stored, even if it is none.
    const value& peek() const;
    // Marks the run-time strings and lists of every stored value, those kept
    // for a restore included.
    void mark(string_table& strings, list_table& lists) const;

    // Record: the collection's record of the values.
    std::size_t snap(unsigned char* out, const value_codec& values) const;
    std::size_t snap_load(const unsigned char* in, const unsigned char* end, const value_codec& values);
};

class basic_stack : public restorable<entry> {
public:
    using restorable<entry>::restorable;

    // Inline, as are the common cases of pop_frame and has_frame: every
    // tunnel and function call pushes a frame on both call stacks and every
    // return asks for the innermost one and pops it.
    void push_frame(value_type kind, std::uint32_t return_offset, evaluation_mode mode) {
        const value marker{kind, frame_words{return_offset, static_cast<std::uint32_t>(mode)}};
        ++_frames;
        if (entry* place = push_place()) [[likely]] {
            place->name = entry::frame_name;
            place->data = marker;
            return;
        }
        push(entry{entry::frame_name, marker});
    }
    // Removes the innermost frame and the temporaries above it.
    frame pop_frame() {
        const std::uint32_t at = innermost_plain_frame();
        if (at == npos) return pop_frame_slow();
        const frame_words words = slot(at).data.get_frame_words();
        const frame popped{frame_kind(slot(at).data.type()), words.first,
                           words.second ? evaluation_mode::on : evaluation_mode::off};
        drop_unsaved(pos() - at);
        if (_frames > 0) --_frames;
        return popped;
    }
    // The type of the innermost frame, if there is one.
    std::optional<frame_type> has_frame() const {
        const std::uint32_t at = innermost_plain_frame();
        if (at == npos) return has_frame_slow();
        return frame_kind(slot(at).data.type());
    }

    // Where the function and tunnel frames of the current flow return to,
    // innermost first: the calls that led to what runs now.
    std::vector<std::uint32_t> call_chain() const;
    // Frame entries on the stack (threads count as frames).
    std::uint32_t frames() const { return _frames; }

    std::uint32_t fork_thread();
    void complete_thread(std::uint32_t id);
    // Keeps only what thread `id` (all ones: no thread) needs; no thread
    // marker is left. Entries are marked removed in place, so this is for an
    // unsaved stack (a choice is taken once the look-ahead is resolved).
    void collapse_to_thread(std::uint32_t id);
    // Closes up the entries a collapse marked removed, keeping the others in
    // order; nothing while saved, as a restore needs the slots where they are.
    // Without it the call stacks would grow by what other threads left at
    // every choice, and searches that walk the whole stack would slow down.
    void drop_removed_entries();

    // The temporary `name` of the current frame, or null.
    const value* find(std::uint32_t name) const {
        const std::uint32_t found = find_slot(name);
        return found == npos ? nullptr : &slot(found).data;
    }
    value* find(std::uint32_t name) {
        const std::uint32_t found = find_slot(name);
        return found == npos ? nullptr : &slot(found).data;
    }
    // The temporary `name` one frame further out (`ci` all ones), or of the
    // current frame (`ci` 0); other `ci` fail.
    const value* find_in_caller(std::uint32_t ci, std::uint32_t name) const;
    // Overwrites the temporary when found and a restore would not need its
    // old value (unsaved, or set since the save); otherwise pushes a new
    // entry, so that a restore brings the old value back. A saved stack thus
    // holds one entry per name however often a look-ahead loop sets it, and
    // searches below that name do not slow down with the loop.
    void set(std::uint32_t name, const value& data) {
        if (!is_saved()) {
            const std::uint32_t found = find_slot(name);
            if (found != npos) {
                slot(found).data = data;
                return;
            }
        } else if (value* since_save = find_since_save(name)) {
            *since_save = data;
            return;
        }
        push(entry{name, data});
    }
    // Whether the temporary at `data` (as `find` gave it) may be overwritten
    // in place: unsaved, or set since the save.
    bool overwritable(const value* data) const {
        if (!is_saved()) return true;
        const auto* first_new = reinterpret_cast<const unsigned char*>(&slot(0) + saved_pos());
        return reinterpret_cast<const unsigned char*>(data) >= first_new;
    }

    // The two halves of the reference write-back, called on the reference
    // stack with the call stack as argument (see runner's return).
    void fetch_references(const basic_stack& from);
    void store_references(basic_stack& into) const;

    void clear() {
        restorable<entry>::clear();
        _frames = 0;
    }
    void save();
    void restore();
    void forget();

    void mark(string_table& strings, list_table& lists) const;

    // Record: thread counter, its saved copy, then the collection's record
    // of the entries.
    std::size_t snap(unsigned char* out, const value_codec& values) const;
    std::size_t snap_load(const unsigned char* in, const unsigned char* end, const value_codec& values);

    std::uint32_t thread_counter() const { return _thread_counter; }

    // The live (not removed) slot at or below `slot`, or npos.
    std::uint32_t live_at_or_below(std::uint32_t slot) const;
    std::uint32_t top_live() const { return live_at_or_below(top_slot()); }
    std::uint32_t live_below(std::uint32_t slot) const { return live_at_or_below(slot_below(slot)); }

private:
    class frame_scan;

    // The slot of the innermost frame entry when the stack is not saved and
    // only temporaries lie above it (no removed entry, no thread marker):
    // the common case, where the frame scan's thread and skip rules have
    // nothing to do. npos otherwise.
    std::uint32_t innermost_plain_frame() const {
        if (is_saved()) return npos;
        for (std::uint32_t s = pos(); s-- > 0;) {
            const entry& e = slot(s);
            if (e.removed()) return npos;
            if (!e.is_marker()) continue;
            const value_type kind = e.data.type();
            return kind == value_type::function_frame || kind == value_type::tunnel_frame ||
                           kind == value_type::thread_frame
                       ? s
                       : npos;
        }
        return npos;
    }
    static frame_type frame_kind(value_type kind) {
        return kind == value_type::function_frame ? frame_type::function
               : kind == value_type::tunnel_frame ? frame_type::tunnel
                                                  : frame_type::thread;
    }
    frame pop_frame_slow();
    std::optional<frame_type> has_frame_slow() const;
    std::uint32_t count_frames() const;

    // The slot of temporary `name` in the current frame, or npos. Inline for
    // the step loop: above the topmost marker the frame scan only passes
    // temporaries (and removed entries), so it is done here until a marker
    // is reached, where the scan with its thread and skip rules takes over
    // in the state it would have there.
    std::uint32_t find_slot(std::uint32_t name) const {
        for (std::uint32_t s = top_slot(); s != npos; s = slot_below(s)) {
            const entry& e = slot(s);
            if (e.removed()) continue;
            if (e.is_marker()) return find_slot_from(s, name);
            if (e.name == name) return s;
        }
        return npos;
    }
    // The frame scan from live slot `start`, with nothing to skip.
    std::uint32_t find_slot_from(std::uint32_t start, std::uint32_t name) const;
    // While saved: temporary `name` of the current frame among the entries
    // pushed since the save (the only ones a restore does not need), or
    // null. Looks no further than those entries, and stops at a marker.
    value* find_since_save(std::uint32_t name) {
        for (std::uint32_t s = top_slot(); s != npos && s >= saved_pos(); s = slot_below(s)) {
            entry& e = slot(s);
            if (e.removed()) continue;
            if (e.is_marker()) return nullptr;
            if (e.name == name) return &e.data;
        }
        return nullptr;
    }

    std::uint32_t jump_over_threads(std::uint32_t marker);
    std::uint32_t skip_live(std::uint32_t slot, std::uint32_t count) const;
    std::uint32_t below_region(std::uint32_t thread_end, std::uint32_t& passed) const;
    void rewrite_top(const entry& replacement);
    void pop_through_thread_end(std::uint32_t id);

    std::uint32_t _thread_counter = 0;        // id of the next thread
    std::uint32_t _saved_thread_counter = 0;  // its value at the save
    std::uint32_t _frames = 0;                // frame entries on the stack
    std::uint32_t _saved_frames = 0;          // their number at the save
};

// The runner's evaluation stack: starts with room for `initial_capacity`
// values and grows by half again when full.
template <std::uint32_t initial_capacity>
class eval_stack : public basic_eval_stack {
public:
    eval_stack() : basic_eval_stack(nullptr, 0) { attach(_storage.data(), _storage.capacity()); }

protected:
    void overflow(value*& storage, std::uint32_t& capacity) override {
        _storage.extend();
        storage = _storage.data();
        capacity = _storage.capacity();
    }

private:
    managed_array<value, initial_capacity> _storage;
};

// A call stack (or variable table) with its own growing storage.
template <std::uint32_t initial_capacity>
class stack : public basic_stack {
public:
    stack() : basic_stack(nullptr, 0) { attach(_storage.data(), _storage.capacity()); }

protected:
    void overflow(entry*& storage, std::uint32_t& capacity) override {
        _storage.extend();
        storage = _storage.data();
        capacity = _storage.capacity();
    }

private:
    managed_array<entry, initial_capacity> _storage;
};

}  // namespace ink::runtime::internal
