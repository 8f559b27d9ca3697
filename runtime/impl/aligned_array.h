#pragma once
// Heap arrays that start on a cache-line boundary.
//
// The runtime's stacks hold 20-byte values and 24-byte entries. The heap
// only promises 16-byte alignment, so where an array lands decides which of
// its slots straddle two cache lines, and a push or pop of a straddling slot
// costs a split access (and may miss store forwarding). With plain heap
// storage those slots depended on whatever the heap had handed out before,
// and the step loop's speed changed from run to run with it. Starting every
// array on a line boundary makes the pattern the same in every run.
//
// `make_aligned_array<T>(count)` gives `count` value-initialised elements
// (as `std::make_unique<T[]>` does) owned by an `aligned_array<T>`, whose
// deleter destroys them (when they have a destructor) and frees the storage
// with the matching aligned `operator delete[]`. Allocations go through the
// `std::align_val_t` overloads of `operator new[]`, so a program that counts
// heap allocations must replace those too.

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

namespace ink::runtime::internal {

// Bytes of a cache line on the machines we run on.
inline constexpr std::size_t cache_line_bytes = 64;

// Elements that need no destructor leave the deleter empty, so an
// `aligned_array` of them is one pointer, as wide as the `std::unique_ptr`
// it replaced, and the objects holding one keep their size and layout.
template <typename T, bool = std::is_trivially_destructible_v<T>>
class aligned_array_deleter {
public:
    aligned_array_deleter() = default;
    explicit aligned_array_deleter(std::size_t) {}

    void operator()(T* first) const noexcept { ::operator delete[](first, std::align_val_t{cache_line_bytes}); }
};

template <typename T>
class aligned_array_deleter<T, false> {
public:
    aligned_array_deleter() = default;
    explicit aligned_array_deleter(std::size_t count) : _count(count) {}

    void operator()(T* first) const noexcept {
        std::destroy_n(first, _count);
        ::operator delete[](first, std::align_val_t{cache_line_bytes});
    }

private:
    std::size_t _count = 0;  // elements constructed in the storage
};

template <typename T>
using aligned_array = std::unique_ptr<T[], aligned_array_deleter<T>>;

template <typename T>
aligned_array<T> make_aligned_array(std::size_t count) {
    static_assert(alignof(T) <= cache_line_bytes, "a cache line must satisfy the element's own alignment");
    if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    void* storage = ::operator new[](count * sizeof(T), std::align_val_t{cache_line_bytes});
    T* first = static_cast<T*>(storage);
    try {
        std::uninitialized_value_construct_n(first, count);
    } catch (...) {
        ::operator delete[](storage, std::align_val_t{cache_line_bytes});
        throw;
    }
    return aligned_array<T>(first, aligned_array_deleter<T>(count));
}

static_assert(sizeof(aligned_array<int>) == sizeof(int*));

}  // namespace ink::runtime::internal
