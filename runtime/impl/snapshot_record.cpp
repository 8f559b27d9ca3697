/*
 * Converts instruction addresses and values to record bytes and back, and vets the stack positions
 * that accompany them. Each codec's read consumes exactly the bytes its write produced, so fields
 * must be read in the order written. Bad offsets or positions throw.
 */
#include "runtime/impl/snapshot_record.h"

#include <algorithm>
#include <cstdint>

#include "runtime/impl/value.h"

namespace ink::runtime::internal {

namespace {

constexpr std::uint64_t all_ones = ~std::uint64_t{0};
constexpr std::uint32_t not_set = ~std::uint32_t{0};

const std::uint8_t* all_ones_address() {
    return reinterpret_cast<const std::uint8_t*>(~std::uintptr_t{0});
}

}  // namespace

void address_codec::write(record_writer& out, const std::uint8_t* address) const {
    std::uint64_t offset = 0;
    if (address == all_ones_address())
        offset = all_ones;
    else if (address != nullptr)
        offset = static_cast<std::uint64_t>(address - instructions);
    out.put(offset);
}

const std::uint8_t* address_codec::read(record_reader& in) const {
    std::uint64_t offset = in.get<std::uint64_t>();
    // Both sentinels are decoded before the range check, which would reject all ones.
    if (offset == all_ones) return all_ones_address();
    if (offset == 0) return nullptr;
    if (offset >= static_cast<std::uint64_t>(end - instructions))
        throw std::runtime_error("Snapshot record holds an address outside the story");
    return instructions + offset;
}

std::size_t value_codec::size() const {
    return value::snap_size;
}

void value_codec::write(record_writer& out, const value& v) const {
    unsigned char* at = out.claim(value::snap_size);
    // When only counting, the claim has already advanced the total, so the value itself is
    // skipped.
    if (at != nullptr) v.snap(at, strings, story_strings);
}

value value_codec::read(record_reader& in) const {
    value v;
    v.snap_load(in.take(value::snap_size), strings, story_strings);
    return v;
}

void check_record_positions(std::uint32_t saved_pos, std::uint32_t jump_pos) {
    bool saved = saved_pos != not_set;
    // Saved 5 with jump 5 passes as an empty hole; jump 6 throws, as does a jump without a save.
    if (saved ? jump_pos == not_set || jump_pos > saved_pos : jump_pos != not_set)
        throw std::runtime_error("Snapshot record holds inconsistent stack positions");
}

std::uint32_t record_slot_count(std::uint32_t pos, std::uint32_t saved_pos, std::uint32_t jump_pos) {
    std::uint32_t count = pos;
    for (std::uint32_t position : {saved_pos, jump_pos})
        if (position != not_set) count = std::max(count, position);
    return count;
}

}  // namespace ink::runtime::internal
