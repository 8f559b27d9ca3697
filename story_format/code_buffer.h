#pragma once
// code_buffer: the instruction bytes of a story being written, in blocks.
//
// A large story's code runs to tens of megabytes. In one growing vector it
// would be copied at every doubling and at the end lie beside the finished
// file with up to as much again unused; here it lies in blocks that never
// move, each twice the size of the one before up to `largest_block`, and the
// file is assembled from them once, each block freed as soon as it is copied.
//
// Offsets run on over the blocks without a gap. `append` hands out room for
// a few bytes (one instruction) inside one block: a block whose rest is too
// short keeps its unused tail, so each block records how much of it is used
// and where its bytes start in the code. Bytes added by `append_bytes` and
// the random access of `byte_at` and `store_word` may cross blocks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace ink::story_format {

class code_buffer {
public:
    code_buffer() = default;
    // A copy holds the code in one block (fixtures are copied; stories being
    // compiled are not).
    code_buffer(const code_buffer& other);
    code_buffer& operator=(const code_buffer& other);
    code_buffer(code_buffer&&) noexcept = default;
    code_buffer& operator=(code_buffer&&) noexcept = default;

    // Bytes of code so far.
    std::size_t size() const { return _size; }
    // Room for the next `count` bytes, in one block; write them before the
    // next call.
    std::uint8_t* append(std::size_t count) {
        if (_blocks.empty() || _blocks.back().capacity - _blocks.back().used < count) add_block(count);
        block& last = _blocks.back();
        std::uint8_t* at = last.bytes.get() + last.used;
        last.used += count;
        _size += count;
        return at;
    }
    void append_bytes(std::span<const std::uint8_t> bytes);
    // Drops the code from `size` on; `size` is at most size().
    void truncate(std::size_t size);
    std::uint8_t byte_at(std::size_t offset) const;
    // Overwrites the four bytes at `offset` (little-endian); they must lie inside.
    void store_word(std::size_t offset, std::uint32_t word);
    // Copies the code to `out`, which has room for size() bytes.
    void copy_to(std::uint8_t* out) const;
    // Appends the code to `out`, freeing each block once copied; the buffer
    // is left empty.
    void move_to(std::vector<std::uint8_t>& out);

private:
    struct block {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t start = 0;  // offset in the code of its first byte
        std::size_t used = 0;
        std::size_t capacity = 0;
    };

    // Blocks start small, for the many small stories tests write, and grow to
    // a size whose unused tail no large story notices.
    static constexpr std::size_t first_block = 4096;
    static constexpr std::size_t largest_block = std::size_t{1} << 20;

    void add_block(std::size_t at_least);
    // The block holding `offset`, which lies inside the code.
    const block& block_of(std::size_t offset) const;

    std::vector<block> _blocks;
    std::size_t _size = 0;
};

}  // namespace ink::story_format
