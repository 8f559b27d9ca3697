#include "compiler/node_store.h"

#include <algorithm>
#include <cstdint>

namespace ink::compiler::syntax {

void* node_store::allocate(std::size_t size, std::size_t alignment) {
    // A node larger than a quarter block gets a block of its own, after the
    // one being filled, which stays the one to fill.
    if (size > block_size / 4) {
        _blocks.emplace_back(new std::byte[size]);
        if (_filling == _blocks.size() - 1) ++_filling;  // none was being filled
        return _blocks.back().get();
    }
    std::size_t skip = (alignment - reinterpret_cast<std::uintptr_t>(_next) % alignment) % alignment;
    if (!_next || skip + size > _left) {
        // Not zeroed: every byte handed out is written by its node first.
        _blocks.emplace_back(new std::byte[block_size]);
        _filling = _blocks.size() - 1;
        _next = _blocks.back().get();
        _left = block_size;
        skip = 0;
    }
    std::byte* at = _next + skip;
    _next = at + size;
    _left -= skip + size;
    return at;
}

void node_store::release_before(std::size_t mark) {
    mark = std::min(mark, _blocks.size());
    for (; _released < mark; ++_released) _blocks[_released].reset();
}

}  // namespace ink::compiler::syntax
