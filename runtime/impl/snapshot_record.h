#pragma once
// Byte records of saved states (snapshots) written by the runtime's
// collections.
//
// Numbers are little-endian. A `record_writer` given no buffer only counts,
// so one routine both measures a record and writes it. A `record_reader`
// never reads outside [begin, end): a saved state is outside input, and a
// short or inconsistent record fails with a runtime error.
//
// The collections are templates over their elements, so each record routine
// takes an element codec: an object with `size()` (bytes per element in the
// record), `write(record_writer&, const T&)` and `T read(record_reader&)`.
// Addresses never go into a record as they are: instruction addresses are
// written as offsets from the start of the instruction section, string
// addresses as string-table indices or string-section offsets.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace ink::runtime::internal {

static_assert(std::endian::native == std::endian::little, "snapshot records are written in host byte order");

class string_table;
class value;

class record_writer {
public:
    // `out` null: count only.
    explicit record_writer(unsigned char* out) : _out(out) {}

    template <typename Number>
    void put(Number n) {
        static_assert(std::is_arithmetic_v<Number> || std::is_enum_v<Number>);
        put_bytes(&n, sizeof n);
    }

    void put_bytes(const void* bytes, std::size_t count) {
        if (_out != nullptr) std::memcpy(_out + _written, bytes, count);
        _written += count;
    }

    // The place for the next `count` bytes (null when counting), for writers
    // of their own, such as a value's record.
    unsigned char* claim(std::size_t count) {
        unsigned char* at = _out == nullptr ? nullptr : _out + _written;
        _written += count;
        return at;
    }

    std::size_t written() const { return _written; }

private:
    unsigned char* _out;
    std::size_t _written = 0;
};

class record_reader {
public:
    record_reader(const unsigned char* begin, const unsigned char* end) : _at(begin), _end(end) {}

    template <typename Number>
    Number get() {
        Number n;
        std::memcpy(&n, take(sizeof n), sizeof n);
        return n;
    }

    // The next `count` bytes; fails when the record is shorter.
    const unsigned char* take(std::size_t count) {
        require(count);
        const unsigned char* at = _at;
        _at += count;
        return at;
    }

    void require(std::size_t count) const {
        if (count > static_cast<std::size_t>(_end - _at)) throw std::runtime_error("Snapshot record is truncated");
    }

    std::size_t remaining() const { return static_cast<std::size_t>(_end - _at); }
    const unsigned char* position() const { return _at; }
    const unsigned char* end() const { return _at + remaining(); }

private:
    const unsigned char* _at;
    const unsigned char* _end;
};

// Elements that are plain numbers (thread ids, tag starts).
template <typename Number>
struct number_codec {
    std::size_t size() const { return sizeof(Number); }
    void write(record_writer& out, Number n) const { out.put(n); }
    Number read(record_reader& in) const { return in.get<Number>(); }
};

// Instruction addresses as 64-bit offsets from the start of the instruction
// section; null is written as 0 and the all-ones address as all ones. An
// offset beyond the end of the story fails when read.
struct address_codec {
    const std::uint8_t* instructions;
    const std::uint8_t* end;  // end of the story data

    std::size_t size() const { return sizeof(std::uint64_t); }
    void write(record_writer& out, const std::uint8_t* address) const;
    const std::uint8_t* read(record_reader& in) const;
};

// Values as their 20-byte records.
struct value_codec {
    const string_table& strings;
    const char* story_strings;  // start of the story's string section
    // Bytes of that section: a story string's offset at or beyond it fails
    // when read. All ones: not checked.
    std::uint32_t story_strings_length = ~std::uint32_t{0};

    std::size_t size() const;
    void write(record_writer& out, const value& v) const;
    value read(record_reader& in) const;
};

// Texts that are either run-time strings or story strings (tags, choice
// texts): one byte saying which (1 string-table index, 2 offset in the
// story's string section), then the uint32 index or offset. A text that is
// neither (or null: hosts read these texts unchecked) cannot be saved and
// fails.
struct text_codec {
    const string_table& strings;
    const char* story_strings;
    std::uint32_t story_strings_length;

    std::size_t size() const { return 1 + sizeof(std::uint32_t); }
    void write(record_writer& out, const char* text) const;
    const char* read(record_reader& in) const;
};

// A collection's record (written by its `snap(out, ...)`, which measures
// when `out` is null) put in place at the writer's position.
template <typename Snap>
void put_record(record_writer& out, Snap snap) {
    const std::size_t length = snap(nullptr);
    unsigned char* at = out.claim(length);
    if (at != nullptr) snap(at);
}

// Reads a collection's record (its `snap_load(in, end, ...)` returns the
// bytes it read) at the reader's position and steps past it.
template <typename Load>
void take_record(record_reader& in, Load load) {
    in.take(load(in.position(), in.end()));
}

// Stack positions of a record must describe a stack the collection can walk:
// while saved, the hole lies below the save point and the top is not inside
// it. Fails otherwise.
void check_record_positions(std::uint32_t pos, std::uint32_t saved_pos, std::uint32_t jump_pos);

// Number of slots a stack record holds: the largest position that is set.
std::uint32_t record_slot_count(std::uint32_t pos, std::uint32_t saved_pos, std::uint32_t jump_pos);

}  // namespace ink::runtime::internal
