#pragma once
// Storage that lives as long as a syntax tree: expression nodes, and the
// texts the parser had to change (escapes resolved, comments blanked out).
//
// A large story has hundreds of thousands of expression nodes; one heap
// block each cost malloc's overhead per node and much of the compile time.
// Here they are laid one after another in large blocks that never move, and
// all go away together with the store. A node's destructor still runs when
// its owner lets go of it (it may own vectors), but its bytes stay until the
// store goes, so an address is never reused for another node.

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ink::compiler::syntax {

class node_store {
public:
    node_store() = default;
    node_store(const node_store&) = delete;
    node_store& operator=(const node_store&) = delete;

    // `size` bytes aligned to `alignment` (at most alignof(std::max_align_t)).
    void* allocate(std::size_t size, std::size_t alignment);
    // A copy of `text` that lives as long as the store.
    std::string_view keep(std::string_view text);
    // `text` itself, kept as long as the store (for whole files of text).
    std::string_view keep(std::string&& text);

private:
    // Large enough that a story needs few blocks, small enough that a short
    // story does not pay for much it never uses.
    static constexpr std::size_t block_size = 64 * 1024;

    std::vector<std::unique_ptr<std::byte[]>> _blocks;
    std::byte* _next = nullptr;  // first free byte of the last block
    std::size_t _left = 0;       // free bytes after _next
    std::deque<std::string> _whole_texts;
};

}  // namespace ink::compiler::syntax
