/*
 * Turns the list metadata bytes into a vector of definitions in one forward walk. Each round makes
 * sure a whole flag word remains, reads its two halves, stops at the terminator and otherwise
 * takes one or two texts, so the position only moves over bytes already checked. The texts are not
 * copied: the definitions point into the caller's buffer, which must outlive them.
 */
#include "story_format/list_metadata.h"

#include <cstring>
#include <stdexcept>

#include "story_format/little_endian.h"

namespace ink::story_format {

namespace {

[[noreturn]] void truncated() {
    throw std::runtime_error("Story file truncated: list metadata runs past the end of the file");
}

std::int16_t read_half(const std::uint8_t* at, bool swapped) {
    const std::uint16_t half = load_half(at);
    return static_cast<std::int16_t>(swapped ? swap_half(half) : half);
}

// The zero-terminated text at `at`, stepping past it.
const char* read_text(const std::uint8_t*& at, const std::uint8_t* end) {
    const void* zero = std::memchr(at, 0, static_cast<std::size_t>(end - at));
    if (zero == nullptr) truncated();
    const char* text = reinterpret_cast<const char*>(at);
    at = static_cast<const std::uint8_t*>(zero) + 1;
    return text;
}

}  // namespace

decoded_lists decode_list_metadata(const std::uint8_t* at, const std::uint8_t* end, bool swapped) {
    decoded_lists decoded;
    // One below the first valid index, so that list 0 counts as a step by one and brings its name.
    std::int32_t previous_list = -1;
    for (;;) {
        if (end - at < 4) truncated();
        list_definition record{read_half(at, swapped), read_half(at + 2, swapped)};
        at += 4;
        if (record.list == -1 && record.value == -1) break;
        // A name comes exactly when the index moves on by one, so any other
        // step would leave no agreement on where the names are.
        if (record.list != previous_list && record.list != previous_list + 1)
            throw std::runtime_error("Story file corrupt: list metadata names its lists out of order");
        if (record.list != previous_list) record.list_name = read_text(at, end);
        record.flag_name = read_text(at, end);
        previous_list = record.list;
        decoded.definitions.push_back(record);
    }
    // Indexes run without gaps, so the last one gives the count: records of lists 0, 0 and 1 give
    // 2.
    decoded.list_count = previous_list >= 0 ? static_cast<std::uint32_t>(previous_list + 1) : 0;
    if (decoded.list_count == 0) decoded.definitions.clear();
    decoded.end = at;
    return decoded;
}

}  // namespace ink::story_format
