#pragma once
// The save point of a stack that saves without copying its elements: the
// positions both restorable stacks (`restorable`, `simple_restorable_stack`)
// keep, and the rules for them that the two share.
//
// Slots [0, pos) are in use when not saved (`saved_pos` = `jump_pos` =
// `not_saved`). Saving sets both marks to `pos`. While saved, slots below
// `saved_pos` are never written: pops only move `pos` down, and the first
// push below the mark sets `jump_pos` = `pos` and continues at `saved_pos`,
// so the popped slots [`jump_pos`, `saved_pos`) form a hole that restoring
// brings back by setting `pos` = `saved_pos`. The logical stack is therefore
//   [0, pos)                              when pos < saved_pos,
//   [0, jump_pos) then [saved_pos, pos)   otherwise.
// The two stacks differ in how they forget (close the hole, or fill it with
// null elements) and in their messages, so those stay with them.

#include <cstdint>

namespace ink::runtime::internal {

class save_point {
public:
    static constexpr std::uint32_t not_saved = ~std::uint32_t{0};

    bool is_saved() const { return _saved_pos != not_saved; }
    // Logical size: the hole does not count.
    std::uint32_t size() const { return _pos < _saved_pos ? _pos : _pos - (_saved_pos - _jump_pos); }
    bool empty() const { return size() == 0; }

    // Raw positions, for snapshot records and tests.
    std::uint32_t pos() const { return _pos; }
    std::uint32_t saved_pos() const { return _saved_pos; }
    std::uint32_t jump_pos() const { return _jump_pos; }

protected:
    // One past the logical top: the hole is stepped over.
    std::uint32_t top_end() const { return _pos == _saved_pos ? _jump_pos : _pos; }
    // Before a push: a push below the mark continues above it.
    void step_over_saved_slots() {
        if (is_saved() && _pos < _saved_pos) {
            _jump_pos = _pos;
            _pos = _saved_pos;
        }
    }
    void mark() { _saved_pos = _jump_pos = _pos; }
    void rewind() {
        _pos = _saved_pos;
        drop_mark();
    }
    void drop_mark() { _saved_pos = _jump_pos = not_saved; }
    void reset_positions() {
        _pos = 0;
        drop_mark();
    }
    void set_positions(std::uint32_t pos, std::uint32_t saved_pos, std::uint32_t jump_pos) {
        _pos = pos;
        _saved_pos = saved_pos;
        _jump_pos = jump_pos;
    }

    std::uint32_t _pos = 0;                // slots in use; top = pos - 1
    std::uint32_t _saved_pos = not_saved;  // pos at the save
    std::uint32_t _jump_pos = not_saved;   // bottom of the hole while saved
};

}  // namespace ink::runtime::internal
