/*
 * Turns the addresses, values and texts held by the runtime's collections into bytes that stay
 * meaningful in another process, and back. Each codec's `write` and `read` mirror each other field
 * by field, so a change to one needs the same change in the other. Reading tests story offsets
 * against the story's bounds before making pointers of them, and throws a runtime error on a bad
 * one. The functions at the end judge a stack's three positions and derive from them how many
 * slots its record holds.
 */
#include "runtime/impl/snapshot_record.h"

#include <algorithm>
#include <cstdint>

#include "runtime/impl/string_table.h"
#include "runtime/impl/value.h"

namespace ink::runtime::internal {

namespace {

constexpr std::uint64_t all_ones = ~std::uint64_t{0};
constexpr std::uint32_t not_set = ~std::uint32_t{0};

// Built at pointer width: where pointers have 32 bits this is 0xFFFFFFFF, which is why it is
// translated to and from the 64-bit mark instead of being widened.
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
    // Both marks are handled before the range check, which would reject all ones as outside the
    // story.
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
    // While counting, `claim` has already advanced the size and returns null, so there is nowhere
    // to write the value.
    if (at != nullptr) v.snap(at, strings, story_strings);
}

value value_codec::read(record_reader& in) const {
    const unsigned char* record = in.take(value::snap_size);
    std::uint32_t kind;
    std::memcpy(&kind, record, sizeof kind);
    // Such a record carries a 64-bit story offset in bytes 4 to 11. It is checked here because
    // `snap_load` is given the start of the string section but not its length.
    if (kind == static_cast<std::uint32_t>(value_type::string) && record[12] == 0) {
        std::uint64_t offset;
        std::memcpy(&offset, record + 4, sizeof offset);
        if (offset >= story_strings_length)
            throw std::runtime_error("Snapshot record holds a string outside the story");
    }
    value v;
    v.snap_load(record, strings, story_strings);
    return v;
}

namespace {

enum class text_origin : std::uint8_t { table = 1, story = 2 };

}  // namespace

void text_codec::write(record_writer& out, const char* text) const {
    // The string table is asked first; a text it does not know must lie in the story's string
    // section.
    std::uint32_t place = text == nullptr ? string_table::none : strings.index_of(text);
    text_origin origin = text_origin::table;
    if (place == string_table::none) {
        const auto address = reinterpret_cast<std::uintptr_t>(text);
        const auto start = reinterpret_cast<std::uintptr_t>(story_strings);
        const std::uintptr_t offset = address - start;
        // Compared as integers, since `text` may point into unrelated memory. An address below
        // `start` wraps the subtraction, but the middle test rejects it. With a length of 50,
        // offset 49 passes and 50 throws. A passing offset is below a 32-bit length, so the cast
        // loses nothing.
        if (text == nullptr || address < start || offset >= story_strings_length)
            throw std::runtime_error("A text of the runner is neither a story string nor a run-time string");
        place = static_cast<std::uint32_t>(offset);
        origin = text_origin::story;
    }
    out.put(origin);
    out.put(place);
}

const char* text_codec::read(record_reader& in) const {
    const auto origin = static_cast<text_origin>(in.get<std::uint8_t>());
    const std::uint32_t place = in.get<std::uint32_t>();
    // A byte that names neither origin matches no case and reaches the throw below.
    switch (origin) {
        case text_origin::table:
            return strings.at_index(place);
        case text_origin::story:
            if (place >= story_strings_length)
                throw std::runtime_error("Snapshot record holds a string outside the story");
            return story_strings + place;
    }
    throw std::runtime_error("Snapshot record holds a text of unknown origin");
}

void check_record_positions(std::uint32_t pos, std::uint32_t saved_pos, std::uint32_t jump_pos) {
    bool saved = saved_pos != not_set;
    // While saved, the top is below the hole or above the save point: a
    // push into the hole steps over it, a pop out of it drops below it.
    bool in_hole = saved && jump_pos < pos && pos < saved_pos;
    // Without a save both marks must be unset. With `saved_pos` 8 and `jump_pos` 5, a `pos` of 3,
    // 5, 8 or 10 passes, while 6 or 7 lies inside the hole and fails.
    if ((saved ? jump_pos == not_set || jump_pos > saved_pos : jump_pos != not_set) || in_hole)
        throw std::runtime_error("Snapshot record holds inconsistent stack positions");
}

// Popped slots below the save point count too, since restoring brings them back: `pos` 3,
// `saved_pos` 8 and `jump_pos` 5 give 8. An unset mark is the largest 32-bit number and has to be
// skipped, or it would win the maximum.
std::uint32_t record_slot_count(std::uint32_t pos, std::uint32_t saved_pos, std::uint32_t jump_pos) {
    std::uint32_t count = pos;
    for (std::uint32_t position : {saved_pos, jump_pos})
        if (position != not_set) count = std::max(count, position);
    return count;
}

}  // namespace ink::runtime::internal
