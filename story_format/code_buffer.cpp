/*
 * Stores a growing run of bytes in a list of blocks whose `start` values map code offsets to
 * places in memory. Appending fills the last block or adds one, and lookups search the blocks by
 * `start`. Each change must keep `_size` equal to the sum of the blocks' `used` counts.
 */
#include "story_format/code_buffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace ink::story_format {

code_buffer::code_buffer(const code_buffer& other) {
    if (other._size == 0) return;
    add_block(other._size);
    other.copy_to(_blocks.back().bytes.get());
    _blocks.back().used = other._size;
    _size = other._size;
}

code_buffer& code_buffer::operator=(const code_buffer& other) {
    // Copies into a temporary and then moves it in, so a failed allocation leaves this buffer
    // unchanged.
    if (this != &other) *this = code_buffer(other);
    return *this;
}

void code_buffer::add_block(std::size_t at_least) {
    const std::size_t next = _blocks.empty() ? first_block : std::min(_blocks.back().capacity * 2, largest_block);
    // A large request overrides the doubling: after a 4096-byte block, asking for 10000 gives
    // 10000, not 8192.
    const std::size_t capacity = std::max(next, at_least);
    _blocks.push_back({std::make_unique_for_overwrite<std::uint8_t[]>(capacity), _size, 0, capacity});
}

void code_buffer::append_bytes(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        if (_blocks.empty() || _blocks.back().used == _blocks.back().capacity) add_block(1);
        block& last = _blocks.back();
        const std::size_t count = std::min(bytes.size(), last.capacity - last.used);
        std::memcpy(last.bytes.get() + last.used, bytes.data(), count);
        last.used += count;
        _size += count;
        bytes = bytes.subspan(count);
    }
}

void code_buffer::truncate(std::size_t size) {
    if (size > _size) throw std::logic_error("code cannot be truncated past its end");
    while (!_blocks.empty() && _blocks.back().start >= size) _blocks.pop_back();
    // The last block left starts before `size`, so its used count stays above zero; its freed tail
    // is reused by later appends.
    if (!_blocks.empty()) _blocks.back().used = size - _blocks.back().start;
    _size = size;
}

const code_buffer::block& code_buffer::block_of(std::size_t offset) const {
    if (offset >= _size) throw std::logic_error("an offset past the end of the code");
    // Random access is rare and mostly near the end: try the last block first.
    if (offset >= _blocks.back().start) return _blocks.back();
    // Finds the first block starting after `offset`; the one before it holds the byte. With starts
    // 0 and 4096, offset 100 gives the first block.
    auto after = std::upper_bound(_blocks.begin(), _blocks.end(), offset,
                                  [](std::size_t at, const block& b) { return at < b.start; });
    return *(after - 1);
}

std::uint8_t code_buffer::byte_at(std::size_t offset) const {
    const block& b = block_of(offset);
    return b.bytes[offset - b.start];
}

void code_buffer::store_word(std::size_t offset, std::uint32_t word) {
    for (std::size_t k = 0; k < 4; ++k) {
        // Looked up per byte, as the word may straddle two blocks.
        const block& b = block_of(offset + k);
        b.bytes[offset + k - b.start] = static_cast<std::uint8_t>(word >> (8 * k));
    }
}

void code_buffer::copy_to(std::uint8_t* out) const {
    for (const block& b : _blocks) {
        if (b.used > 0) std::memcpy(out + b.start, b.bytes.get(), b.used);
    }
}

void code_buffer::move_to(std::vector<std::uint8_t>& out) {
    for (block& b : _blocks) {
        out.insert(out.end(), b.bytes.get(), b.bytes.get() + b.used);
        b.bytes.reset();
    }
    _blocks.clear();
    _size = 0;
}

}  // namespace ink::story_format
