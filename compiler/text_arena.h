#pragma once
// A text arena: names copied once into large blocks that live as long as
// the arena, so that a table of many short names spends no allocation, and
// no string header, per name.
//
// Views handed out stay valid until the arena goes; a block is never moved
// or resized once made. A text longer than a block gets a block of its own.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace ink::compiler {

class text_arena {
public:
    // Room for `size` characters that stay put; write them before the next call.
    char* allocate(std::size_t size) {
        if (size > _free) {
            const std::size_t block = std::max(size, block_size);
            _blocks.push_back(std::make_unique_for_overwrite<char[]>(block));
            _next = _blocks.back().get();
            _free = block;
        }
        char* place = _next;
        _next += size;
        _free -= size;
        return place;
    }
    // A lasting copy of `text`.
    std::string_view copy(std::string_view text) {
        char* place = allocate(text.size());
        if (!text.empty()) std::memcpy(place, text.data(), text.size());
        return {place, text.size()};
    }

private:
    // Large enough that a story's names need few blocks, small enough that a
    // tiny story does not notice.
    static constexpr std::size_t block_size = 64 * 1024;

    std::vector<std::unique_ptr<char[]>> _blocks;
    char* _next = nullptr;
    std::size_t _free = 0;  // characters left in the newest block
};

}  // namespace ink::compiler
