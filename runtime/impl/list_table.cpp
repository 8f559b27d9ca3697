/*
 * Holds a story's list definitions and the bitset instances made from them at run time. define()
 * fills the per-flag and per-list arrays once and fixes the width of an instance; from then on,
 * instances are addressed by id through the bit helpers. A builder checks its operands, takes a
 * zeroed instance from create() and writes only into that one. Reclaiming needs clear_usage(),
 * mark_used() for each live list and collect(), in that order, with no id used afterwards that was
 * left unmarked. Printing, measuring and writing text share one traversal, so their results agree.
 */
#include "runtime/impl/list_table.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "runtime/impl/operation_random.h"
#include "runtime/impl/story_format.h"
#include "story_format/list_metadata.h"

namespace ink::runtime::internal {

namespace {

constexpr int bits_per_word = 32;
// Positions are 16-bit signed numbers, so no list can have more flags.
constexpr int most_flags_per_list = 32767;

// Bit 0 is the top bit of its word: bit 0 gives 0x80000000, and bit 33 gives 33 % 32 = 1, so
// 0x40000000. The word itself is chosen by word_index(), which has to split the bit number by the
// same word size.
constexpr std::uint32_t mask_of(int bit) {
    return 0x80000000u >> (bit % bits_per_word);
}

list_flag make_flag(int list, int position) {
    return {static_cast<std::int16_t>(list), static_cast<std::int16_t>(position)};
}

}  // namespace

// ---- Definitions ----

list_table::list_table(const unsigned char* metadata, const unsigned char* end, std::uint16_t endian_mark) {
    // Without metadata the table keeps zero lists and zero words per instance, and valid() stays
    // false.
    if (metadata == nullptr) return;
    // The decoded definitions are a temporary, but the names stored from them are plain pointers
    // into the section, so the section's bytes must outlive the table.
    const decoded_lists decoded = decode_list_metadata(metadata, end, endian_mark != native_endian_mark);
    define(decoded.definitions);
}

list_table::list_table(const decoded_lists* metadata) {
    if (metadata == nullptr) return;
    define(metadata->definitions);
}

// Takes one definition per flag, in file order. A definition whose list number equals the current
// list count opens a new list; otherwise the flag is appended to the newest list. For list numbers
// 0, 0, 1 the list ends grow to 1, 2 and then 3, so `_list_end` is [2, 3] and list 1 owns global
// index 2.
void list_table::define(const std::vector<list_definition>& definitions) {
    for (const list_definition& definition : definitions) {
        const int list = definition.list;
        if (list == list_count()) {
            // A new list starts out empty, with its end equal to the end of the list before it.
            // The increment below then counts each of its flags.
            _list_end.push_back(list == 0 ? 0 : _list_end[list - 1]);
            _list_names.push_back(definition.list_name);
        } else if (list_count() == 0) {
            throw std::runtime_error("List metadata section starts with a flag of no list");
        }
        // Checked before the flag is added, so the highest position is 32766 and still fits the
        // 16-bit position of a list_flag.
        if (flags_in_list(list_count() - 1) == most_flags_per_list)
            throw std::runtime_error("List metadata section has a list with too many flags");
        _flag_names.push_back(definition.flag_name);
        _flag_values.push_back(definition.value);
        ++_list_end[_list_end.size() - 1];
    }
    // Rounds up to whole words: 3 lists and 40 flags need (43 + 31) / 32 = 2 words. Instance
    // offsets in `_data` are multiples of this number, so it must not change once an instance
    // exists.
    _entry_words = (flag_count() + list_count() + bits_per_word - 1) / bits_per_word;
    _valid = true;
}

int list_table::flags_in_list(int list) const {
    return is_list(list) ? _list_end[list] - list_start(list) : 0;
}

const char* list_table::list_name(int list) const {
    return is_list(list) ? _list_names[list] : nullptr;
}

const char* list_table::flag_name(list_flag flag) const {
    return flag_valid(flag) ? _flag_names[global_index(flag)] : nullptr;
}

// ---- Bits ----

std::uint32_t list_table::word_index(list_id list, int bit) const {
    // With 2 words per instance, bit 40 of instance 3 lies in word 3 * 2 + 40 / 32 = 7. Nothing is
    // range-checked here; callers pass ids and flags that were checked before.
    return static_cast<std::uint32_t>(list.id) * static_cast<std::uint32_t>(_entry_words) +
           static_cast<std::uint32_t>(bit / bits_per_word);
}

bool list_table::bit(list_id list, int bit) const {
    return (_data[word_index(list, bit)] & mask_of(bit)) != 0;
}

void list_table::set_bit(list_id list, int bit) {
    _data[word_index(list, bit)] |= mask_of(bit);
}

void list_table::clear_bit(list_id list, int bit) {
    _data[word_index(list, bit)] &= ~mask_of(bit);
}

// Looks at flag bits alone and ignores the list bit. difference() and remove_flag() depend on
// this, because they call it to decide whether the list bit should be there.
bool list_table::holds_any_flag_of(list_id list, int index) const {
    for (int position = 0; position < flags_in_list(index); ++position)
        if (has_position(list, index, position)) return true;
    return false;
}

bool list_table::belongs_to_any_list(list_id list) const {
    for (int l = 0; l < list_count(); ++l)
        if (has_list(list, l)) return true;
    return false;
}

// Only adds bits. The builders use it when a result has come out without flags, so that the empty
// result still knows which lists its operand belonged to.
void list_table::copy_list_bits(list_id from, list_id to) {
    for (int l = 0; l < list_count(); ++l)
        if (has_list(from, l)) set_bit(to, list_bit(l));
}

// word_index() takes a bit number, so each word is addressed through its first bit: word 1 through
// bit 32.
void list_table::copy_words(list_id from, list_id to) {
    for (int w = 0; w < _entry_words; ++w)
        _data[word_index(to, w * bits_per_word)] = _data[word_index(from, w * bits_per_word)];
}

// Adds the list bit of a flag with a list, and its flag bit when it has a position.
void list_table::set_flag(list_id list, list_flag flag) {
    if (flag.list_index < 0) return;
    set_bit(list, list_bit(flag.list_index));
    if (flag.position >= 0) set_bit(list, flag_bit(flag.list_index, flag.position));
}

// Returns its argument so that a check can stand inside an expression. The builders check their
// operands before create(), so a bad id throws without leaving a new instance behind.
list_id list_table::checked(list_id list) const {
    if (!is_instance(list)) throw std::runtime_error("List id out of range!");
    return list;
}

// A flag that a builder may write into an instance: the null flag, a flag of
// no list, (list, -1) or a flag the list has.
list_flag list_table::checked_flag(list_flag flag) const {
    // With list index -1 the position is not looked at. Such a flag sets no bit in set_flag(), so
    // it cannot index outside the instance.
    if (flag.list_index == -1) return flag;
    if (!is_list(flag.list_index) || flag.position < -1 || flag.position >= flags_in_list(flag.list_index))
        throw std::runtime_error("List flag out of range!");
    return flag;
}

// ---- Instance management ----

list_id list_table::create() {
    for (std::uint32_t i = _first_free; i < _entry_state.size(); ++i) {
        if (_entry_state[i] != state::empty) continue;
        _entry_state[i] = state::used;
        // Everything up to i is now known to be in use, so the next search can start after it.
        // collect() lowers the mark again when it frees an instance further down.
        _first_free = i + 1;
        return {static_cast<std::int32_t>(i)};
    }
    const list_id list{static_cast<std::int32_t>(_entry_state.size())};
    const std::uint32_t first_word = _data.size();
    _data.resize(first_word + static_cast<std::uint32_t>(_entry_words));
    std::fill(_data.data() + first_word, _data.data() + _data.size(), 0u);
    _entry_state.push_back(state::used);
    _first_free = _entry_state.size();
    return list;
}

list_id list_table::create_permanent() {
    const list_id list = create();
    _entry_state[static_cast<std::uint32_t>(list.id)] = state::permanent;
    return list;
}

// The position field of the raw word carries a stored value, not a position, and is translated by
// find_value(). If no flag has that value, the search returns -1, and the result is plain
// membership of the list.
list_flag list_table::from_instance_word(std::uint32_t word) const {
    const list_flag raw = list_flag::from_packed(word);
    const int list = raw.list_index;
    if (list == -1) return null_flag;
    // Negative numbers from -2 down name a list without a flag: -2 is list 0 and -3 is list 1. The
    // number -1 is taken by the null flag and has been handled above.
    const int index = list >= 0 ? list : -list - 2;
    if (!is_list(index)) throw std::runtime_error("Initial list refers to a list the story does not define");
    if (list < 0) return make_flag(index, -1);
    return make_flag(index, find_value(index, raw.position, 0, search_direction::ascending));
}

void list_table::load_initial_lists(const unsigned char* section, const unsigned char* end) {
    const auto next_word = [&] {
        if (end - section < 4) throw std::runtime_error("List instance section is truncated");
        const std::uint32_t word = load_word(section);
        section += 4;
        return word;
    };
    // The outer loop has already read the first word of a run when the inner loop starts. A
    // terminator read there ends the section, so a run needs at least one word; an empty list is
    // written as a word that carries only membership.
    for (std::uint32_t word = next_word(); word != 0xFFFFFFFFu; word = next_word()) {
        const list_id list = create_permanent();
        for (; word != 0xFFFFFFFFu; word = next_word()) set_flag(list, from_instance_word(word));
    }
}

// Permanent and empty instances keep their state. An instance made after this call starts as used,
// so it survives the next collect() without being marked.
void list_table::clear_usage() {
    for (auto& entry : _entry_state)
        if (entry == state::used) entry = state::unmarked;
}

// Only an unmarked instance changes. A permanent one must not be lowered to used, since the next
// clear_usage() would then expose it to collection, and an empty one stays free.
void list_table::mark_used(list_id list) {
    if (!is_instance(list)) return;
    auto& entry = _entry_state[static_cast<std::uint32_t>(list.id)];
    if (entry == state::unmarked) entry = state::used;
}

void list_table::collect() {
    for (std::uint32_t i = 0; i < _entry_state.size(); ++i) {
        if (_entry_state[i] != state::unmarked) continue;
        _entry_state[i] = state::empty;
        const std::uint32_t first = i * static_cast<std::uint32_t>(_entry_words);
        // create() hands out a reused instance without clearing it, so the words must be zeroed
        // here, or the old flags would show up in the next list.
        std::fill(_data.data() + first, _data.data() + first + _entry_words, 0u);
        _first_free = std::min(_first_free, i);
    }
    // Handles refer to instances by id, and a freed id may soon stand for another list. All
    // handles go, including those of instances that survived.
    _handles.clear();
}

bool list_table::is_instance(list_id list) const {
    // Only tests the range. An id whose instance is empty also passes, so this does not tell
    // whether the list is still live.
    return list.id >= 0 && static_cast<std::uint32_t>(list.id) < _entry_state.size();
}

list_table::state list_table::instance_state(list_id list) const {
    return _entry_state[static_cast<std::uint32_t>(checked(list).id)];
}

bool list_table::belongs_to(list_id list, int index) const {
    return is_list(index) && has_list(checked(list), index);
}

int list_table::next_list_of(list_id list, int index) const {
    checked(list);
    // Starting with -1 yields the first list, and passing each result back in walks through all of
    // them in ascending order. The lower bound of 0 keeps an index below -1 from reaching a
    // negative bit.
    for (int l = std::max(index + 1, 0); l < list_count(); ++l)
        if (has_list(list, l)) return l;
    return -1;
}

// ---- Queries ----

int list_table::count(list_id list) const {
    checked(list);
    int flags = 0;
    for (int l = 0; l < list_count(); ++l) {
        if (!has_list(list, l)) continue;
        // Flags without a name are left out. random() applies the same filter, and the two must
        // stay in step, because it uses this count to choose how many flags to skip.
        for (int position = 0; position < flags_in_list(l); ++position)
            if (has_position(list, l, position) && _flag_names[list_start(l) + position] != nullptr) ++flags;
    }
    return flags;
}

bool list_table::flag_valid(list_flag flag) const {
    // global_index() throws for a list that does not exist, so the range tests have to come first
    // for this to answer false instead.
    return is_list(flag.list_index) && flag.position >= 0 && flag.position < flags_in_list(flag.list_index) &&
           _flag_names[global_index(flag)] != nullptr;
}

bool list_table::has_flag(list_id list, list_flag flag) const {
    checked(list);
    if (!is_list(flag.list_index) || flag.position < 0 || flag.position >= flags_in_list(flag.list_index)) return false;
    return has_list(list, flag.list_index) && has_position(list, flag.list_index, flag.position);
}

bool list_table::contains_all(list_id a, list_id b) const {
    checked(a);
    checked(b);
    for (int l = 0; l < list_count(); ++l) {
        if (!has_list(b, l)) continue;
        // Membership counts as well as flags: if `b` is an empty list of type l, `a` must still
        // belong to l. A `b` that belongs to no list is contained in every instance.
        if (!has_list(a, l)) return false;
        for (int position = 0; position < flags_in_list(l); ++position)
            if (has_position(b, l, position) && !has_position(a, l, position)) return false;
    }
    return true;
}

bool list_table::equal(list_id a, list_id b) const {
    checked(a);
    checked(b);
    for (int l = 0; l < list_count(); ++l) {
        if (has_list(a, l) != has_list(b, l)) return false;
        // Flag bits of a list that neither side belongs to carry no meaning, so they are skipped;
        // comparing whole words would let them decide.
        if (!has_list(a, l)) continue;
        for (int position = 0; position < flags_in_list(l); ++position)
            if (has_position(a, l, position) != has_position(b, l, position)) return false;
    }
    return true;
}

// Equal means the instance belongs to exactly the flag's list and holds exactly that flag. With
// (l, -1) no position matches, so it asks for an empty list of type l; the null flag asks for an
// instance of no list.
bool list_table::equal_flag(list_id list, list_flag flag) const {
    checked(list);
    for (int l = 0; l < list_count(); ++l) {
        if (has_list(list, l) != (l == flag.list_index)) return false;
        if (l != flag.list_index) continue;
        for (int position = 0; position < flags_in_list(l); ++position)
            if (has_position(list, l, position) != (position == flag.position)) return false;
    }
    return true;
}

// The second half of the result is a stored value. Handing it to flag_name() or flag_value() would
// read that value as a position; use min_item() where a real flag is needed.
list_flag list_table::min(list_id list) const {
    const list_flag item = min_item(list);
    return make_flag(item.list_index, item.list_index < 0 ? -1 : flag_value(item));
}

list_flag list_table::max(list_id list) const {
    const list_flag item = max_item(list);
    return make_flag(item.list_index, item.list_index < 0 ? -1 : flag_value(item));
}

list_flag list_table::min_item(list_id list) const {
    return extreme_item(list, search_direction::ascending);
}

list_flag list_table::max_item(list_id list) const {
    return extreme_item(list, search_direction::descending);
}

// Items lie in their list in order of value, so the first item that is set,
// searching in `direction`, is each list's candidate; between lists the
// lower (ascending) or higher (descending) value wins, on a tie the earlier
// list.
list_flag list_table::extreme_item(list_id list, search_direction direction) const {
    checked(list);
    const bool highest = direction == search_direction::descending;
    int winner = -1;
    int winner_position = -1;
    int winner_value = 0;
    for (int l = 0; l < list_count(); ++l) {
        if (!has_list(list, l)) continue;
        const int count = flags_in_list(l);
        for (int step = 0; step < count; ++step) {
            // Descending runs from the last position to the first: with 5 flags, steps 0 to 4
            // visit positions 4, 3, 2, 1, 0.
            const int position = highest ? count - 1 - step : step;
            if (!has_position(list, l, position)) continue;
            const int value = _flag_values[list_start(l) + position];
            // The comparison is strict, so a later list with an equal value does not replace the
            // winner. When no flag is set the winner stays -1, and the null flag is returned.
            if (winner < 0 || (highest ? value > winner_value : value < winner_value)) {
                winner = l;
                winner_value = value;
                winner_position = position;
            }
            break;
        }
    }
    return make_flag(winner, winner_position);
}

// A flag that names no flag of the table (a minimum's packed value, say) has
// no stored value; -1 stands for it as it does for the minimum of nothing.
int list_table::flag_value(list_flag flag) const {
    if (!is_list(flag.list_index) || flag.position < 0 || flag.position >= flags_in_list(flag.list_index)) return -1;
    return _flag_values[global_index(flag)];
}

int list_table::global_index(list_flag flag) const {
    // Only the list is checked. A position of -1 or one past the end would give an index belonging
    // to another list or to none, so callers test the position themselves.
    if (!is_list(flag.list_index)) throw std::runtime_error("List flag out of range!");
    return list_start(flag.list_index) + flag.position;
}

int list_table::find_list_index(std::string_view name) const {
    // Without a dot find() returns npos, and substr() then yields the whole name.
    const std::string_view list_part = name.substr(0, name.find('.'));
    for (int l = 0; l < list_count(); ++l)
        if (list_part == _list_names[l]) return l;
    throw std::runtime_error("No list with name found!");
}

list_flag list_table::find_list(std::string_view name) const {
    return make_flag(find_list_index(name), -1);
}

std::optional<list_flag> list_table::find_flag(std::string_view name) const {
    const auto dot = name.find('.');
    if (dot != std::string_view::npos) {
        // An unknown list name throws here, while a known list without such a flag gives nullopt.
        // The split is at the first dot, so any further dots belong to the flag name.
        const int l = find_list_index(name);
        const std::string_view flag_part = name.substr(dot + 1);
        for (int position = 0; position < flags_in_list(l); ++position) {
            const char* flag = _flag_names[list_start(l) + position];
            if (flag != nullptr && flag_part == flag) return make_flag(l, position);
        }
        return std::nullopt;
    }
    for (int l = 0; l < list_count(); ++l) {
        for (int position = 0; position < flags_in_list(l); ++position) {
            const char* flag = _flag_names[list_start(l) + position];
            if (flag != nullptr && name == flag) return make_flag(l, position);
        }
    }
    return std::nullopt;
}

// The first position of `list`, from `from` on in `direction`, whose stored
// value is `value`; -1 when none is.
int list_table::find_value(int list, std::int64_t value, int from, search_direction direction) const {
    const int step = direction == search_direction::ascending ? 1 : -1;
    // The bounds are tested before the first read, so a start just outside the list, such as -1 or
    // the flag count, finds nothing. shift() relies on this for the first and last flags.
    for (int position = from; position >= 0 && position < flags_in_list(list); position += step)
        if (_flag_values[list_start(list) + position] == value) return position;
    return -1;
}

// ---- Builders ----

list_id list_table::list_union(list_id a, list_id b) {
    checked(a);
    checked(b);
    const list_id result = create();
    for (int w = 0; w < _entry_words; ++w) {
        const int at = w * bits_per_word;
        // List bits and flag bits are merged alike, so the result belongs to every list that
        // either operand belongs to, even one without flags.
        _data[word_index(result, at)] = _data[word_index(a, at)] | _data[word_index(b, at)];
    }
    return result;
}

list_id list_table::add_flag(list_id list, list_flag flag) {
    checked(list);
    checked_flag(flag);
    const list_id result = create();
    // The copy comes after create(), and words are looked up by index on each access, so it does
    // not matter whether the storage has moved.
    copy_words(list, result);
    set_flag(result, flag);
    return result;
}

list_id list_table::add_flags(list_flag a, list_flag b) {
    checked_flag(a);
    checked_flag(b);
    const list_id result = create();
    set_flag(result, a);
    set_flag(result, b);
    return result;
}

list_id list_table::add_int(list_id list, std::int32_t n) {
    if (n < 0) return shift(list, n, search_direction::descending);
    return shift(list, n, search_direction::ascending);
}

list_id list_table::subtract_int(list_id list, std::int32_t n) {
    // Widened before negating, because the lowest 32-bit number has no positive counterpart in 32
    // bits.
    const std::int64_t delta = -static_cast<std::int64_t>(n);
    if (n < 0) return shift(list, delta, search_direction::ascending);
    return shift(list, delta, search_direction::descending);
}

// Moves every flag by `delta` in stored value, looking for the target among
// the flags after it (ascending) or before it (descending) in its own list.
list_id list_table::shift(list_id list, std::int64_t delta, search_direction direction) {
    // With stored values 1, 2, 5 and the flag of value 2 set, a delta of 3 finds value 5 at
    // position 2, and a delta of -1 finds value 1 at position 0. A delta of 1 finds no flag of
    // value 3, so the flag is dropped.
    checked(list);
    const list_id result = create();
    const int step = direction == search_direction::ascending ? 1 : -1;
    bool got_any = false;
    for (int l = 0; l < list_count(); ++l) {
        if (!has_list(list, l)) continue;
        for (int position = 0; position < flags_in_list(l); ++position) {
            if (!has_position(list, l, position)) continue;
            // The sum is formed in 64 bits, so a large delta cannot overflow; it simply matches no
            // stored value.
            const std::int64_t target = std::int64_t{_flag_values[list_start(l) + position]} + delta;
            const int found = find_value(l, target, position + step, direction);
            if (found < 0) continue;
            set_flag(result, make_flag(l, found));
            got_any = true;
        }
    }
    // Membership is kept only if every flag was dropped. Once some flag has moved, the result
    // belongs just to the lists in which a target was found.
    if (!got_any) copy_list_bits(list, result);
    return result;
}

list_id list_table::difference(list_id a, list_id b) {
    checked(a);
    checked(b);
    const list_id result = create();
    for (int w = 0; w < _entry_words; ++w) {
        const int at = w * bits_per_word;
        // This also clears the list bit of every list both operands belong to. For a = {x, y} and
        // b = {x} in one list, y's flag bit is left without its list bit, and the loop below sets
        // that bit again.
        _data[word_index(result, at)] = _data[word_index(a, at)] & ~_data[word_index(b, at)];
    }
    // Lists of `a` that `b` does not belong to kept their bit in the word step, so only shared
    // lists need this, and only if a flag of theirs is left.
    for (int l = 0; l < list_count(); ++l)
        if (has_list(a, l) && has_list(b, l) && holds_any_flag_of(result, l)) set_bit(result, list_bit(l));
    if (!belongs_to_any_list(result)) copy_list_bits(a, result);
    return result;
}

list_id list_table::remove_flag(list_id list, list_flag flag) {
    checked(list);
    checked_flag(flag);
    const list_id result = create();
    copy_words(list, result);
    if (flag.list_index < 0) return result;
    if (flag.position >= 0) clear_bit(result, flag_bit(flag.list_index, flag.position));
    // Taking the last flag of a list also ends membership of that list, as long as another list
    // remains; otherwise the next line restores the operand's lists.
    if (!holds_any_flag_of(result, flag.list_index)) clear_bit(result, list_bit(flag.list_index));
    if (!belongs_to_any_list(result)) copy_list_bits(list, result);
    return result;
}

list_id list_table::intersection(list_id a, list_id b) {
    checked(a);
    checked(b);
    const list_id result = create();
    for (int w = 0; w < _entry_words; ++w) {
        const int at = w * bits_per_word;
        // A list both operands belong to stays in the result even if they share no flag of it,
        // which gives an empty list that still has its type.
        _data[word_index(result, at)] = _data[word_index(a, at)] & _data[word_index(b, at)];
    }
    return result;
}

list_flag list_table::intersect_flag(list_id list, list_flag flag) const {
    return has_flag(list, flag) ? flag : null_flag;
}

list_flag list_table::flag_minus_list(list_flag flag, list_id list) const {
    // A held flag is replaced by an empty list of the same type instead of the null flag, so the
    // list it came from is not lost.
    return has_flag(list, flag) ? make_flag(flag.list_index, -1) : flag;
}

list_id list_table::all(list_id list) {
    checked(list);
    const list_id result = create();
    for (int l = 0; l < list_count(); ++l) {
        if (!has_list(list, l)) continue;
        set_bit(result, list_bit(l));
        for (int position = 0; position < flags_in_list(l); ++position) set_bit(result, flag_bit(l, position));
    }
    return result;
}

list_id list_table::all_of_flag(list_flag flag) {
    checked_flag(flag);
    const list_id result = create();
    if (flag.list_index < 0) return result;
    set_bit(result, list_bit(flag.list_index));
    for (int position = 0; position < flags_in_list(flag.list_index); ++position)
        set_bit(result, flag_bit(flag.list_index, position));
    return result;
}

list_id list_table::invert(list_id list) {
    checked(list);
    const list_id result = create();
    for (int l = 0; l < list_count(); ++l) {
        if (!has_list(list, l)) continue;
        // Membership comes only with a flag that gets set, so a list whose flags are all set in
        // the operand adds nothing to the result, not even its list bit.
        for (int position = 0; position < flags_in_list(l); ++position)
            if (!has_position(list, l, position)) set_flag(result, make_flag(l, position));
    }
    return result;
}

list_id list_table::invert_flag(list_flag flag) {
    checked_flag(flag);
    const list_id result = create();
    if (flag.list_index < 0) return result;
    for (int position = 0; position < flags_in_list(flag.list_index); ++position)
        if (position != flag.position) set_flag(result, make_flag(flag.list_index, position));
    return result;
}

list_id list_table::range(list_id list, std::int32_t lowest, std::int32_t highest) {
    checked(list);
    const list_id result = create();
    bool got_any = false;
    for (int l = 0; l < list_count(); ++l) {
        if (!has_list(list, l)) continue;
        for (int position = 0; position < flags_in_list(l); ++position) {
            const int value = _flag_values[list_start(l) + position];
            if (value < lowest) continue;
            // Stored values rise with the position, so no later flag of this list can be in range.
            // The value tests come before the bit test so that the loop can stop at an unset flag
            // too.
            if (value > highest) break;
            if (!has_position(list, l, position)) continue;
            set_flag(result, make_flag(l, position));
            got_any = true;
        }
    }
    if (!got_any) copy_list_bits(list, result);
    return result;
}

list_flag list_table::random(list_id list, std::uint32_t& rng) const {
    const auto flags = static_cast<std::uint64_t>(count(list));
    const std::uint64_t drawn = advance_random_state(rng);
    // Scales the draw to an index among the flags: with 4 flags and a draw of 2^30 it is 4 * 2^30
    // / 2^31 = 2, the third flag. A draw below 2^31 keeps the index below the flag count. The
    // product needs 64 bits.
    std::uint64_t wanted = (flags * drawn) >> 31;
    for (int l = 0; l < list_count(); ++l) {
        if (!has_list(list, l)) continue;
        for (int position = 0; position < flags_in_list(l); ++position) {
            if (!has_position(list, l, position) || _flag_names[list_start(l) + position] == nullptr) continue;
            if (wanted == 0) return make_flag(l, position);
            --wanted;
        }
    }
    return null_flag;
}

list_flag list_table::flag_add_int(list_flag flag, std::int32_t n) const {
    return flag_shift(flag, n);
}

list_flag list_table::flag_subtract_int(list_flag flag, std::int32_t n) const {
    return flag_shift(flag, -static_cast<std::int64_t>(n));
}

list_flag list_table::flag_shift(list_flag flag, std::int64_t delta) const {
    // The null flag and a flag without a position have no stored value to move, so they come back
    // unchanged.
    if (flag.list_index == -1 || flag.position == -1) return flag;
    checked_flag(flag);
    const std::int64_t target = std::int64_t{_flag_values[global_index(flag)]} + delta;
    // Searches the whole list from position 0, since a single flag may move either way. If no flag
    // has the target value the result is (list, -1), so the list is kept.
    return make_flag(flag.list_index, find_value(flag.list_index, target, 0, search_direction::ascending));
}

list_flag list_table::flag_from_value(int list, std::int32_t n) const {
    if (!is_list(list)) throw std::runtime_error("No list with name found!");
    // Only the low 16 bits of `n` take part in the search: 65537 looks for the value 1.
    const auto value = static_cast<std::int16_t>(n);
    return make_flag(list, find_value(list, value, 0, search_direction::ascending));
}

list_id list_table::to_list(list_flag flag) {
    checked_flag(flag);
    const list_id result = create();
    set_flag(result, flag);
    return result;
}

list_id list_table::redefine_list(list_id old, list_id replacement) {
    checked(old);
    checked(replacement);
    const list_id result = create();
    copy_words(replacement, result);
    if (!belongs_to_any_list(replacement)) copy_list_bits(old, result);
    return result;
}

// ---- Text ----

void list_table::advance_printing_cursor(list_id list, int index, printing_cursor& cursor, bool printed_any,
                                         int last_value) const {
    const int first = list_start(index);
    for (int position = cursor.position + 1; position < flags_in_list(index); ++position) {
        if (!has_position(list, index, position) || _flag_names[first + position] == nullptr) continue;
        const int value = _flag_values[first + position];
        // The limit is the value this list printed last, so a further flag of the same list with
        // that same value is passed over.
        if (printed_any && value <= last_value) continue;
        cursor = {position, value, true};
        return;
    }
    // Position and value keep their old contents; for_each_printed() looks at `offered` first and
    // no longer considers this list.
    cursor.offered = false;
}

std::string list_table::to_string(list_id list) const {
    std::string text;
    print(text, list);
    return text;
}

void list_table::print(std::string& out, list_id list) const {
    bool first = true;
    for_each_printed(list, [&](const char* name) {
        if (!first) out += ", ";
        out += name;
        first = false;
    });
}

std::size_t list_table::text_length(list_id list) const {
    std::size_t length = 0;
    std::size_t names = 0;
    for_each_printed(list, [&](const char* name) {
        length += std::strlen(name);
        ++names;
    });
    // Each name after the first adds the two bytes of ", ": the names "a" and "bc" give 3 + 2 = 5.
    // The empty case is split off because names - 1 would wrap around in an unsigned type.
    return names == 0 ? 0 : length + 2 * (names - 1);
}

// The caller provides at least text_length() bytes. Nothing here checks the space, so a change to
// the separator has to be made in print() and text_length() as well.
char* list_table::write_text(char* out, list_id list) const {
    bool first = true;
    for_each_printed(list, [&](const char* name) {
        if (!first) {
            *out++ = ',';
            *out++ = ' ';
        }
        const std::size_t length = std::strlen(name);
        std::memcpy(out, name, length);
        out += length;
        first = false;
    });
    return out;
}

// ---- Host handles ----

list_impl& list_table::handle(list_id list) {
    // Every call adds a new handle, even for a list that already has one, so the deque grows until
    // collect() or snap_load() clears it.
    _handles.emplace_back(*this, checked(list));
    return _handles.back();
}

// ---- Snapshot ----

std::size_t list_table::snap(unsigned char* out) const {
    const std::uint32_t words = _data.size();
    const std::uint32_t instances = _entry_state.size();
    // Layout: word count, the words, instance count, then one state byte per instance. Four words
    // in two instances take 4 + 16 + 4 + 2 = 26 bytes. snap_load() reads the same order, so both
    // must change together.
    const std::size_t length = 4 + 4 * std::size_t{words} + 4 + instances;
    if (out == nullptr) return length;
    store_word(out, words);
    out += 4;
    for (std::uint32_t i = 0; i < words; ++i, out += 4) store_word(out, _data[i]);
    store_word(out, instances);
    out += 4;
    for (std::uint32_t i = 0; i < instances; ++i) *out++ = static_cast<unsigned char>(_entry_state[i]);
    return length;
}

std::size_t list_table::snap_load(const unsigned char* in, const unsigned char* end) {
    const unsigned char* const start = in;
    const auto need = [&](std::size_t bytes) {
        if (static_cast<std::size_t>(end - in) < bytes) throw std::runtime_error("List table snapshot is truncated");
    };
    need(4);
    const std::uint32_t words = load_word(in);
    in += 4;
    need(std::size_t{words} * 4 + 4);
    const std::uint32_t instances = load_word(in + std::size_t{words} * 4);
    // The instance count must match the word count for this story's instance width, or ids would
    // index past `_data`. The product is taken in 64 bits so that a large count cannot wrap around
    // to a match.
    if (std::uint64_t{instances} * static_cast<std::uint64_t>(_entry_words) != words)
        throw std::runtime_error("List table snapshot does not fit the story's lists");
    need(std::size_t{words} * 4 + 4 + instances);
    _data.resize(words);
    for (std::uint32_t i = 0; i < words; ++i, in += 4) _data[i] = load_word(in);
    in += 4;
    _entry_state.resize(instances);
    for (std::uint32_t i = 0; i < instances; ++i) {
        // The states are numbered 0 to 3 with `empty` last, so one comparison rejects every byte
        // that is no state. A state added after `empty` would need this bound moved.
        if (*in > static_cast<unsigned char>(state::empty))
            throw std::runtime_error("List table snapshot has a bad state");
        _entry_state[i] = static_cast<state>(*in++);
    }
    // Zero always satisfies the rule that all instances below the mark are in use; the next
    // create() searches from there. The old handles go because their ids now refer to the loaded
    // instances.
    _first_free = 0;
    _handles.clear();
    return static_cast<std::size_t>(in - start);
}

list_table_statistics list_table::statistics() const {
    list_table_statistics figures;
    // A deque has no capacity to report, so its size stands for both figures.
    figures.handles = {static_cast<std::uint32_t>(_handles.size()), static_cast<std::uint32_t>(_handles.size())};
    figures.list_ends = {_list_end.capacity(), _list_end.size()};
    figures.flag_names = {_flag_names.capacity(), _flag_names.size()};
    figures.instances = {_entry_state.capacity(), _entry_state.size()};
    return figures;
}

}  // namespace ink::runtime::internal
