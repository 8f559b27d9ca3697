#pragma once
// Storage for syntax nodes held through a pointer (expressions, and the
// rarer kinds of items and pieces), laid one after another in large blocks.
//
// A large story has hundreds of thousands of such nodes; one heap block
// each cost malloc's time and overhead for every one. A node's destructor
// runs when its owner lets go of it (it may own vectors), but its bytes stay
// until its block is released. Code generation lays the knots out in the
// order they were parsed and lets go of each one's content once it is laid
// out: it then releases every block made before the next knot's first one
// (mark), so the store shrinks as the story file grows, as the heap did.
// Whatever must outlive that (the declarations) goes to a store of its own.

#include <cstddef>
#include <memory>
#include <vector>

namespace ink::compiler::syntax {

class node_store {
public:
    node_store() = default;
    node_store(const node_store&) = delete;
    node_store& operator=(const node_store&) = delete;

    // `size` bytes aligned to `alignment` (at most alignof(std::max_align_t)).
    void* allocate(std::size_t size, std::size_t alignment);
    // Where the next node goes: every node made from now on lies in a block
    // of this number or a later one.
    std::size_t mark() const { return _filling; }
    // Frees the blocks before `mark`; no node still in use may lie there.
    void release_before(std::size_t mark);

private:
    // Large enough that a story needs few blocks, small enough that little
    // is held past its knot.
    static constexpr std::size_t block_size = 64 * 1024;

    std::vector<std::unique_ptr<std::byte[]>> _blocks;
    std::size_t _filling = 0;    // index of the block being filled (== size when none)
    std::size_t _released = 0;   // blocks before this one are freed
    std::byte* _next = nullptr;  // first free byte of the block being filled
    std::size_t _left = 0;       // free bytes after _next
};

}  // namespace ink::compiler::syntax
