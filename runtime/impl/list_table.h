#pragma once
// The list table: the story's list definitions and every list instance made
// while it runs.
//
// Definitions are read once from the story file and never change. Lists are
// numbered 0 .. L-1 in file order and flags 0 .. F-1 across all lists in the
// same order (the flag's global index), list after list: list l owns the
// global indices [list_start(l), _list_end[l]). A flag's `position` is its
// global index minus its list's start. Each flag has a name (pointing into the
// story's list metadata section) and a stored value; inside one list the
// stored values rise with the position, and the searches by value rely on it.
//
// An instance is a bitset of `_entry_words` 32-bit words, kept one after the
// other in `_data`; its id (`list_id`) is its index there. Bit b is bit
// 31 - b % 32 of word b / 32 (most significant bit first). Bits 0 .. L-1 are
// the list bits (the instance belongs to list l); bit L + g is the flag with
// global index g. A flag bit counts only while its list's bit is set, so an
// empty list can still know which lists it belongs to.
//
// Instances are immutable once built: every operation that yields a list
// builds a new instance, so values share instances freely. Unused instances
// are reclaimed by a collection in three steps that the globals drive:
// clear_usage(), mark_used(id) for every list still held, collect(). An
// emptied instance has all words zero and is reused by the next create().
//
// Every id and flag that reaches the table is checked before it is used to
// index anything: story files and the host are outside input.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/impl/array.h"
#include "runtime/impl/list_impl.h"
#include "runtime/impl/story_format.h"
#include "runtime/impl/value.h"
#include "story_format/list_metadata.h"

namespace ink::runtime::internal {

// Capacities and sizes of the table's arrays, for diagnostics.
struct list_table_statistics {
    struct usage {
        std::uint32_t capacity = 0;
        std::uint32_t size = 0;
    };
    usage handles;     // list handles given to the host since the last collection
    usage list_ends;   // one per list
    usage flag_names;  // one per flag
    usage instances;   // one state per instance
};

class list_table {
public:
    // Life state of one instance.
    enum class state : std::uint8_t {
        unmarked = 0,   // not found referenced by the last marking; freed by collect()
        used = 1,       // live
        permanent = 2,  // never collected (the story's initial lists)
        empty = 3,      // free, all words zero, reused by the next create()
    };

    // A table without definitions (a story without lists): no list operation
    // can succeed on it.
    list_table() = default;
    // Reads the list metadata section that starts at `metadata` and must end
    // (terminator included) before `end`, in the byte order `endian_mark`
    // says (story_format/file_layout.h); a malformed section throws.
    list_table(const unsigned char* metadata, const unsigned char* end, std::uint16_t endian_mark);
    // The definitions a story file decoded; null is a story without lists.
    explicit list_table(const decoded_lists* metadata);

    list_table(const list_table&) = delete;
    list_table& operator=(const list_table&) = delete;

    // Whether the story defines any list.
    bool valid() const { return _valid; }
    int list_count() const { return static_cast<int>(_list_end.size()); }
    int flag_count() const { return static_cast<int>(_flag_names.size()); }
    // Number of flags of list `list` (0 for a list that does not exist).
    int flags_in_list(int list) const;
    const char* list_name(int list) const;
    // The name of a valid flag; null for any other.
    const char* flag_name(list_flag flag) const;

    // ---- Instance management ----
    list_id create();
    list_id create_permanent();
    // The flag an initial-list word of the story file denotes (low half: list
    // index i, high half: stored value v). i >= 0: the flag of list i with value
    // v, or (i, -1) when none has it; i < -1: (-i-2, -1); i = -1: the null flag.
    list_flag from_instance_word(std::uint32_t word) const;
    // Builds one permanent instance per list of the story's initial list
    // section [section, end) (runs of flag words, each ended by FF FF FF FF, the
    // section by one more), in file order, so their ids are 0, 1, 2, ...
    void load_initial_lists(const unsigned char* section, const unsigned char* end);
    void clear_usage();
    void mark_used(list_id list);
    void collect();
    bool is_instance(list_id list) const;
    // Whether the instance belongs to list `index` (its list bit is set).
    bool belongs_to(list_id list, int index) const;
    // The next list above `index` that the instance belongs to, or -1.
    int next_list_of(list_id list, int index) const;
    state instance_state(list_id list) const;
    std::uint32_t instance_count() const { return _entry_state.size(); }

    // ---- Queries (no new instance) ----
    int count(list_id list) const;
    bool flag_valid(list_flag flag) const;
    bool has_flag(list_id list, list_flag flag) const;
    bool contains_all(list_id a, list_id b) const;
    bool equal(list_id a, list_id b) const;
    bool equal_flag(list_id list, list_flag flag) const;
    // The winner's list index and its stored value (not its position), packed
    // like a flag; (-1, -1) for a list without flags.
    list_flag min(list_id list) const;
    list_flag max(list_id list) const;
    // The same winners as flags (list index and position): the items
    // themselves; the null flag for a list without flags.
    list_flag min_item(list_id list) const;
    list_flag max_item(list_id list) const;
    // The stored value of a valid flag; -1 for any other flag.
    int flag_value(list_flag flag) const;
    int global_index(list_flag flag) const;
    // The list named by the text before the first '.' (or the whole text), as
    // the flag (list, -1). Throws "No list with name found!".
    list_flag find_list(std::string_view name) const;
    // "list.flag" or a bare flag name (the first in global order).
    std::optional<list_flag> find_flag(std::string_view name) const;

    // ---- Builders: each returns a new instance (or a flag); operands stay ----
    list_id list_union(list_id a, list_id b);  // `union` is a keyword
    list_id add_flag(list_id list, list_flag flag);
    list_id add_flags(list_flag a, list_flag b);
    list_id add_int(list_id list, std::int32_t n);
    list_id subtract_int(list_id list, std::int32_t n);
    list_id difference(list_id a, list_id b);
    list_id remove_flag(list_id list, list_flag flag);
    list_id intersection(list_id a, list_id b);
    list_flag intersect_flag(list_id list, list_flag flag) const;
    list_flag flag_minus_list(list_flag flag, list_id list) const;
    list_id all(list_id list);
    list_id all_of_flag(list_flag flag);
    list_id invert(list_id list);
    list_id invert_flag(list_flag flag);
    list_id range(list_id list, std::int32_t lowest, std::int32_t highest);
    // Advances the runner's random state `rng` by one step (always) and picks
    // one of the list's flags with it; the null flag for an empty list.
    list_flag random(list_id list, std::uint32_t& rng) const;
    list_flag flag_add_int(list_flag flag, std::int32_t n) const;
    list_flag flag_subtract_int(list_flag flag, std::int32_t n) const;
    list_flag flag_from_value(int list, std::int32_t n) const;
    list_id to_list(list_flag flag);
    // A copy of `replacement` that keeps the list membership of `old` when
    // `replacement` belongs to no list (assigning () keeps a variable's type).
    list_id redefine_list(list_id old, list_id replacement);

    // ---- Text ----
    // Flag names in printing order (ascending stored value, ties in list
    // order) joined by ", ".
    std::string to_string(list_id list) const;
    void print(std::string& out, list_id list) const;
    // Bytes of the text, without terminator.
    std::size_t text_length(list_id list) const;
    // Writes exactly text_length(list) bytes (no terminator) and returns the
    // byte after the last one written.
    char* write_text(char* out, list_id list) const;
    // Calls visit(name) for each set flag in printing order.
    template <typename Visit>
    void for_each_printed(list_id list, Visit&& visit) const;

    // Calls visit(flag, name) for every named flag, lists ascending and
    // positions ascending.
    template <typename Visit>
    void for_each_named_flag(Visit&& visit) const;

    // ---- Host handles ----
    // A handle for `list`, owned by the table and valid until the next collection.
    list_impl& handle(list_id list);

    // ---- Snapshot ----
    // Writes the record into `out` (or only measures it when `out` is null);
    // returns its length in bytes.
    std::size_t snap(unsigned char* out) const;
    // Reads a record from [in, end); returns the bytes read. A record that does
    // not fit this story's definitions throws.
    std::size_t snap_load(const unsigned char* in, const unsigned char* end);

    list_table_statistics statistics() const;

private:
    enum class search_direction { ascending, descending };

    list_flag extreme_item(list_id list, search_direction direction) const;

    // One list's offer while printing: the position and value of its next flag.
    struct printing_cursor {
        int position;  // -1 before the first search
        int value;
        bool offered;  // false once the list has nothing more to print
    };
    // Moves `cursor` to the list's next set, named flag after its position
    // whose value is above `last_value` (any value when nothing was printed).
    void advance_printing_cursor(list_id list, int index, printing_cursor& cursor, bool printed_any,
                                 int last_value) const;

    void define(const std::vector<list_definition>& definitions);
    int list_start(int list) const { return list == 0 ? 0 : _list_end[list - 1]; }
    int list_bit(int list) const { return list; }
    int flag_bit(int list, int position) const { return list_count() + list_start(list) + position; }
    std::uint32_t word_index(list_id list, int bit) const;
    bool bit(list_id list, int bit) const;
    void set_bit(list_id list, int bit);
    void clear_bit(list_id list, int bit);
    bool has_list(list_id list, int index) const { return bit(list, list_bit(index)); }
    bool has_position(list_id list, int index, int position) const { return bit(list, flag_bit(index, position)); }
    bool holds_any_flag_of(list_id list, int index) const;
    bool belongs_to_any_list(list_id list) const;
    void copy_list_bits(list_id from, list_id to);
    void copy_words(list_id from, list_id to);
    void set_flag(list_id list, list_flag flag);
    list_id checked(list_id list) const;
    list_flag checked_flag(list_flag flag) const;
    bool is_list(int index) const { return index >= 0 && index < list_count(); }
    list_id shift(list_id list, std::int64_t delta, search_direction direction);
    int find_value(int list, std::int64_t value, int from, search_direction direction) const;
    list_flag flag_shift(list_flag flag, std::int64_t delta) const;
    int find_list_index(std::string_view name) const;

    int _entry_words = 0;                         // words per instance: ceil((F + L) / 32)
    managed_array<std::uint32_t, 350> _data;      // the instances' words, instance after instance
    managed_array<state, 50> _entry_state;        // one per instance
    managed_array<int, 20> _list_end;             // per list: one past its last global flag index
    managed_array<const char*, 200> _flag_names;  // per flag, by global index
    managed_array<int, 200> _flag_values;         // per flag: its stored value
    managed_array<const char*, 20> _list_names;   // per list
    // Handles given to the host. A deque keeps each handle where it is while
    // more are added, so a handle stays usable until the next collection.
    std::deque<list_impl> _handles;
    bool _valid = false;            // the story defines lists
    std::uint32_t _first_free = 0;  // every instance below this one is in use
};

template <typename Visit>
void list_table::for_each_printed(list_id list, Visit&& visit) const {
    checked(list);
    // Each list offers its first set flag that comes after the last printed
    // (value, list) pair; the smallest value wins, ties to the earlier list.
    // The printed pairs rise strictly, so an offer that loses stays valid for
    // the next round and only the winning list has to look further.
    constexpr int few_lists = 16;
    const int lists = list_count();
    printing_cursor few[few_lists];
    std::unique_ptr<printing_cursor[]> many;
    printing_cursor* cursor = few;
    if (lists > few_lists) {
        many = std::make_unique<printing_cursor[]>(static_cast<std::size_t>(lists));
        cursor = many.get();
    }
    for (int l = 0; l < lists; ++l) {
        cursor[l] = {-1, 0, false};
        if (has_list(list, l)) advance_printing_cursor(list, l, cursor[l], false, 0);
    }
    for (;;) {
        int chosen = -1;
        for (int l = 0; l < lists; ++l)
            if (cursor[l].offered && (chosen < 0 || cursor[l].value < cursor[chosen].value)) chosen = l;
        if (chosen < 0) return;
        visit(static_cast<const char*>(_flag_names[list_start(chosen) + cursor[chosen].position]));
        advance_printing_cursor(list, chosen, cursor[chosen], true, cursor[chosen].value);
    }
}

template <typename Visit>
void list_table::for_each_named_flag(Visit&& visit) const {
    for (int l = 0; l < list_count(); ++l) {
        for (int position = 0; position < flags_in_list(l); ++position) {
            const char* name = _flag_names[list_start(l) + position];
            if (name != nullptr)
                visit(list_flag{static_cast<std::int16_t>(l), static_cast<std::int16_t>(position)}, name);
        }
    }
}

}  // namespace ink::runtime::internal
