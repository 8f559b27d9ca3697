#pragma once
// Growable arrays of the story runtime.
//
// `managed_array` is a contiguous heap array of `capacity` slots, starting on
// a cache line (see aligned_array.h), of which the first `size` are in use.
// Every slot always holds a constructed element: slots at and beyond `size`
// keep whatever they last held (default-constructed at first), so `resize`
// can bring old elements back. Growth replaces the storage by one 1.5 times
// larger (computed in single-precision float, truncated, never fewer than 5
// slots) and copies the slots over, which keeps appends amortised constant.
//
// `managed_restorable_array` adds one save point, `saved_size`: while it is set
// the owner only appends, so restoring is cutting the size back. Inserting or
// removing below the save point is refused because that would change content
// the restore cannot bring back.

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "runtime/impl/aligned_array.h"

namespace ink::runtime::internal {

// The fewest slots growth ever leaves: growing a tiny array by half again
// would otherwise stay at 0 or 1 slot for ever.
inline constexpr std::uint32_t minimum_growth_capacity = 5;

// The capacity an array of `capacity` slots grows to when it must hold at
// least `minimum` elements (0: just grow once).
constexpr std::uint32_t grown_capacity(std::uint32_t capacity, std::uint32_t minimum) {
    std::uint32_t grown =
        capacity < minimum ? minimum : static_cast<std::uint32_t>(static_cast<float>(capacity) * 1.5f);
    return std::max(grown, minimum_growth_capacity);
}

template <typename T, std::uint32_t initial_capacity>
class managed_array {
public:
    managed_array() : _data(make_aligned_array<T>(initial_capacity)), _capacity(initial_capacity) {}
    managed_array(const managed_array& other)
        : _data(make_aligned_array<T>(other._capacity)),
          _capacity(other._capacity),
          _size(other._size) {
        std::copy(other._data.get(), other._data.get() + other._capacity, _data.get());
    }
    managed_array& operator=(const managed_array& other) {
        if (this != &other) {
            managed_array copy(other);
            swap(copy);
        }
        return *this;
    }
    virtual ~managed_array() = default;

    std::uint32_t size() const { return _size; }
    std::uint32_t capacity() const { return _capacity; }
    bool empty() const { return _size == 0; }
    T* data() { return _data.get(); }
    const T* data() const { return _data.get(); }
    T* begin() { return _data.get(); }
    T* end() { return _data.get() + _size; }
    const T* begin() const { return _data.get(); }
    const T* end() const { return _data.get() + _size; }

    // Unchecked: callers stay below size() (or capacity() when they manage
    // the slots themselves, as the restorable stacks do).
    T& operator[](std::uint32_t index) { return _data[index]; }
    const T& operator[](std::uint32_t index) const { return _data[index]; }
    T& back() { return _data[_size - 1]; }

    void push_back(const T& element) {
        if (_size == _capacity) extend();
        _data[_size++] = element;
    }

    // Grows the storage (see grown_capacity); existing slots keep their order.
    void extend(std::uint32_t minimum = 0) {
        std::uint32_t capacity = grown_capacity(_capacity, minimum);
        auto storage = make_aligned_array<T>(capacity);
        std::move(_data.get(), _data.get() + _capacity, storage.get());
        _data = std::move(storage);
        _capacity = capacity;
    }

    // New elements keep whatever their slots hold.
    void resize(std::uint32_t size) {
        if (size > _capacity) extend(size);
        _size = size;
    }

    void clear() { _size = 0; }

    // Opens the slot at `position` by moving the elements above it up one and
    // returns it for the caller to fill.
    virtual T& insert(std::uint32_t position) {
        if (position > _size)
            throw std::runtime_error("Array must be dense, cannot insert value at position larger then array.size.");
        if (_size == _capacity) extend();
        std::move_backward(_data.get() + position, _data.get() + _size, _data.get() + _size + 1);
        ++_size;
        return _data[position];
    }

    // Removes the elements [begin, end), keeping the order of those after it.
    virtual void remove(std::uint32_t begin, std::uint32_t end) {
        if (end > _size) throw std::runtime_error("can not delete behind end of array.");
        if (begin > end) throw std::runtime_error("can not remove negative range.");
        std::move(_data.get() + end, _data.get() + _size, _data.get() + begin);
        _size -= end - begin;
    }

    void swap(managed_array& other) noexcept {
        std::swap(_data, other._data);
        std::swap(_capacity, other._capacity);
        std::swap(_size, other._size);
    }

private:
    aligned_array<T> _data;
    std::uint32_t _capacity;  // slots allocated
    std::uint32_t _size = 0;  // slots in use, from the first
};

template <typename T, std::uint32_t initial_capacity>
class managed_restorable_array : public managed_array<T, initial_capacity> {
    using base = managed_array<T, initial_capacity>;

public:
    // A second save simply moves the mark.
    void save() { _saved_size = base::size(); }

    // Cuts the array back to the saved size. Without a save point that is 0:
    // owners only restore after saving.
    void restore() {
        base::resize(_saved_size);
        _saved_size = 0;
    }

    void forget() { _saved_size = 0; }

    std::uint32_t saved_size() const { return _saved_size; }

    T& insert(std::uint32_t position) override {
        if (position < _saved_size) throw std::runtime_error("Cannot insert data before last save point.");
        return base::insert(position);
    }

    void remove(std::uint32_t begin, std::uint32_t end) override {
        if (begin < _saved_size) throw std::runtime_error("Cannot delete data before last save point.");
        base::remove(begin, end);
    }

private:
    std::uint32_t _saved_size = 0;  // size at the save; 0 means no save point
};

}  // namespace ink::runtime::internal
