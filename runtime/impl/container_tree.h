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
// - `depth(e)`: how many containers are open just after e, e's own included.
// Entries are map indices. The tables also keep, per container id, the
// first map entry with that id and the flag byte of its START_CONTAINER,
// which visit counting reads at every counted visit.
//
// The walk's rule holds for any map, so the tree is built for whatever map
// the story file accepted; for a story from the compiler (each container's
// START_CONTAINER and END_CONTAINER, properly nested) it is the plain
// nesting of the containers.

#include <cstdint>
#include <vector>

namespace ink::runtime::internal {

class container_map;

class container_tree {
public:
  static constexpr std::uint32_t none = ~std::uint32_t{0};

  // What `flags_of` found for a container id.
  enum class flag_lookup : std::uint8_t { found, no_container, not_a_start };

  container_tree() = default;
  // `slots`: container ids run 0 .. slots - 1 (the map's ids are below it).
  // `instructions`: the instruction section the map's offsets point into.
  container_tree(const container_map& map, std::uint32_t slots, const std::uint8_t* instructions);

  std::uint32_t innermost_after(std::uint32_t entry) const { return _innermost_after[entry]; }
  std::uint32_t parent(std::uint32_t entry) const { return _parent[entry]; }
  std::uint32_t depth(std::uint32_t entry) const { return _depth[entry]; }

  // The first map entry with container id `id`, or `none`.
  std::uint32_t first_entry_of(std::uint32_t id) const { return id < _first_entry.size() ? _first_entry[id] : none; }
  // The flag byte of the instruction at the first map entry of `id`, when
  // that instruction is a START_CONTAINER.
  flag_lookup flags_of(std::uint32_t id, std::uint8_t& flags) const {
    if (id >= _flags.size() || _first_entry[id] == none) return flag_lookup::no_container;
    if (!_starts[id]) return flag_lookup::not_a_start;
    flags = _flags[id];
    return flag_lookup::found;
  }

private:
  std::vector<std::uint32_t> _innermost_after;  // per map entry
  std::vector<std::uint32_t> _parent;           // per map entry (meaningful for openers)
  std::vector<std::uint32_t> _depth;            // per map entry (meaningful for openers)
  std::vector<std::uint32_t> _first_entry;      // per container id
  std::vector<std::uint8_t> _flags;             // per container id: flag byte at its first entry
  std::vector<bool> _starts;                    // per container id: the first entry is a START_CONTAINER
};

}  // namespace ink::runtime::internal
