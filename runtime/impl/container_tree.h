#pragma once
// `container_tree`: the nesting of a story's containers and their flags by
// id, decoded once from the container map when the story is loaded.
//
// The runner's container stack at an address is what a walk of the map from
// its first entry up to that address leaves open: an entry whose id is the
// id on top closes that container, any other entry opens one. The tree
// records the outcome of that one walk for every entry, so that a jump finds
// the containers enclosing its destination by following parent links
// instead of walking the map again:
// - `innermost_after(i)`: the entry that opened the innermost container left
//   open once entries 0..i are walked (`none` when none is open);
// - `parent(e)` for an entry e that opens a container: the entry that opened
//   the container around it (`none` at the outside);
// Entries are map indices. The tree also keeps, per container id, the first
// map entry with that id and the flags of the START_CONTAINER there, which
// visit counting reads at every counted visit.
//
// The walk's rule holds for any map, so the tree is built for whatever map
// the story file accepted; for a story from the compiler (each container's
// START_CONTAINER and END_CONTAINER, properly nested) it is the plain
// nesting of the containers.

#include <cstdint>
#include <memory>

namespace ink::story_format {
class container_map;
}  // namespace ink::story_format

namespace ink::runtime::internal {

using ink::story_format::container_map;

class container_tree {
public:
    static constexpr std::uint32_t none = ~std::uint32_t{0};

    container_tree() = default;
    // `slots`: container ids run 0 .. slots - 1 (the map's ids are below it);
    // `instructions`: the section the map's offsets point into.
    container_tree(const container_map& map, std::uint32_t slots, const std::uint8_t* instructions);

    std::uint32_t innermost_after(std::uint32_t entry) const { return _entries[entry].innermost_after; }
    std::uint32_t parent(std::uint32_t entry) const { return _entries[entry].parent; }

    // The first map entry with container id `id`, or `none`.
    std::uint32_t first_entry_of(std::uint32_t id) const { return id < _slots ? _first_entry[id] : none; }

    // The flag byte of the instruction at the first map entry of `id` when it
    // is a START_CONTAINER; otherwise `no_container` or `not_a_start`.
    static constexpr std::uint16_t no_container = 0x100;
    static constexpr std::uint16_t not_a_start = 0x200;
    std::uint16_t flags_of(std::uint32_t id) const { return id < _slots ? _flags[id] : no_container; }

private:
    struct links {
        std::uint32_t innermost_after;
        std::uint32_t parent;  // meaningful for an entry that opens a container
    };

    std::unique_ptr<links[]> _entries;              // per map entry
    std::unique_ptr<std::uint32_t[]> _first_entry;  // per container id
    std::unique_ptr<std::uint16_t[]> _flags;        // per container id (see flags_of)
    std::uint32_t _slots = 0;
};

}  // namespace ink::runtime::internal
