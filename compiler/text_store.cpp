#include "compiler/text_store.h"

#include <cstring>

namespace ink::compiler::syntax {

std::string_view text_store::keep(std::string_view text) {
    if (text.empty()) return {};
    // A text longer than a quarter block gets a block of its own, so that
    // little of the current block is left unused.
    if (text.size() > block_size / 4) return keep(std::string(text));
    if (text.size() > _left) {
        _blocks.emplace_back(new char[block_size]);
        _next = _blocks.back().get();
        _left = block_size;
    }
    char* copy = _next;
    std::memcpy(copy, text.data(), text.size());
    _next += text.size();
    _left -= text.size();
    return {copy, text.size()};
}

std::string_view text_store::keep(std::string&& text) {
    return _whole_texts.emplace_back(std::move(text));
}

}  // namespace ink::compiler::syntax
