#include "compiler/text_store.h"

#include <cstring>

namespace ink::compiler::syntax {

char* text_store::room(std::size_t size) {
    // A text longer than a quarter block gets a block of its own, so that
    // little of the current block is left unused.
    if (size > block_size / 4) return _blocks.emplace_back(std::make_unique_for_overwrite<char[]>(size)).get();
    if (size > _left) {
        _blocks.emplace_back(std::make_unique_for_overwrite<char[]>(block_size));
        _next = _blocks.back().get();
        _left = block_size;
    }
    char* place = _next;
    _next += size;
    _left -= size;
    return place;
}

std::string_view text_store::keep(std::string_view text) {
    if (text.empty()) return {};
    char* copy = room(text.size());
    std::memcpy(copy, text.data(), text.size());
    return {copy, text.size()};
}

std::string_view text_store::keep(std::string&& text) {
    return _whole_texts.emplace_back(std::move(text));
}

}  // namespace ink::compiler::syntax
