#include "runtime/impl/container_tree.h"

#include <algorithm>
#include <vector>

#include "runtime/impl/story_file.h"
#include "runtime/impl/story_format.h"

namespace ink::runtime::internal {

// One pass over the map; the tables are filled as it goes, so they are
// allocated without being cleared first (except those by id: the map need
// not use every id).
container_tree::container_tree(const container_map& map, std::uint32_t slots, const std::uint8_t* instructions)
    : _entries(std::make_unique_for_overwrite<links[]>(map.count())),
      _first_entry(std::make_unique_for_overwrite<std::uint32_t[]>(slots)),
      _flags(std::make_unique_for_overwrite<std::uint16_t[]>(slots)),
      _slots(slots) {
    std::fill(_first_entry.get(), _first_entry.get() + slots, none);
    std::fill(_flags.get(), _flags.get() + slots, no_container);
    std::vector<std::uint32_t> open;  // openers of the containers open so far, outermost first
    std::uint32_t top_id = none;      // id of the innermost open container
    for (std::uint32_t entry = 0; entry < map.count(); ++entry) {
        const std::uint32_t id = map.id(entry);
        if (_first_entry[id] == none) {
            _first_entry[id] = entry;
            const std::uint8_t* instruction = instructions + map.offset(entry);
            _flags[id] =
                instruction[0] == static_cast<std::uint8_t>(Command::START_CONTAINER) ? instruction[1] : not_a_start;
        }
        links& here = _entries[entry];
        here.parent = none;
        if (id == top_id && !open.empty()) {
            open.pop_back();
        } else {
            here.parent = open.empty() ? none : open.back();
            open.push_back(entry);
        }
        here.innermost_after = open.empty() ? none : open.back();
        top_id = open.empty() ? none : map.id(open.back());
    }
}

}  // namespace ink::runtime::internal
