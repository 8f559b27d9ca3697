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

namespace ink::runtime::internal {

template <typename T>
class basic_restorable_array
{
public:
	basic_restorable_array(const basic_restorable_array&) = delete;
	basic_restorable_array& operator=(const basic_restorable_array&) = delete;
	virtual ~basic_restorable_array() = default;

	std::uint32_t size() const { return _size; }
	bool is_saved() const { return _saved; }
	const T& null_value() const { return _null_value; }

	const T& get(std::uint32_t index) const
	{
		check_index(index);
		if (_saved && !(_temp[index] == _null_value))
			return _temp[index];
		return _array[index];
	}

	void set(std::uint32_t index, const T& element)
	{
		if (element == _null_value)
			throw std::runtime_error("Can not add a value considered a 'null' to a restorable_array");
		check_index(index);
		(_saved ? _temp : _array)[index] = element;
	}

	// The pending half is all null already, so saving is only the flag.
	void save() { _saved = true; }

	void restore()
	{
		std::fill(_temp, _temp + _size, _null_value);
		_saved = false;
	}

	void forget()
	{
		for (std::uint32_t i = 0; i < _size; ++i) {
			if (!(_temp[i] == _null_value))
				_array[i] = _temp[i];
			_temp[i] = _null_value;
		}
		_saved = false;
	}

	// Direct access to the halves, for snapshot records and tests.
	const T& committed(std::uint32_t index) const { return _array[index]; }
	const T& pending(std::uint32_t index) const { return _temp[index]; }

protected:
	explicit basic_restorable_array(const T& null_value) : _null_value(null_value) {}

	void attach(T* array, T* temp, std::uint32_t size)
	{
		_array = array;
		_temp = temp;
		_size = size;
	}

	void set_saved(bool saved) { _saved = saved; }
	void put(std::uint32_t index, const T& committed, const T& pending)
	{
		_array[index] = committed;
		_temp[index] = pending;
	}

private:
	void check_index(std::uint32_t index) const
	{
		if (index >= _size)
			throw std::runtime_error("Index out of range!");
	}

	bool _saved = false;
	T* _array = nullptr;          // `size` committed elements
	T* _temp = nullptr;           // `size` pending elements, `null_value` = unchanged
	std::uint32_t _size = 0;
	T _null_value;
};

template <typename T, std::uint32_t element_count>
class fixed_restorable_array : public basic_restorable_array<T>
{
public:
	fixed_restorable_array(const T& initial, const T& null_value)
		: basic_restorable_array<T>(null_value)
	{
		std::fill(_storage, _storage + element_count, initial);
		std::fill(_storage + element_count, _storage + 2 * element_count, null_value);
		this->attach(_storage, _storage + element_count, element_count);
	}

private:
	T _storage[2 * element_count];   // committed half, then pending half
};

template <typename T>
class allocated_restorable_array : public basic_restorable_array<T>
{
public:
	allocated_restorable_array(const T& initial, const T& null_value)
		: basic_restorable_array<T>(null_value), _initial(initial), _null(null_value)
	{
	}

	bool has_storage() const { return _buffer != nullptr; }

	// Reallocates to `size` elements. Elements below both the old and the new
	// size keep both halves; new ones start committed to the initial value
	// and unchanged.
	void resize(std::uint32_t size)
	{
		auto buffer = std::make_unique<T[]>(2 * static_cast<std::size_t>(size));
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

private:
	T _initial;                    // committed value of every new element
	T _null;                       // copy of the null value for new pending elements
	std::unique_ptr<T[]> _buffer;  // 2 x size elements: committed half first
};

} // namespace ink::runtime::internal
