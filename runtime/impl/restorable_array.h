#pragma once
// Fixed-size arrays with a buffer of pending changes.
//
// A `basic_restorable_array` has `size` committed elements (`array`) and as
// many pending ones (`temp`). While not saved, writes go to the committed half
// and every pending element equals `null_value`. While saved, writes go to the
// pending half and reads prefer a pending element that is not `null_value`;
// restore throws the pending half away, forget merges it into the committed
// half. `null_value` therefore marks "unchanged" and may never be stored.
//
// `fixed_restorable_array` keeps both halves inline (2 x N elements);
// `allocated_restorable_array` keeps them in one heap buffer, committed half
// first, that its owner resizes (the done positions follow the capacity of
// the thread stack).

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "runtime/impl/aligned_array.h"
#include "runtime/impl/snapshot_record.h"

namespace ink::runtime::internal {

template <typename T>
class basic_restorable_array {
public:
    basic_restorable_array(const basic_restorable_array&) = delete;
    basic_restorable_array& operator=(const basic_restorable_array&) = delete;
    virtual ~basic_restorable_array() = default;

    std::uint32_t size() const { return _size; }
    bool is_saved() const { return _saved; }
    const T& null_value() const { return _null_value; }

    const T& get(std::uint32_t index) const {
        check_index(index);
        if (_saved && !(_temp[index] == _null_value)) return _temp[index];
        return _array[index];
    }

    void set(std::uint32_t index, const T& element) {
        if (element == _null_value)
            throw std::runtime_error("Can not add a value considered a 'null' to a restorable_array");
        check_index(index);
        (_saved ? _temp : _array)[index] = element;
    }

    // The pending half is all null already, so saving is only the flag.
    void save() { _saved = true; }

    void restore() {
        std::fill(_temp, _temp + _size, _null_value);
        _saved = false;
    }

    void forget() {
        for (std::uint32_t i = 0; i < _size; ++i) {
            if (!(_temp[i] == _null_value)) _array[i] = _temp[i];
            _temp[i] = _null_value;
        }
        _saved = false;
    }

    // Record: saved flag, element count, null value, then for each index the
    // committed and the pending element. Returns its length (`out` null:
    // only measures).
    template <typename Codec>
    std::size_t snap(unsigned char* out, const Codec& codec) const {
        record_writer record(out);
        record.put(static_cast<std::uint8_t>(_saved));
        record.put(_size);
        codec.write(record, _null_value);
        for (std::uint32_t i = 0; i < _size; ++i) {
            codec.write(record, _array[i]);
            codec.write(record, _temp[i]);
        }
        return record.written();
    }

    // Reads a record from [in, end); returns its length. Elements beyond the
    // record's count keep their committed value and lose pending changes.
    template <typename Codec>
    std::size_t snap_load(const unsigned char* in, const unsigned char* end, const Codec& codec) {
        record_reader record(in, end);
        bool saved = record.get<std::uint8_t>() != 0;
        std::uint32_t count = record.get<std::uint32_t>();
        T null_value = codec.read(record);
        record.require(2 * static_cast<std::size_t>(count) * codec.size());
        prepare_for_load(count);
        if (_size < count)
            throw std::runtime_error("New config does not allow for necessary size used by this snapshot!");
        if (!(null_value == _null_value)) throw std::runtime_error("null value is different to snapshot!");
        for (std::uint32_t i = 0; i < count; ++i) {
            _array[i] = codec.read(record);
            _temp[i] = codec.read(record);
            // The marker of an unchanged entry is never a value of its own:
            // read as one, it would be taken for a real position or count.
            if (_array[i] == _null_value)
                throw std::runtime_error("Snapshot record holds the unchanged marker as a value");
            // Without a save every pending entry is unchanged; one that is not
            // would surface at the next save.
            if (!saved && !(_temp[i] == _null_value))
                throw std::runtime_error("Snapshot record holds pending changes without a save");
        }
        std::fill(_temp + count, _temp + _size, _null_value);
        _saved = saved;
        return static_cast<std::size_t>(record.position() - in);
    }

    // Direct access to the halves, for snapshot records and tests.
    const T& committed(std::uint32_t index) const { return _array[index]; }
    const T& pending(std::uint32_t index) const { return _temp[index]; }

protected:
    explicit basic_restorable_array(const T& null_value) : _null_value(null_value) {}

    // Called before a record of `count` elements is read.
    virtual void prepare_for_load(std::uint32_t /*count*/) {}

    void attach(T* array, T* temp, std::uint32_t size) {
        _array = array;
        _temp = temp;
        _size = size;
    }

private:
    void check_index(std::uint32_t index) const {
        if (index >= _size) throw std::runtime_error("Index out of range!");
    }

    bool _saved = false;
    T* _array = nullptr;  // `size` committed elements
    T* _temp = nullptr;   // `size` pending elements, `null_value` = unchanged
    std::uint32_t _size = 0;
    T _null_value;
};

template <typename T, std::uint32_t element_count>
class fixed_restorable_array : public basic_restorable_array<T> {
public:
    fixed_restorable_array(const T& initial, const T& null_value) : basic_restorable_array<T>(null_value) {
        std::fill(_storage, _storage + element_count, initial);
        std::fill(_storage + element_count, _storage + 2 * element_count, null_value);
        this->attach(_storage, _storage + element_count, element_count);
    }

private:
    T _storage[2 * element_count];  // committed half, then pending half
};

template <typename T>
class allocated_restorable_array : public basic_restorable_array<T> {
public:
    allocated_restorable_array(const T& initial, const T& null_value)
        : basic_restorable_array<T>(null_value),
          _initial(initial),
          _null(null_value) {}

    bool has_storage() const { return _buffer != nullptr; }

    // Reallocates to `size` elements. Elements below both the old and the new
    // size keep both halves; new ones start committed to the initial value
    // and unchanged.
    void resize(std::uint32_t size) {
        auto buffer = make_aligned_array<T>(2 * static_cast<std::size_t>(size));
        std::uint32_t kept = std::min(size, this->size());
        for (std::uint32_t i = 0; i < kept; ++i) {
            buffer[i] = this->committed(i);
            buffer[size + i] = this->pending(i);
        }
        std::fill(buffer.get() + kept, buffer.get() + size, _initial);
        std::fill(buffer.get() + size + kept, buffer.get() + 2 * static_cast<std::size_t>(size), _null);
        _buffer = std::move(buffer);
        this->attach(_buffer.get(), _buffer.get() + size, size);
    }

protected:
    // A record read into an array without storage sizes it.
    void prepare_for_load(std::uint32_t count) override {
        if (!has_storage()) resize(count);
    }

private:
    T _initial;                // committed value of every new element
    T _null;                   // copy of the null value for new pending elements
    aligned_array<T> _buffer;  // 2 x size elements: committed half first
};

}  // namespace ink::runtime::internal
