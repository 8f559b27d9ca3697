#pragma once
// The restorable stack under the evaluation stack, the call stacks and the
// global variables.
//
// Positions work as save_point.h says. The difference from
// `simple_restorable_stack` is in `forget`: instead of moving the newer
// elements down, it overwrites the hole with the null element and leaves
// everything where it is. Readers therefore skip null elements: `pop` and
// `top` return the highest non-null element, the frame and variable scans of
// the call stack step over them.
//
// What counts as null is given by `null_element<T>` (a `value` of kind none,
// a call-stack entry named all ones). The plain base uses storage it is given
// and fails when full; the stacks that grow attach a `managed_array` and
// extend it in `overflow`.

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "runtime/impl/array.h"
#include "runtime/impl/save_point.h"
#include "runtime/impl/snapshot_record.h"

namespace ink::runtime::internal {

// Specialised per element type: `make()` gives the null element, `is(e)`
// tells whether e is one.
template <typename T>
struct null_element;

template <typename T>
class restorable : public save_point {
public:
    static constexpr std::uint32_t npos = not_saved;  // also "no slot" for the walks below

    // `storage` must hold `capacity` elements and outlive the stack.
    restorable(T* storage, std::uint32_t capacity) : _storage(storage), _capacity(capacity) {}
    restorable(const restorable&) = delete;
    restorable& operator=(const restorable&) = delete;
    virtual ~restorable() = default;

    // Push and pop are forced inline: the step loop is made of them. Their
    // common case (no save point, room left, a non-null top) costs one test
    // of each condition; everything else goes to the out-of-line versions.
    [[gnu::always_inline]] void push(const T& element) {
        if (_saved_pos == not_saved && _pos < _capacity) [[likely]] {
            _storage[_pos++] = element;
            return;
        }
        push_slow(element);
    }

    // The slot a push would fill, already counted in, when the push takes
    // the common case (no save point, room left); null otherwise, and then
    // nothing changed. Lets a caller build the element in place instead of
    // handing over one built elsewhere.
    [[gnu::always_inline]] T* push_place() {
        if (_saved_pos == not_saved && _pos < _capacity) [[likely]]
            return &_storage[_pos++];
        return nullptr;
    }

    // Removes and returns the highest non-null element; the nulls above it go too.
    [[gnu::always_inline]] T pop() {
        if (_saved_pos == not_saved && _pos != 0 && !null_element<T>::is(_storage[_pos - 1])) [[likely]]
            return _storage[--_pos];
        return pop_slow();
    }

    [[gnu::always_inline]] const T& top() const {
        std::uint32_t slot = _pos == 0 ? npos : top_non_null();
        if (slot == npos) throw std::runtime_error("Can not top. No elememnts to show!");
        return _storage[slot];
    }

    // The top of the stack as an interpreter's shortcut works on it, by the
    // rules of the window below, on the stack itself: whether the `count`
    // topmost slots lie above the save point (so that rewriting them keeps
    // what a restore brings back; they may hold null elements), the slot
    // `depth` places down from the top (1: the top), and whether a push has
    // room above the save point without growing or jumping a hole.
    [[gnu::always_inline]] bool holds_unsaved(std::uint32_t count) const {
        const std::uint32_t floor = is_saved() ? _saved_pos : 0;
        return _pos >= floor && _pos - floor >= count;
    }
    [[gnu::always_inline]] T& from_top(std::uint32_t depth) { return _storage[_pos - depth]; }
    // Drops the `count` topmost slots, which must lie above the save point.
    void drop_unsaved(std::uint32_t count) { _pos -= count; }
    [[gnu::always_inline]] bool has_unsaved_room() const {
        const std::uint32_t floor = is_saved() ? _saved_pos : 0;
        return _pos >= floor && _pos < _capacity;
    }
    // A push that has_unsaved_room allowed.
    [[gnu::always_inline]] void push_unsaved(const T& element) { _storage[_pos++] = element; }

    // The top of the stack seen through local pointers, for a loop that
    // pushes and pops many times and writes the position back once: `top`
    // is one past the top slot, `floor` the lowest slot a pop may take (the
    // save point: nothing below it may be written while saved) and `limit`
    // the end of the storage. A pop needs `top > floor` and a non-null
    // element under `top`; a push needs `top < limit`. Anything else is for
    // the stack's own push and pop, after `close_window`.
    struct window {
        T* floor;
        T* top;
        T* limit;
    };
    // False when the top lies below the save point (a push there must jump
    // over the hole); the window then has no room to pop or push, and
    // closing it changes nothing. Forced inline, as the window's pointers
    // must stay in the loop's registers.
    [[gnu::always_inline]] bool open_window(window& view) {
        const std::uint32_t floor = is_saved() ? _saved_pos : 0;
        if (_pos < floor) {
            view = {_storage + _pos, _storage + _pos, _storage + _pos};
            return false;
        }
        view = {_storage + floor, _storage + _pos, _storage + _capacity};
        return true;
    }
    [[gnu::always_inline]] void close_window(const window& view) {
        _pos = static_cast<std::uint32_t>(view.top - _storage);
    }

    // The logical size counts null elements.
    std::uint32_t capacity() const { return _capacity; }

    void clear() { reset_positions(); }

    void save() {
        if (is_saved())
            throw std::runtime_error("Collection is already saved. You should never call save twice. Ignoring.");
        mark();
    }

    void restore() {
        if (!is_saved()) throw std::runtime_error("Collection can't be restored because it's not saved. Ignoring.");
        rewind();
    }

    void forget() {
        if (!is_saved()) throw std::runtime_error("Can't forget save point because there is none. Ignoring.");
        if (_saved_pos != _jump_pos && _jump_pos < _pos && _jump_pos < _saved_pos)
            std::fill(_storage + _jump_pos, _storage + _saved_pos, null_element<T>::make());
        drop_mark();
    }

    // Walking the logical stack from the top down, nulls included:
    //   for (auto s = top_slot(); s != npos; s = slot_below(s)) ... slot(s) ...
    std::uint32_t top_slot() const { return top_end() - 1; }
    std::uint32_t slot_below(std::uint32_t slot) const { return (slot == _saved_pos ? _jump_pos : slot) - 1; }
    T& slot(std::uint32_t index) { return _storage[index]; }
    const T& slot(std::uint32_t index) const { return _storage[index]; }

    // Calls `visit` on every stored element, the hole included, so that a
    // collector keeps alive what a restore could bring back. Null elements
    // carry nothing to mark.
    template <typename Visitor>
    void for_each_stored(Visitor&& visit) const {
        std::uint32_t end = std::max(_pos, is_saved() ? _saved_pos : 0);
        for (std::uint32_t i = 0; i < end; ++i) visit(_storage[i]);
    }

    // Record: pos, jump_pos, saved_pos, then every slot up to the largest
    // position that is set (the hole included). Returns its length (`out`
    // null: only measures).
    template <typename Codec>
    std::size_t snap(unsigned char* out, const Codec& codec) const {
        record_writer record(out);
        record.put(_pos);
        record.put(_jump_pos);
        record.put(_saved_pos);
        std::uint32_t count = record_slot_count(_pos, _saved_pos, _jump_pos);
        for (std::uint32_t i = 0; i < count; ++i) codec.write(record, _storage[i]);
        return record.written();
    }

    // Reads a record from [in, end), growing the storage as needed; returns its length.
    template <typename Codec>
    std::size_t snap_load(const unsigned char* in, const unsigned char* end, const Codec& codec) {
        record_reader record(in, end);
        std::uint32_t pos = record.get<std::uint32_t>();
        std::uint32_t jump_pos = record.get<std::uint32_t>();
        std::uint32_t saved_pos = record.get<std::uint32_t>();
        check_record_positions(pos, saved_pos, jump_pos);
        std::uint32_t count = record_slot_count(pos, saved_pos, jump_pos);
        record.require(static_cast<std::size_t>(count) * codec.size());
        while (_capacity < count) overflow(_storage, _capacity);
        for (std::uint32_t i = 0; i < count; ++i) _storage[i] = codec.read(record);
        set_positions(pos, saved_pos, jump_pos);
        return static_cast<std::size_t>(record.position() - in);
    }

protected:
    // Gives the stack more room; the fixed-capacity base has none.
    virtual void overflow(T*& /*storage*/, std::uint32_t& /*capacity*/) {
        throw std::runtime_error("Restorable run out of memory!");
    }

    void attach(T* storage, std::uint32_t capacity) {
        _storage = storage;
        _capacity = capacity;
    }

private:
    [[gnu::noinline]] void push_slow(const T& element) {
        step_over_saved_slots();
        if (_pos >= _capacity) {
            // `element` may lie in the storage that overflow replaces.
            const T copy = element;
            overflow(_storage, _capacity);
            _storage[_pos++] = copy;
            return;
        }
        _storage[_pos++] = element;
    }

    [[gnu::noinline]] T pop_slow() {
        std::uint32_t slot = _pos == 0 ? npos : top_non_null();
        if (slot == npos) throw std::runtime_error("Can not pop. No elements to pop!");
        _pos = slot;
        return _storage[slot];
    }

    // The highest non-null slot of the logical stack, or npos.
    std::uint32_t top_non_null() const {
        std::uint32_t slot = top_slot();
        while (slot != npos && null_element<T>::is(_storage[slot])) slot = slot_below(slot);
        return slot;
    }

    T* _storage;
    std::uint32_t _capacity;
};

}  // namespace ink::runtime::internal
