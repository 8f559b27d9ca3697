#pragma once
// The texts of a syntax tree that are not the source's bytes as written:
// piece texts with their escapes resolved, and whole files with their
// comments blanked out; also the names the symbols put together (dotted
// paths, temporaries). They live as long as the store, at addresses that
// never change, so the tree refers to them by view.
//
// Short texts are copied one after another into large blocks (one heap
// block each would cost more in overhead than the texts themselves); a
// whole file's text is kept as the string it came in.

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ink::compiler::syntax {

class text_store {
public:
    text_store() = default;
    text_store(const text_store&) = delete;
    text_store& operator=(const text_store&) = delete;

    // Room for `size` characters that lives as long as the store and never
    // moves; the caller writes them.
    char* room(std::size_t size);
    // A copy of `text` that lives as long as the store.
    std::string_view keep(std::string_view text);
    // `text` itself, kept as long as the store.
    std::string_view keep(std::string&& text);

private:
    // Large enough that a story needs few blocks, small enough that a short
    // story does not pay for much it never uses.
    static constexpr std::size_t block_size = 16 * 1024;

    std::vector<std::unique_ptr<char[]>> _blocks;
    char* _next = nullptr;  // first free byte of the last block
    std::size_t _left = 0;  // free bytes after _next
    std::deque<std::string> _whole_texts;
};

}  // namespace ink::compiler::syntax
