#include "runtime/impl/stream.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "runtime/impl/list_table.h"
#include "runtime/impl/string_table.h"
#include "runtime/impl/text_tidy.h"

namespace ink::runtime::internal {

namespace {

// The append rules know only space, tab and line feed as white space.
bool is_blank_string(const value& v) {
    return is_blank_text(v.get_string());
}

// What counts as content past the save point: a string with more than
// spaces and tabs, a printed value, a newline or a function's void result.
bool is_printable(const value& v) {
    switch (v.type()) {
        case value_type::string:
            return has_content_text(v.get_string());
        case value_type::boolean:
        case value_type::uint32:
        case value_type::int32:
        case value_type::float32:
        case value_type::list:
        case value_type::list_flag:
        case value_type::newline:
        case value_type::void_result:
            return true;
        default:
            return false;
    }
}

template <typename Number>
void append_number(std::string& out, Number n) {
    // An int32 needs at most 11 characters, as in -2147483648, and a uint32 at most 10, so the
    // conversion cannot run out of room and its error code is not looked at.
    std::array<char, 16> digits;
    auto result = std::to_chars(digits.data(), digits.data() + digits.size(), n);
    out.append(digits.data(), result.ptr);
}

void append_list_text(std::string& out, const value& v, const list_table* lists) {
    if (lists == nullptr) throw std::runtime_error("to stringify lists, we need a list_table");
    if (v.type() == value_type::list) {
        lists->print(out, v.get_list());
    } else if (const char* name = lists->flag_name(v.get_list_flag())) {
        out += name;
    }
}

// Text form of a number, boolean or list as the stream prints it.
void append_value_text(std::string& out, const value& v, const list_table* lists) {
    switch (v.type()) {
        case value_type::boolean:
            out += v.get_bool() ? "true" : "false";
            break;
        case value_type::uint32:
            append_number(out, v.get_uint32());
            break;
        case value_type::int32:
            append_number(out, v.get_int32());
            break;
        case value_type::float32: {
            std::array<char, 64> text;
            out.append(text.data(), float_text(v.get_float(), text));
            break;
        }
        default:
            append_list_text(out, v, lists);
            break;
    }
}

}  // namespace

void basic_stream::initialize(value* storage, std::uint32_t capacity) {
    if (_data != nullptr)
        throw std::runtime_error("Try to double initialize a basic_stream.To extend the size use overflow()");
    _data = storage;
    _capacity = capacity;
    _notes.assign(capacity, walk_notes{});
}

bool basic_stream::overflow(value*& /*storage*/, std::uint32_t& /*capacity*/) {
    return false;
}

// ---- appending ----

void basic_stream::append(const value& v) {
    if (v.type() == value_type::newline && drops_newline()) return;
    if (_size >= _capacity) {
        if (!overflow(_data, _capacity)) throw std::runtime_error("Stack overflow!");
        _notes.resize(_capacity, walk_notes{});
    }
    _data[_size++] = v;
    note_stored(_size - 1);
    if (v.type() == value_type::glue || v.type() == value_type::function_end) glue_backwards();
}

void basic_stream::note_stored(std::uint32_t position) {
    if (past_save(position) && is_printable(_data[position])) ++_printable_past_save;
    _notes[position] = notes_at(position);
}

// Both walks step over function boundaries and blank strings. The newline
// rule's walk ends in a drop at glue, a newline or the start, and with the
// newline kept at anything else (an erased value included). The clean-up
// also passes erased values; read from its start, a run it passes is some
// function ends whose starts lie before it, then some starts whose ends have
// not come yet: a start adds to the latter, an end closes one of them or
// adds to the former.
basic_stream::walk_notes basic_stream::notes_at(std::uint32_t position) const {
    walk_notes notes;
    const value& v = _data[position];
    switch (v.type()) {
        case value_type::glue:
        case value_type::newline:
            notes.newline_drops = true;
            return notes;
        case value_type::none:
            break;
        case value_type::function_start:
        case value_type::function_end:
        case value_type::string:
            if (v.type() == value_type::string && !is_blank_string(v)) return notes;
            notes.newline_drops = position == 0 || _notes[position - 1].newline_drops;
            break;
        default:
            return notes;
    }
    notes.run_start = position;
    if (position > 0 && _notes[position - 1].run_start != npos) {
        const walk_notes& below = _notes[position - 1];
        notes.run_start = below.run_start;
        notes.open_starts = below.open_starts;
        notes.open_ends = below.open_ends;
    }
    if (v.type() == value_type::function_start) {
        ++notes.open_starts;
    } else if (v.type() == value_type::function_end) {
        if (notes.open_starts > 0)
            --notes.open_starts;
        else
            ++notes.open_ends;
    }
    return notes;
}

// A newline is dropped at the start of the output and when the line it would
// end is already ended or glued: look back past blank strings and function
// boundaries for content. The walk's conclusion is kept per value.
bool basic_stream::drops_newline() const {
    if (_size == 0) return true;
    if (_size == 1) return false;
    value_type last = _data[_size - 1].type();
    if (last == value_type::newline || last == value_type::function_start) return true;
    return _notes[_size - 1].newline_drops;
}

// After glue or a function's end: the line breaks before it go, across
// nested function calls, so the text that follows continues the line. White
// space stays where it is: a space printed before glue is part of the line.
// The walk ends at content, at a function start of its own nesting level,
// or at the first value.
void basic_stream::glue_backwards() {
    std::uint32_t nesting = 0;
    std::uint32_t changed_from = _size;
    for (std::uint32_t i = _size - 1; i-- > 0;) {
        if (_data[i].type() == value_type::newline) {
            if (past_save(i)) --_printable_past_save;
            _data[i] = value{};
            changed_from = i;
            continue;
        }
        // Nothing below an erased value has changed yet, so its notes hold.
        const walk_notes& run = _notes[i];
        if (run.run_start == npos) break;
        // Walking back, the run's unmatched starts come first; at nesting 0
        // a start ends the walk.
        if (nesting < run.open_starts) break;
        nesting = nesting - run.open_starts + run.open_ends;
        i = run.run_start;
    }
    // The notes change from the first erased value up.
    for (std::uint32_t i = changed_from; i < _size; ++i) _notes[i] = notes_at(i);
}

void basic_stream::cut_to(std::uint32_t size) {
    // Only the count needs work here: an answer depends on nothing above its own position, so
    // those that remain stay right, and those above are rewritten when a value is next stored
    // there.
    for (std::uint32_t i = size; i < _size; ++i)
        if (past_save(i) && is_printable(_data[i])) --_printable_past_save;
    _size = size;
}

// ---- taking text ----

std::uint32_t basic_stream::text_start() const {
    std::uint32_t start = 0;
    for (std::uint32_t i = _size; i-- > 0;) {
        if (_data[i].type() == value_type::marker) {
            start = i;
            break;
        }
    }
    // Taking text cuts the stream back to start, which below the save point would leave _save
    // larger than _size. With a save at 3 and no marker, start is 0 and this throws; a save at 0
    // passes.
    if (_save != npos && start < _save) throw std::runtime_error("Trying to access output stream prior to save point!");
    return start;
}

void basic_stream::build_text(std::string& out, std::uint32_t start, const list_table* lists) const {
    bool newline_written = false;
    bool glue_seen = false;
    for (std::uint32_t i = start; i < _size; ++i) {
        const value& v = _data[i];
        switch (v.type()) {
            case value_type::newline:
                // A run of newlines writes one line feed, and none while glue is pending: "a",
                // glue, newline, "b" gives "ab". The flag below is set even when nothing is
                // written.
                if (!newline_written && !glue_seen) out += '\n';
                newline_written = true;
                break;
            case value_type::string:
                if (v.get_string() != nullptr) out += v.get_string();
                newline_written = false;
                if (has_visible_text(v.get_string())) glue_seen = false;
                break;
            case value_type::boolean:
            case value_type::uint32:
            case value_type::int32:
            case value_type::float32:
            case value_type::list:
            case value_type::list_flag:
                append_value_text(out, v, lists);
                newline_written = glue_seen = false;
                break;
            case value_type::glue:
                glue_seen = true;
                break;
            default:
                break;
        }
    }
}

// Builds the text in the reused scratch buffer, tidies it and takes its
// values away; every way of getting text starts here.
std::string_view basic_stream::take_text(const list_table* lists) {
    std::uint32_t start = text_start();
    _scratch.clear();
    build_text(_scratch, start, lists);
    std::uint32_t length = tidy_text(_scratch.data(), static_cast<std::uint32_t>(_scratch.size()), space_at_end::keep);
    // start is the marker's own position, so the marker goes with its text. The values can go now
    // because their text has been copied to the buffer.
    cut_to(start);
    return {_scratch.data(), length};
}

std::string_view basic_stream::get_view() {
    std::string_view text = take_text(_lists);
    // Set before the final space goes: "a " is returned as "a" with a space as last character.
    // Empty text leaves the earlier character in place.
    if (!text.empty()) _last_char = text.back();
    if (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

std::string basic_stream::get() {
    return std::string(get_view());
}

const char* basic_stream::get_alloc(string_table& strings, const list_table* lists, final_space space) {
    std::string_view built = take_text(lists);
    _last_char = built.empty() ? 'e' : built.back();
    if (space == final_space::drop && !built.empty() && built.back() == ' ') built.remove_suffix(1);
    char* text = strings.create(built.size() + 1);
    std::memcpy(text, built.data(), built.size());
    text[built.size()] = '\0';
    return text;
}

// ---- queries ----

bool basic_stream::ends_with(value_type kind, std::uint32_t position) const {
    if (position == npos) position = _size;
    if (position == 0 || position > _size) return false;
    return _data[position - 1].type() == kind;
}

std::uint32_t basic_stream::find_first(value_type kind, std::uint32_t from) const {
    for (std::uint32_t i = from; i < _size; ++i)
        if (_data[i].type() == kind) return i;
    return npos;
}

std::uint32_t basic_stream::queued() const {
    return _size - text_start();
}

const value& basic_stream::peek() const {
    if (_size == 0) throw std::runtime_error("Attempting to peek empty stream!");
    return _data[_size - 1];
}

void basic_stream::truncate(std::uint32_t n) {
    cut_to(n < _size ? _size - n : 0);
}

void basic_stream::clear() {
    _size = 0;
    _save = npos;
    _printable_past_save = 0;
}

// ---- save point ----

void basic_stream::save() {
    if (_save != npos) throw std::runtime_error("Can not save over existing save point!");
    _save = _size;
    _printable_past_save = 0;
}

void basic_stream::restore() {
    if (_save == npos) throw std::runtime_error("No save point to restore!");
    // Everything past the save point goes, so the count is simply reset to 0 below, without the
    // walk that cut_to makes.
    _size = _save;
    _save = npos;
    _printable_past_save = 0;
}

void basic_stream::forget() {
    _save = npos;
    _printable_past_save = 0;
}

bool basic_stream::text_past_save() const {
    return _save != npos && _printable_past_save != 0;
}

void basic_stream::mark(string_table& strings, list_table& lists) const {
    for (std::uint32_t i = 0; i < _size; ++i) {
        const value& v = _data[i];
        if (v.type() == value_type::string && v.string_allocated())
            strings.mark(v.get_string());
        else if (v.type() == value_type::list)
            lists.mark_used(v.get_list());
    }
}

// ---- snapshot record ----

std::size_t basic_stream::snap(unsigned char* out, const value_codec& values) const {
    record_writer record(out);
    record.put(_last_char);
    record.put(_size);
    record.put(_save);
    for (std::uint32_t i = 0; i < _size; ++i) values.write(record, _data[i]);
    return record.written();
}

std::size_t basic_stream::snap_load(const unsigned char* in, const unsigned char* end, const value_codec& values) {
    record_reader record(in, end);
    char last_char = record.get<char>();
    std::uint32_t size = record.get<std::uint32_t>();
    std::uint32_t save = record.get<std::uint32_t>();
    if (save != npos && save > size) throw std::runtime_error("Snapshot record holds a save point beyond the output");
    record.require(static_cast<std::size_t>(size) * values.size());
    while (_capacity < size && overflow(_data, _capacity)) {}
    if (_capacity < size) throw std::runtime_error("output is to small to hold stored data");
    for (std::uint32_t i = 0; i < size; ++i) _data[i] = values.read(record);
    _last_char = last_char;
    _save = save;
    _printable_past_save = 0;
    _notes.resize(_capacity, walk_notes{});
    for (_size = 0; _size < size; ++_size) note_stored(_size);
    return static_cast<std::size_t>(record.position() - in);
}

}  // namespace ink::runtime::internal
