#pragma once
// The runner's output stream: what the story prints, kept as values.
//
// Values [0, size) are in use in a contiguous storage of `capacity` values.
// Appending applies ink's line rules as values arrive: a newline is never
// repeated and never starts the output, and glue or the end of a function
// turns the newlines and white-space strings just before it into `none`, so
// that the next text runs on in the same line. A `none` left that way stays
// in the stream and prints nothing.
//
// Text is taken from the last `marker` on (a string or tag being evaluated),
// or from the start when there is none, and those values are removed. The
// built text's white space is tidied by the rules of text_tidy.h.
//
// The stream has one save point (a remembered size) for the runner's
// look-ahead past a line end: restoring cuts the stream back to it. Values
// before the save point are only changed by glue and function ends, after
// which the runner forgets the save rather than restoring it.
//
// The runner asks at every step of its look-ahead whether printable content
// has arrived past the save point, and every newline asks whether it would
// be dropped. While a story prints only white space those questions would
// look at ever more values, so both answers are kept up to date as values
// come and go: a count of the printable values past the save point, and for
// every position what the newline rule's backward walk would conclude from
// there.
//
// The clean-up after glue and function ends walks back too, over blank
// strings, erased values and function boundaries, which deep recursion
// piles up by the million. Such a run holds nothing left to clean, and the
// walk only needs to know whether it gets through the run, which depends on
// the run's unmatched function starts and ends; each value notes those for
// the run that ends at it, so the walk crosses a whole run in one step.
//
// `stream` owns growing storage; a plain `basic_stream` is given its
// storage once and fails when full.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/impl/array.h"
#include "runtime/impl/snapshot_record.h"
#include "runtime/impl/value.h"

namespace ink::runtime::internal {

class list_table;
class string_table;

// Whether taking text drops one final space character.
enum class final_space {
    keep,
    drop,
};

class basic_stream {
public:
    static constexpr std::uint32_t npos = ~std::uint32_t{0};

    basic_stream() = default;
    basic_stream(value* storage, std::uint32_t capacity) { initialize(storage, capacity); }
    basic_stream(const basic_stream&) = delete;
    basic_stream& operator=(const basic_stream&) = delete;
    virtual ~basic_stream() = default;

    // Gives the stream its storage; only once.
    void initialize(value* storage, std::uint32_t capacity);
    // The list table through which `get` prints list values (none: lists fail).
    void set_list_table(const list_table* lists) { _lists = lists; }

    void append(const value& v);

    // The text from the last marker on, removing those values; a final space
    // is dropped, a final line feed kept.
    std::string get();
    // The same text without a string of its own: it lies in the stream's
    // buffer and holds until text is next taken.
    std::string_view get_view();
    // The same text as a new string of `strings`.
    const char* get_alloc(string_table& strings, const list_table* lists, final_space space);

    // Whether the value just before `position` (npos: the last value) has that kind.
    bool ends_with(value_type kind, std::uint32_t position = npos) const;
    // First position at or after `from` holding a value of that kind, or npos.
    std::uint32_t find_first(value_type kind, std::uint32_t from = 0) const;
    // Number of values from the last marker (or the start) to the end.
    std::uint32_t queued() const;
    const value& peek() const;
    // Removes the last n values (all if fewer).
    void truncate(std::uint32_t n);
    void clear();

    void save();
    void restore();
    void forget();
    // Whether printable content has arrived after the save point.
    bool text_past_save() const;

    void mark(string_table& strings, list_table& lists) const;

    // Record: last character, size, save point, then the values in use.
    std::size_t snap(unsigned char* out, const value_codec& values) const;
    // Reads a record from [in, end), growing the storage as needed; returns its length.
    std::size_t snap_load(const unsigned char* in, const unsigned char* end, const value_codec& values);

    std::uint32_t size() const { return _size; }
    std::uint32_t capacity() const { return _capacity; }
    bool empty() const { return _size == 0; }
    const value& operator[](std::uint32_t position) const { return _data[position]; }
    std::uint32_t save_point() const { return _save; }
    bool is_saved() const { return _save != npos; }
    // Last character of the text most recently taken.
    char last_char() const { return _last_char; }

protected:
    // Gives more room and answers true, or answers false when it cannot (the
    // plain stream cannot).
    virtual bool overflow(value*& storage, std::uint32_t& capacity);

private:
    // What the backward walks conclude at one value.
    struct walk_notes {
        // First value of the run of values that the clean-up walk passes
        // over (none, blank strings, function starts and ends) ending here,
        // npos when this value is not one.
        std::uint32_t run_start = npos;
        std::uint32_t open_starts = 0;  // function starts in the run whose end does not follow in it
        std::uint32_t open_ends = 0;    // function ends in the run whose start does not precede it in it
        // Whether the newline rule's walk, started here, ends in a drop (it
        // reaches glue, a newline or the start).
        bool newline_drops = false;
    };

    bool drops_newline() const;
    void glue_backwards();
    // Keeps the kept answers right for a value stored at `position`.
    void note_stored(std::uint32_t position);
    // The walks' notes at `position`, from the notes below it.
    walk_notes notes_at(std::uint32_t position) const;
    // Shortens the stream to `size` values.
    void cut_to(std::uint32_t size);
    bool past_save(std::uint32_t position) const { return _save != npos && position >= _save; }
    std::uint32_t text_start() const;
    void build_text(std::string& out, std::uint32_t start, const list_table* lists) const;
    std::string_view take_text(const list_table* lists);

    char _last_char = '\0';  // kept for snapshots
    value* _data = nullptr;
    std::uint32_t _capacity = 0;
    std::uint32_t _size = 0;             // values in use
    std::uint32_t _save = npos;          // size at the save point
    const list_table* _lists = nullptr;  // for printing lists in `get`
    std::string _scratch;                // reused text buffer of every get
    // Printable values at or after the save point (0 without one).
    std::uint32_t _printable_past_save = 0;
    // Per value in use, what the backward walks conclude there. As long as
    // the storage; it grows with it.
    std::vector<walk_notes> _notes;
};

// The runner's stream: room for `initial_capacity` values, growing by half again.
template <std::uint32_t initial_capacity>
class stream : public basic_stream {
public:
    stream() { initialize(_storage.data(), _storage.capacity()); }

protected:
    bool overflow(value*& storage, std::uint32_t& capacity) override {
        _storage.extend();
        storage = _storage.data();
        capacity = _storage.capacity();
        return true;
    }

private:
    managed_array<value, initial_capacity> _storage;
};

}  // namespace ink::runtime::internal
