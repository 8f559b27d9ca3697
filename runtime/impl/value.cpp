/*
 * Converts a tagged value, a kind plus raw payload bytes, to and from the forms used around it:
 * other numeric kinds, truth, host values, text and snapshot bytes. Each conversion switches on
 * the kind and fails or reports false where it has no rule. List kinds carry too little to be
 * converted alone, so those paths ask a list table passed in by the caller. Both text routes share
 * float_text, which keeps printed and buffered floats identical, and snap and snap_load must agree
 * on one byte layout.
 */
#include "runtime/impl/value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "runtime/impl/failure.h"
#include "runtime/impl/list_impl.h"
#include "runtime/impl/list_table.h"
#include "runtime/impl/string_table.h"

namespace ink::runtime::internal {

namespace {

// Significant digits for a float's text: 7, plus one per integer digit
// beyond the first. The division is done in float, as the rule demands.
int float_precision(float x) {
    // The loop runs while the value is above 1, so 1.0 gives 7, 10.0 gives 8 and 12.5 gives 9 by
    // way of 1.25 and 0.125. Negative numbers and NaN never enter it and keep 7.
    int digits = 7;
    float f = x;
    // An infinity would never drop below 1; it keeps the base precision.
    while (f > 1.0f && std::isfinite(f)) {
        f = f / 10.0f;
        ++digits;
    }
    return digits;
}

// Removes trailing zeros and then a bare point from the mantissa. In the
// exponential form the exponent is kept as it is (its zeros are digits).
std::size_t trim_mantissa(char* text, std::size_t length) {
    // For example, "2.500000" becomes "2.5", "3.000000" becomes "3" and "1.500000e+10" becomes
    // "1.5e+10". The search for the exponent keeps its zeros out of the trimming.
    std::size_t mantissa_end = length;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == 'e' || text[i] == 'E') {
            mantissa_end = i;
            break;
        }
    }
    // Without a point, trailing zeros would be part of the number's size; "inf" and "nan" also
    // leave here unchanged.
    if (std::string_view(text, mantissa_end).find('.') == std::string_view::npos) return length;
    std::size_t end = mantissa_end;
    while (end > 0 && text[end - 1] == '0') --end;
    if (end > 0 && text[end - 1] == '.') --end;
    std::size_t exponent_length = length - mantissa_end;
    // Source and target may overlap, which memmove allows. Without an exponent it moves nothing,
    // and the next line just ends the text earlier.
    std::memmove(text + end, text + mantissa_end, exponent_length);
    text[end + exponent_length] = '\0';
    return end + exponent_length;
}

}  // namespace

// The general form decides between fixed and exponential notation and gives
// whole numbers, infinities and exponents their text. A fraction in fixed
// notation then gets the fewest decimals that read back as the same float:
// 1.2 / 0.5 prints 2.4, not the 2.4000001 that a fixed number of digits
// shows, and no digit a reader needs is cut off.
std::size_t float_text(float x, std::array<char, 64>& out) {
    // The # flag makes finite numbers keep their point and trailing zeros, so trim_mantissa can
    // tell fraction zeros from the zeros of a whole number such as 100.
    int written = std::snprintf(out.data(), out.size(), "%#.*g", float_precision(x), static_cast<double>(x));
    // snprintf returns a negative number on failure and the untruncated length on overflow; both
    // are brought into the range 0 to 63.
    auto length = std::min(static_cast<std::size_t>(written < 0 ? 0 : written), out.size() - 1);
    length = trim_mantissa(out.data(), length);
    if (!std::isfinite(x) || x == std::trunc(x) ||
        std::string_view(out.data(), length).find('e') != std::string_view::npos)
        return length;
    // Fixed notation goes down to 1e-4 and a float needs at most 9 significant
    // digits, so 13 decimals always read back.
    std::array<char, 64> fewer;
    // Tries short forms first. The float nearest to one third fails to read back from 0.3, 0.33
    // and so on, until 0.33333334 with 8 decimals gives the same float.
    for (int decimals = 1; decimals <= 13; ++decimals) {
        const int n = std::snprintf(fewer.data(), fewer.size(), "%.*f", decimals, static_cast<double>(x));
        // On a failed or oversized conversion the loop ends and the general form already in out is
        // the result.
        if (n <= 0 || static_cast<std::size_t>(n) >= fewer.size()) break;
        if (std::strtof(fewer.data(), nullptr) == x) {
            // The extra character is the terminator, so out stays a C string as well as a counted
            // one.
            std::copy(fewer.data(), fewer.data() + n + 1, out.data());
            return static_cast<std::size_t>(n);
        }
    }
    return length;
}

// Conversions that could lose a fraction or a sign are refused: a float goes to neither integer
// kind, and an int32 does not go to uint32. A refused cast throws or fails instead of returning a
// substitute.
value value::numeric_cast(numeric_target target) const {
    switch (target) {
        case numeric_target::boolean:
            switch (_type) {
                case value_type::boolean:
                    return *this;
                case value_type::uint32:
                case value_type::int32:
                    // One unsigned read serves both integer kinds, since being zero does not
                    // depend on the sign.
                    return value{get_uint32() != 0};
                case value_type::float32:
                    return value{get_float() != 0.0f};
                default: {
                    std::string message =
                        "invalid numeric_cast to boolean from: " + std::to_string(static_cast<std::uint32_t>(_type));
                    throw std::runtime_error(message);
                }
            }
        case numeric_target::int32:
            switch (_type) {
                case value_type::boolean:
                    return value{static_cast<std::int32_t>(get_bool())};
                case value_type::uint32:
                case value_type::int32:
                    return value{get_int32()};
                default:
                    fail("invalid cast to int!");
            }
        case numeric_target::uint32:
            switch (_type) {
                case value_type::boolean:
                    return value{static_cast<std::uint32_t>(get_bool())};
                case value_type::uint32:
                    return *this;
                default:
                    fail("invalid cast to uint!");
            }
        case numeric_target::float32:
            switch (_type) {
                case value_type::boolean:
                    return value{get_bool() ? 1.0f : 0.0f};
                case value_type::uint32:
                    // A float has 24 significant bits, so large integers are rounded: 16777217
                    // becomes 16777216.
                    return value{static_cast<float>(get_uint32())};
                case value_type::int32:
                    return value{static_cast<float>(get_int32())};
                case value_type::float32:
                    return *this;
                default:
                    fail("invalid numeric_cast!");
            }
    }
    fail("invalid numeric_cast!");
}

// Without a list table, lists and flags are false rather than an error. A divert is refused by a
// case of its own to get a more telling message.
bool value::to_bool(const list_table* lists) const {
    switch (_type) {
        case value_type::divert:
            fail("Divert can not be evaluated to boolean");
        case value_type::boolean:
            return get_bool();
        case value_type::uint32:
        case value_type::int32:
            return get_uint32() != 0;
        case value_type::float32:
            return get_float() != 0.0f;  // NaN compares unequal: true
        case value_type::list:
            return lists != nullptr && lists->count(get_list()) > 0;
        case value_type::list_flag: {
            list_flag flag = get_list_flag();
            // Both halves of the flag must be set before the table is asked, and the null test has
            // to precede the call through the pointer.
            return flag.list_index != -1 && flag.position != -1 && lists != nullptr && lists->flag_valid(flag);
        }
        case value_type::string:
            // Any text with at least one character is true, even "0" or "false". The first byte is
            // read directly, so the text must not be null.
            return get_string()[0] != '\0';
        default:
            fail("Type was not found in operational types or it has no conversion to boolean");
    }
}

ink::runtime::interface_value value::to_interface_value(list_table& lists) const {
    switch (_type) {
        case value_type::boolean:
            return get_bool();
        case value_type::uint32:
            return get_uint32();
        case value_type::int32:
            return get_int32();
        case value_type::float32:
            return get_float();
        case value_type::string:
            return get_string();
        case value_type::list:
            // The host receives the interface base pointer; from_interface_value casts the same
            // kind of pointer back down to list_impl.
            return static_cast<ink::runtime::list_interface*>(&lists.handle(get_list()));
        case value_type::list_flag: {
            // The host side gets no separate flag kind, so a flag is first turned into a list by
            // the table. This is one reason the table is not const here.
            list_id single = lists.to_list(get_list_flag());
            return static_cast<ink::runtime::list_interface*>(&lists.handle(single));
        }
        default:
            fail("No valid type to convert to interface value!");
    }
}

// The host's value is built in a separate candidate, so that a refused assignment leaves this
// value as it was.
bool value::from_interface_value(const ink::runtime::interface_value& host) {
    value candidate;
    switch (host.type()) {
        case interface_type::boolean:
            candidate = value{host.get_bool()};
            break;
        case interface_type::uint32:
            candidate = value{host.get_uint32()};
            break;
        case interface_type::int32:
            candidate = value{host.get_int32()};
            break;
        case interface_type::float32:
            candidate = value{host.get_float()};
            break;
        case interface_type::string:
            // Tagged as allocated, which makes snap look the address up in the string table
            // instead of computing an offset into the story's strings.
            candidate = value{host.get_string(), string_origin::allocated};
            break;
        case interface_type::list:
            // Every handle the host holds was made by a list table as a list_impl.
            candidate = value{static_cast<const list_impl*>(host.get_list())->id()};
            break;
    }
    // A value of kind none takes on whatever kind arrives. Otherwise the kinds must match exactly:
    // an int32 refuses a float, and also a uint32, without conversion.
    if (_type != value_type::none && _type != candidate._type) return false;
    *this = candidate;
    return true;
}

value value::redefine(const value& replacement, list_table& lists) const {
    // A variable may change its kind, as the story language lets it: a number
    // may become a text or a list, a list a flag and back. Only a slot that
    // holds no variable's value at all cannot be redefined.
    auto is_variable_kind = [](value_type t) {
        switch (t) {
            case value_type::divert:
            case value_type::boolean:
            case value_type::uint32:
            case value_type::int32:
            case value_type::float32:
            case value_type::list:
            case value_type::list_flag:
            case value_type::string:
                return true;
            default:
                return false;
        }
    };
    if (_type != replacement._type) {
        // With differing kinds the replacement is returned untouched, so a list that takes the
        // place of a number does not pass through redefine_list.
        if (is_variable_kind(_type) && is_variable_kind(replacement._type)) return replacement;
        fail("try to redefine value of other type");
    }
    switch (_type) {
        case value_type::divert:
        case value_type::boolean:
        case value_type::uint32:
        case value_type::int32:
        case value_type::float32:
        case value_type::list_flag:
        case value_type::string:
            return replacement;
        case value_type::list:
            // Here the old value matters as well: the table receives both lists and its answer
            // becomes the new value, while the kinds above simply take the replacement.
            return value{lists.redefine_list(get_list(), replacement.get_list())};
        default:
            fail("Can't redefine value with this type! (It is not an variable type!)");
    }
}

void value::print(std::ostream& out, const list_table* lists) const {
    switch (_type) {
        case value_type::boolean:
            out << (get_bool() ? "true" : "false");
            return;
        case value_type::uint32:
            out << get_uint32();
            return;
        case value_type::int32:
            out << get_int32();
            return;
        case value_type::float32: {
            std::array<char, 64> text;
            // Arguments are evaluated before the call, so float_text has filled the buffer by the
            // time write reads it.
            out.write(text.data(), static_cast<std::streamsize>(float_text(get_float(), text)));
            return;
        }
        case value_type::list:
        case value_type::list_flag:
            print_list(out, lists);
            return;
        case value_type::string:
            out << get_string();
            return;
        case value_type::newline:
            out << '\n';
            return;
        default:
            fail("printing this type is not supported");
    }
}

void value::print_list(std::ostream& out, const list_table* lists) const {
    // Checked here rather than in print, because the other kinds print without a table and may be
    // given null.
    if (lists == nullptr) fail("to stringify lists, we need a list_table");
    if (_type == value_type::list) {
        out << lists->to_string(get_list());
        return;
    }
    const char* name = lists->flag_name(get_list_flag());  // null for the null flag
    if (name != nullptr) out << name;
}

// Writes the kind as four bytes followed by the payload. A null out writes nothing and returns the
// size needed, so a caller can measure first and write in a second pass.
std::size_t value::snap(unsigned char* out, const string_table& strings, const char* story_strings) const {
    if (out == nullptr) return snap_size;
    std::array<std::byte, payload_size> payload;
    // The payload is copied so that the string case can replace the address without touching the
    // value itself.
    std::memcpy(payload.data(), _payload.data(), payload_size);
    if (_type == value_type::string) {
        // Addresses do not survive into another process: strings are written as
        // a table index or an offset into the story's string section.
        const char* text = get_string();
        // The index is a slot number, which collect can change by moving the last slot into a
        // hole, so it holds for the table as it stands at this call. A story string 40 bytes into
        // the section is written as 40.
        std::uint64_t place =
            string_allocated() ? strings.index_of(text) : static_cast<std::uint64_t>(text - story_strings);
        // Clearing first keeps leftover bytes of the address out of the snapshot. Bytes 0 to 7
        // then hold the place and byte 8 tells which of the two meanings it has.
        payload.fill(std::byte{0});
        std::memcpy(payload.data(), &place, sizeof place);
        payload[8] = std::byte{string_allocated()};
    }
    auto kind = static_cast<std::uint32_t>(_type);
    std::memcpy(out, &kind, sizeof kind);
    std::memcpy(out + sizeof kind, payload.data(), payload_size);
    return snap_size;
}

// Reads what snap wrote and replaces this value. Strings are resolved at once, so the string table
// must already hold its strings in the slots they had when the snapshot was taken.
std::size_t value::snap_load(const unsigned char* in, const string_table& strings, const char* story_strings) {
    std::uint32_t kind;
    std::memcpy(&kind, in, sizeof kind);
    // Tested before the number is cast to a kind and before any member changes, so a refused
    // snapshot leaves the value intact.
    if (kind >= value_type_count) fail("Snapshot holds a value of unknown type");
    std::array<std::byte, payload_size> payload;
    std::memcpy(payload.data(), in + sizeof kind, payload_size);
    if (static_cast<value_type>(kind) == value_type::string) {
        std::uint64_t place;
        std::memcpy(&place, payload.data(), sizeof place);
        bool allocated = payload[8] != std::byte{0};
        // For an allocated string, at_index throws when the table has no such slot, again before
        // this value is assigned.
        const char* text = allocated ? strings.at_index(static_cast<std::uint32_t>(place)) : story_strings + place;
        *this = value{text, allocated ? string_origin::allocated : string_origin::story};
        return snap_size;
    }
    _type = static_cast<value_type>(kind);
    // Payloads other than strings come back as the raw bytes snap copied, so they carry the byte
    // order of the machine that wrote them.
    std::memcpy(_payload.data(), payload.data(), payload_size);
    return snap_size;
}

// For numbers the view points into the caller's buffer and lasts until that buffer is reused or
// destroyed. For a string it points at the string itself, and the buffer stays untouched.
// Booleans, lists and flags are refused, although print accepts them.
std::string_view value::toStr(text_buffer& buffer) const {
    switch (_type) {
        case value_type::uint32: {
            int n = std::snprintf(buffer.data(), buffer.size(), "%u", static_cast<unsigned>(get_uint32()));
            return {buffer.data(), static_cast<std::size_t>(n)};
        }
        case value_type::int32: {
            int n = std::snprintf(buffer.data(), buffer.size(), "%d", static_cast<int>(get_int32()));
            return {buffer.data(), static_cast<std::size_t>(n)};
        }
        case value_type::float32: {
            std::array<char, 64> text;
            std::size_t n = float_text(get_float(), text);
            // The terminator is copied too but not counted in the view, so the buffer needs room
            // for n + 1 characters.
            std::memcpy(buffer.data(), text.data(), n + 1);
            return {buffer.data(), n};
        }
        case value_type::string:
            return get_string();
        case value_type::newline:
            return "\n";
        default:
            fail("only support toStr for numeric types");
    }
}

}  // namespace ink::runtime::internal
