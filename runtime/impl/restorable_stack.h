#pragma once
// A stack that can save, restore and forget without copying its elements.
//
// Positions work as save_point.h says; `forget` closes the hole by moving
// the newer slots down onto it.
//
// `null_value` is an element that may never be pushed (the thread stack uses
// all ones). `managed_restorable_stack` owns growable storage; the storage of
// the plain base is supplied by a subclass through `overflow`.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>

#include "runtime/impl/array.h"
#include "runtime/impl/save_point.h"
#include "runtime/impl/snapshot_record.h"

namespace ink::runtime::internal {

template <typename T>
class simple_restorable_stack : public save_point {
public:
    simple_restorable_stack(const simple_restorable_stack&) = delete;
    simple_restorable_stack& operator=(const simple_restorable_stack&) = delete;
    virtual ~simple_restorable_stack() = default;

    void push(const T& element) {
        if (element == _null_value) throw std::runtime_error("Can not push a 'null' value onto the stack.");
        step_over_saved_slots();
        if (_pos >= _capacity) overflow();
        _storage[_pos++] = element;
    }

    const T& pop() {
        std::uint32_t pos = top_end();
        if (_pos == 0 || pos == 0) throw std::runtime_error("Nothing left to pop!");
        _pos = pos - 1;
        return _storage[_pos];
    }

    const T& top() const {
        std::uint32_t pos = top_end();
        if (pos == 0) throw std::runtime_error("Stack is empty! No top()");
        return _storage[pos - 1];
    }

    std::uint32_t capacity() const { return _capacity; }
    const T& null_value() const { return _null_value; }

    void clear() { reset_positions(); }

    void save() {
        if (is_saved()) throw std::runtime_error("Can not save stack twice! restore() or forget() first");
        mark();
    }

    void restore() {
        if (!is_saved()) throw std::runtime_error("Can not restore() when there is no save!");
        rewind();
    }

    void forget();

    // Forward iteration from the bottom over the logical stack.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const_iterator(const simple_restorable_stack& stack, std::uint32_t slot) : _stack(&stack), _slot(slot) {
            skip_hole();
        }
        const T& operator*() const { return _stack->_storage[_slot]; }
        const_iterator& operator++() {
            ++_slot;
            skip_hole();
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return _slot == other._slot; }

    private:
        void skip_hole() {
            if (_slot == _stack->_jump_pos && _slot < _stack->_pos) _slot = _stack->_saved_pos;
        }
        const simple_restorable_stack* _stack = nullptr;
        std::uint32_t _slot = 0;
    };
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, _pos}; }

    // Record: null value, pos, saved_pos, jump_pos, then every slot up to the
    // largest position that is set (the hole included). Returns its length
    // (`out` null: only measures).
    template <typename Codec>
    std::size_t snap(unsigned char* out, const Codec& codec) const {
        record_writer record(out);
        codec.write(record, _null_value);
        record.put(_pos);
        record.put(_saved_pos);
        record.put(_jump_pos);
        std::uint32_t count = record_slot_count(_pos, _saved_pos, _jump_pos);
        for (std::uint32_t i = 0; i < count; ++i) codec.write(record, _storage[i]);
        return record.written();
    }

    // Reads a record from [in, end), growing the storage as needed; returns its length.
    template <typename Codec>
    std::size_t snap_load(const unsigned char* in, const unsigned char* end, const Codec& codec) {
        record_reader record(in, end);
        if (!(codec.read(record) == _null_value))
            throw std::runtime_error("different null value compared to snapshot!");
        std::uint32_t pos = record.get<std::uint32_t>();
        std::uint32_t saved_pos = record.get<std::uint32_t>();
        std::uint32_t jump_pos = record.get<std::uint32_t>();
        check_record_positions(pos, saved_pos, jump_pos);
        std::uint32_t count = record_slot_count(pos, saved_pos, jump_pos);
        record.require(static_cast<std::size_t>(count) * codec.size());
        while (_capacity < count) overflow();
        for (std::uint32_t i = 0; i < count; ++i) _storage[i] = codec.read(record);
        set_positions(pos, saved_pos, jump_pos);
        return static_cast<std::size_t>(record.position() - in);
    }

    const T& slot(std::uint32_t index) const { return _storage[index]; }

protected:
    explicit simple_restorable_stack(const T& null_value) : _null_value(null_value) {}

    // Must give the stack more room: at least one slot beyond `capacity`.
    virtual void overflow() = 0;

    void attach(T* storage, std::uint32_t capacity) {
        _storage = storage;
        _capacity = capacity;
    }

private:
    T* _storage = nullptr;
    std::uint32_t _capacity = 0;
    T _null_value;  // never pushed
};

template <typename T>
void simple_restorable_stack<T>::forget() {
    if (!is_saved()) throw std::runtime_error("Can not forget when the stack has never been saved!");
    if (_pos >= _saved_pos) {
        for (std::uint32_t from = _saved_pos, to = _jump_pos; from < _pos; ++from, ++to) _storage[to] = _storage[from];
        _pos = _pos - _saved_pos + _jump_pos;
    } else if (_pos >= _jump_pos) {
        throw std::runtime_error("Pos is in backup areal! (should be impossible)");
    }
    drop_mark();
}

template <typename T, std::uint32_t initial_capacity>
class managed_restorable_stack : public simple_restorable_stack<T> {
public:
    explicit managed_restorable_stack(const T& null_value) : simple_restorable_stack<T>(null_value) {
        this->attach(_array.data(), _array.capacity());
    }

protected:
    void overflow() override {
        _array.extend();
        this->attach(_array.data(), _array.capacity());
    }

private:
    managed_array<T, initial_capacity> _array;
};

}  // namespace ink::runtime::internal
