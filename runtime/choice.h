#pragma once
// One offered choice, as the runner records it and as the host reads it.
//
// A record is plain data. Its text lives in the globals' string table and stays
// valid until the next line is taken (the collection after that line frees it
// once no choice holds it any more). Its tags are a range of the runner's tag
// array; `tags.end - tags.first` is their number.

#include <cstdint>

namespace ink::runtime {

struct snap_choice {
    struct tag_range {
        std::uint32_t first = 0;  // index of the choice's first tag in the runner's tags
        std::uint32_t end = 0;    // one past its last tag
    };

    std::int32_t index = 0;                    // number of regular choices once this one was added
    const char* text = nullptr;                // zero-terminated, owned by the string table
    std::uint32_t path = 0;                    // instruction offset where the chosen branch continues
    std::uint32_t thread = ~std::uint32_t{0};  // thread that offered it, all ones outside a thread
    tag_range tags;
};

}  // namespace ink::runtime
