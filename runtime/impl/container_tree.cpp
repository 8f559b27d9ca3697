#include "runtime/impl/container_tree.h"

#include "runtime/impl/command.h"
#include "runtime/impl/story_file.h"

namespace ink::runtime::internal {

container_tree::container_tree(const container_map& map, std::uint32_t slots, const std::uint8_t* instructions)
    : _innermost_after(map.count(), none),
      _parent(map.count(), none),
      _depth(map.count(), 0),
      _first_entry(slots, none),
      _flags(slots, 0),
      _starts(slots, false) {
  std::vector<std::uint32_t> open;  // openers of the containers open so far, outermost first
  for (std::uint32_t entry = 0; entry < map.count(); ++entry) {
    const std::uint32_t id = map.id(entry);
    if (_first_entry[id] == none) {
      _first_entry[id] = entry;
      const std::uint8_t* instruction = instructions + map.offset(entry);
      _starts[id] = instruction[0] == static_cast<std::uint8_t>(Command::START_CONTAINER);
      _flags[id] = instruction[1];
    }
    if (!open.empty() && map.id(open.back()) == id) {
      open.pop_back();
    } else {
      _parent[entry] = open.empty() ? none : open.back();
      open.push_back(entry);
      _depth[entry] = static_cast<std::uint32_t>(open.size());
    }
    _innermost_after[entry] = open.empty() ? none : open.back();
  }
}

}  // namespace ink::runtime::internal
