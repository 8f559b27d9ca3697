#pragma once
// The story runtime's one tagged value.
//
// A value is a 16-byte payload followed by a 32-bit `value_type`. The payload
// is raw bytes: each kind stores its fields from the first byte, in host byte
// order, and every byte a kind does not use is zero. Keeping the payload as
// bytes (rather than a union) makes reading any field of any kind defined, and
// lets two values be compared or snapshotted byte for byte. The bytes are held
// in four 32-bit words and fields are copied in and out with memcpy: the
// compiler keeps such a value in registers and writes it straight into a
// stack slot, where a byte array would be assembled in memory and read back
// whole (a stall on every push of the step loop).
//
// Values never own memory. A `string` points at text that lives either in the
// story's string section (`allocated` false) or in the string table
// (`allocated` true); a `list` holds the id of an instance in the list table.
// Copying a value copies both fields; destroying it frees nothing.
//
// The `value_type` numbers are part of the snapshot format and index the
// operators' promotion table, so they must never be renumbered.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string_view>
#include <type_traits>

#include "runtime/impl/interface_value.h"
#include "runtime/impl/story_format.h"

namespace ink::runtime::internal {

class list_table;
class string_table;

enum class value_type : std::uint32_t {
    none = 0,       // never set; the empty element of value collections
    divert = 1,     // payload: uint32 target offset in the instruction section
    boolean = 2,    // payload: one byte, 0 or 1
    uint32 = 3,     // payload: uint32
    int32 = 4,      // payload: int32
    float32 = 5,    // payload: IEEE 754 single
    list = 6,       // payload: int32 list instance id
    list_flag = 7,  // payload: int16 list index, then int16 position
    string = 8,     // payload: text pointer, then one byte `allocated`
    newline = 9,
    marker = 10,
    value_pointer = 11,  // payload: uint32 name hash, then int32 ci
    glue = 12,
    function_start = 13,
    function_end = 14,
    void_result = 15,
    missing_external = 16,
    tunnel_frame = 17,  // call-stack kinds 17..22: two uint32 words, see frame_words
    function_frame = 18,
    thread_frame = 19,
    thread_start = 20,
    thread_end = 21,
    jump_marker = 22,
};

// Number of kinds; kinds are numbered 0 .. value_type_count - 1.
inline constexpr std::uint32_t value_type_count = 23;

// One flag of one list: the list's index and the flag's 0-based position in
// it. Both halves -1 is the null flag (no flag at all); position -1 with a
// valid list index means "no flag, but belongs to that list".
struct list_flag {
    std::int16_t list_index = -1;
    std::int16_t position = -1;

    // Packed form: list index in the low 16 bits, position in the high 16 bits.
    constexpr std::uint32_t packed() const noexcept {
        return static_cast<std::uint16_t>(list_index) |
               (static_cast<std::uint32_t>(static_cast<std::uint16_t>(position)) << 16);
    }
    static constexpr list_flag from_packed(std::uint32_t word) noexcept {
        return {static_cast<std::int16_t>(word & 0xFFFFu), static_cast<std::int16_t>(word >> 16)};
    }
    constexpr bool is_null() const noexcept { return list_index == -1 && position == -1; }
    friend constexpr bool operator==(list_flag, list_flag) = default;
};

inline constexpr list_flag null_flag{-1, -1};

// Id of a list instance in the list table (a distinct type so that a list
// value cannot be built from an integer by accident).
struct list_id {
    std::int32_t id = -1;
    friend constexpr bool operator==(list_id, list_id) = default;
};

// A divert target: byte offset from the start of the instruction section.
struct divert_target {
    std::uint32_t offset = 0;
};

// A reference to a variable: `ci` 0 names a global, -1 a temporary of the
// calling frame; other values are rejected where the pointer is followed.
struct value_pointer {
    std::uint32_t name = 0;
    std::int32_t ci = 0;
};

// The two words of a call-stack value (kinds 17..22). For frames: return
// offset and evaluation mode (0 or 1); for thread_start: thread id and skip
// count; for thread_end: thread id and 0; for jump_marker: 0 and skip count.
struct frame_words {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
};

// Whose text a string value points at.
enum class string_origin : std::uint8_t {
    story = 0,      // the story file's string section; never freed
    allocated = 1,  // the string table; freed by its collection
};

// Work buffer for `toStr`: numbers are written here, strings are not copied.
using text_buffer = std::array<char, 512>;

// Narrow conversions the operators use once they have fixed an operation's kind.
enum class numeric_target { boolean, int32, uint32, float32 };

class value {
public:
    static constexpr std::size_t payload_size = 16;
    static constexpr std::size_t snap_size = 20;  // bytes of one snapshot record

    constexpr value() noexcept = default;
    // Payload-less kinds (newline, marker, glue, function_start, ...).
    explicit constexpr value(value_type bare) noexcept : _type(bare) {}
    explicit value(bool b) noexcept : _type(value_type::boolean) { set_only_word(first_byte(b)); }
    explicit value(std::uint32_t u) noexcept : _type(value_type::uint32) { set_only_word(u); }
    explicit value(std::int32_t i) noexcept : _type(value_type::int32) {
        set_only_word(std::bit_cast<std::uint32_t>(i));
    }
    explicit value(float f) noexcept : _type(value_type::float32) { set_only_word(std::bit_cast<std::uint32_t>(f)); }
    explicit value(list_id l) noexcept : _type(value_type::list) { store_word(0, l.id); }
    explicit value(list_flag f) noexcept : _type(value_type::list_flag) { store_word(0, f.packed()); }
    explicit value(divert_target d) noexcept : _type(value_type::divert) { store_word(0, d.offset); }
    explicit value(value_pointer p) noexcept : _type(value_type::value_pointer) {
        store_word(0, p.name);
        store_word(4, p.ci);
    }
    value(const char* text, string_origin origin) noexcept : _type(value_type::string) {
        store(0, text);
        _payload[sizeof(const char*) / 4] = first_byte(origin == string_origin::allocated);
    }
    // Call-stack kinds 17..22.
    value(value_type kind, frame_words words) noexcept : _type(kind) {
        store_word(0, words.first);
        store_word(4, words.second);
    }

    constexpr value_type type() const noexcept { return _type; }

    // Typed getters: the payload field of the stated kind, unchecked.
    bool get_bool() const noexcept { return (_payload[0] & first_byte(true)) != 0; }
    std::uint32_t get_uint32() const noexcept { return load_word<std::uint32_t>(0); }
    std::int32_t get_int32() const noexcept { return load_word<std::int32_t>(0); }
    float get_float() const noexcept { return load_word<float>(0); }
    list_id get_list() const noexcept { return {load_word<std::int32_t>(0)}; }
    list_flag get_list_flag() const noexcept { return list_flag::from_packed(load_word<std::uint32_t>(0)); }
    std::uint32_t get_divert() const noexcept { return load_word<std::uint32_t>(0); }
    value_pointer get_value_pointer() const noexcept {
        return {load_word<std::uint32_t>(0), load_word<std::int32_t>(4)};
    }
    const char* get_string() const noexcept { return load<const char*>(0); }
    bool string_allocated() const noexcept { return (_payload[sizeof(const char*) / 4] & first_byte(true)) != 0; }
    frame_words get_frame_words() const noexcept { return {load_word<std::uint32_t>(0), load_word<std::uint32_t>(4)}; }
    // The first 32 bits of the payload whatever the kind (seq, srnd and
    // divert-to-variable read values this way).
    std::uint32_t first_word() const noexcept { return load_word<std::uint32_t>(0); }

    // Truthiness; `lists` is needed only for list and list_flag values.
    bool to_bool(const list_table* lists = nullptr) const;
    // The narrow conversion of an operand; the result has the target's kind.
    value numeric_cast(numeric_target target) const;
    bool cast_bool() const { return numeric_cast(numeric_target::boolean).get_bool(); }
    std::int32_t cast_int32() const { return numeric_cast(numeric_target::int32).get_int32(); }
    std::uint32_t cast_uint32() const { return numeric_cast(numeric_target::uint32).get_uint32(); }
    float cast_float() const { return numeric_cast(numeric_target::float32).get_float(); }

    ink::runtime::interface_value to_interface_value(list_table& lists) const;
    // Overwrites this value with the host's value unless that would change a
    // set value's kind; returns whether it did.
    bool from_interface_value(const ink::runtime::interface_value& host);
    // The value a variable holding *this holds after `replacement` is assigned.
    value redefine(const value& replacement, list_table& lists) const;

    // Text form for the host stream (printable kinds only).
    void print(std::ostream& out, const list_table* lists) const;
    // Text form of a string operand; numbers are written into `buffer`,
    // strings are returned in place.
    std::string_view toStr(text_buffer& buffer) const;

    // Snapshot record: writes snap_size bytes to `out` (or only counts when
    // `out` is null). Strings are written as a string-table index or as an
    // offset from `story_strings`, the start of the story's string section.
    std::size_t snap(unsigned char* out, const string_table& strings, const char* story_strings) const;
    // Reads a record written by snap; returns the bytes read.
    std::size_t snap_load(const unsigned char* in, const string_table& strings, const char* story_strings);

    // Byte-wise identity of kind and payload.
    friend bool operator==(const value& a, const value& b) noexcept {
        return a._type == b._type && a._payload == b._payload;
    }

private:
    void print_list(std::ostream& out, const list_table* lists) const;

    template <typename T>
    void store(std::size_t at, T field) noexcept {
        static_assert(sizeof(T) <= payload_size);
        std::memcpy(reinterpret_cast<std::byte*>(_payload.data()) + at, &field, sizeof(T));
    }
    template <typename T>
    T load(std::size_t at) const noexcept {
        T field;
        std::memcpy(&field, reinterpret_cast<const std::byte*>(_payload.data()) + at, sizeof(T));
        return field;
    }
    // A 32-bit field at byte `at` (a multiple of 4) is one whole word.
    template <typename T>
    void store_word(std::size_t at, T field) noexcept {
        static_assert(sizeof(T) == sizeof(std::uint32_t));
        _payload[at / 4] = std::bit_cast<std::uint32_t>(field);
    }
    template <typename T>
    T load_word(std::size_t at) const noexcept {
        static_assert(sizeof(T) == sizeof(std::uint32_t));
        return std::bit_cast<T>(_payload[at / 4]);
    }
    // The payload `first` followed by zeros, written in one piece. A number is
    // pushed and then soon copied whole (popped, stored in a variable); a copy
    // takes its bytes straight from one earlier store of all 16 bytes, while
    // several smaller stores make it wait until they have reached the cache.
    void set_only_word(std::uint32_t first) noexcept {
#if defined(__GNUC__)
        using words = std::uint32_t __attribute__((vector_size(payload_size)));
        const words whole{first, 0, 0, 0};
        std::memcpy(_payload.data(), &whole, payload_size);
#else
        _payload = {first, 0, 0, 0};
#endif
    }
    // The word whose first byte (in memory) is `b` and whose others are zero.
    static constexpr std::uint32_t first_byte(bool b) noexcept {
        return static_cast<std::uint32_t>(b) << (std::endian::native == std::endian::little ? 0 : 24);
    }

    std::array<std::uint32_t, payload_size / 4> _payload{};  // fields from the first byte, rest zero
    value_type _type = value_type::none;
};

static_assert(std::is_trivially_copyable_v<value>, "collections copy values as plain data");
static_assert(sizeof(value) == value::payload_size + sizeof(value_type), "payload and kind, nothing else");

// One constant of each payload-less kind; the runtime pushes copies of them.
namespace values {
inline constexpr value newline{value_type::newline};
inline constexpr value marker{value_type::marker};
inline constexpr value glue{value_type::glue};
inline constexpr value function_start{value_type::function_start};
inline constexpr value function_end{value_type::function_end};
inline constexpr value void_result{value_type::void_result};
inline constexpr value missing_external{value_type::missing_external};
}  // namespace values

// The float text rule shared by every text form: C's "%#.*g" with 7
// significant digits plus one per integer digit beyond the first, then
// trailing zeros and a bare decimal point removed from the mantissa.
// Writes at most 63 characters and a terminator into `out`; returns the length.
std::size_t float_text(float x, std::array<char, 64>& out);

}  // namespace ink::runtime::internal
