#include "compiler/node_store.h"

#include <cstdint>
#include <cstring>

namespace ink::compiler::syntax {

void* node_store::allocate(std::size_t size, std::size_t alignment) {
    // A request larger than a quarter block gets a block of its own, so that
    // little of the current block is left unused.
    if (size > block_size / 4) {
        _blocks.emplace_back(new std::byte[size]);
        return _blocks.back().get();
    }
    std::size_t skip = (alignment - reinterpret_cast<std::uintptr_t>(_next) % alignment) % alignment;
    if (skip + size > _left) {
        // Not zeroed: every byte handed out is written by its user first.
        _blocks.emplace_back(new std::byte[block_size]);
        _next = _blocks.back().get();
        _left = block_size;
        skip = 0;
    }
    std::byte* at = _next + skip;
    _next = at + size;
    _left -= skip + size;
    return at;
}

std::string_view node_store::keep(std::string_view text) {
    if (text.empty()) return {};
    auto* copy = static_cast<char*>(allocate(text.size(), 1));
    std::memcpy(copy, text.data(), text.size());
    return {copy, text.size()};
}

std::string_view node_store::keep(std::string&& text) {
    return _whole_texts.emplace_back(std::move(text));
}

}  // namespace ink::compiler::syntax
