/*
 * Carries out the story operators whose operands are lists or list flags. A binary operator is
 * routed by the kind its caller passes in, then by the command, and for most commands by the shape
 * of the operand pair; a unary one is routed by the type of its operand. The functions keep no
 * state: the list table does the set work and its results are wrapped into a new value. Operands
 * that do not fit end in `fail` with a message, commands without a meaning for the kind in
 * `unsupported`.
 */
#include "runtime/impl/list_operations.h"

#include "runtime/impl/failure.h"
#include "runtime/impl/list_table.h"
#include "runtime/impl/operation_promotion.h"

#include <algorithm>
#include <stdexcept>

namespace ink::runtime::internal {
namespace {

// The four operand shapes a list operator accepts.
enum class shape { flag_list, flag_flag, list_list, list_flag };

// Classifies the operands or fails with the message for the first operand
// that does not fit (checked left first, in the order the story language
// reports them).
shape shape_of(const value& left, const value& right) {
    const value_type l = left.type();
    const value_type r = right.type();
    if (l == value_type::list_flag) {
        if (r == value_type::list) return shape::flag_list;
        if (r == value_type::list_flag) return shape::flag_flag;
        fail("list operation was called but second argument is not a list or list_flag");
    }
    if (l == value_type::list) {
        if (r == value_type::list) return shape::list_list;
        if (r == value_type::list_flag) return shape::list_flag;
        fail("list operation was called but second argument ist not a list or list_flag!");
    }
    fail("list operation was called but first argument is not a list or a list_flag!");
}

// Callers test this before `cast_int32`, so both integer types are accepted as the number in list
// and flag arithmetic.
bool is_integer(const value& v) {
    return v.type() == value_type::int32 || v.type() == value_type::uint32;
}

// min and max give the winner's stored value in the position half, -1 when
// the list has no flags.
int lowest_value(const list_table& lists, list_id list) {
    return lists.min(list).position;
}
int highest_value(const list_table& lists, list_id list) {
    return lists.max(list).position;
}

// The integer case has to come before `shape_of`, which refuses numbers. It needs a list on the
// left; a flag plus a number is the work of `flag_arithmetic`, under the flag kind.
value add(const value& left, const value& right, list_table& lists) {
    if (is_integer(right)) {
        if (left.type() != value_type::list) fail("try to use list add function but value is not of type list");
        return value(lists.add_int(left.get_list(), right.cast_int32()));
    }
    switch (shape_of(left, right)) {
        // A union does not depend on the order of its operands, so flag + list makes the same call
        // as list + flag, with the list first.
        case shape::flag_list:
            return value(lists.add_flag(right.get_list(), left.get_list_flag()));
        case shape::flag_flag:
            return value(lists.add_flags(left.get_list_flag(), right.get_list_flag()));
        case shape::list_list:
            return value(lists.list_union(left.get_list(), right.get_list()));
        case shape::list_flag:
            return value(lists.add_flag(left.get_list(), right.get_list_flag()));
    }
    // Each shape returns inside the switch, so this is reached only by a value outside the enum.
    // The same holds for the other switches over `shape`.
    unsupported();
}

value subtract(const value& left, const value& right, list_table& lists) {
    if (is_integer(right)) {
        if (left.type() != value_type::list)
            fail("A in list resulting subtraction needs at leas one list as argument!");
        return value(lists.subtract_int(left.get_list(), right.cast_int32()));
    }
    const list_flag l = left.get_list_flag();
    switch (shape_of(left, right)) {
        // Unlike in `add`, the order matters: this asks what is left of the one flag once the list
        // is taken away, not what is left of the list.
        case shape::flag_list:
            return value(lists.flag_minus_list(l, right.get_list()));
        case shape::flag_flag:
            // Taking a flag from itself leaves an empty flag that still names its list: {2,3} -
            // {2,3} gives {2,-1}, while {2,3} - {2,4} gives {2,3} unchanged.
            return value(l == right.get_list_flag() ? list_flag{l.list_index, -1} : l);
        case shape::list_list:
            return value(lists.difference(left.get_list(), right.get_list()));
        case shape::list_flag:
            return value(lists.remove_flag(left.get_list(), right.get_list_flag()));
    }
    unsupported();
}

// The caller classifies the operands first, so the getters used in each case match the types. "!="
// is the negation of this result, so a change here changes both operators.
bool equal(shape s, const value& left, const value& right, const list_table& lists) {
    switch (s) {
        case shape::flag_list:
            return lists.equal_flag(right.get_list(), left.get_list_flag());
        case shape::flag_flag:
            return left.get_list_flag() == right.get_list_flag();
        case shape::list_list:
            return lists.equal(left.get_list(), right.get_list());
        case shape::list_flag:
            return lists.equal_flag(left.get_list(), right.get_list_flag());
    }
    unsupported();
}

// Nothing contains the empty list or an empty flag: "?" asks whether what is
// sought is there, and no flags sought is never there (so "!?" holds).
bool contains(shape s, const value& left, const value& right, const list_table& lists) {
    switch (s) {
        case shape::flag_list:
            return lists.has_flag(right.get_list(), left.get_list_flag());
        case shape::flag_flag:
            // The position test keeps two equal empty flags from counting as a match: {2,-1} ?
            // {2,-1} is false although the two are equal.
            return right.get_list_flag().position >= 0 && left.get_list_flag() == right.get_list_flag();
        case shape::list_list:
            // The count is tested first, so an empty right list answers false whatever
            // `contains_all` would say of it.
            return lists.count(right.get_list()) != 0 && lists.contains_all(left.get_list(), right.get_list());
        case shape::list_flag:
            return lists.has_flag(left.get_list(), right.get_list_flag());
    }
    unsupported();
}

// The ordering of lists compares stored values of a list's lowest and
// highest flags, but a bare flag takes part with its position.
bool greater(shape s, const value& left, const value& right, const list_table& lists) {
    switch (s) {
        case shape::flag_list:
            // An empty list has -1 as its highest value, so a flag at position 0 is already
            // greater than it.
            return highest_value(lists, right.get_list()) < left.get_list_flag().position;
        case shape::flag_flag:
            return right.get_list_flag().position < left.get_list_flag().position;
        case shape::list_list:
            // The whole left list must lie above the right one. Values 3 and 5 against 1 and 2
            // give 2 < 3, true; against 1 and 3 they give 3 < 3, false.
            return highest_value(lists, right.get_list()) < lowest_value(lists, left.get_list());
        case shape::list_flag:
            return right.get_list_flag().position < lowest_value(lists, left.get_list());
    }
    unsupported();
}

// The mirror of `greater`: each case gives what `greater` gives with the operands exchanged, so
// the two must be changed together. An empty left list is less than a right list whose lowest
// value is 0 or more, but two empty lists give -1 < -1, false.
bool less(shape s, const value& left, const value& right, const list_table& lists) {
    switch (s) {
        case shape::flag_list:
            return left.get_list_flag().position < lowest_value(lists, right.get_list());
        case shape::flag_flag:
            return left.get_list_flag().position < right.get_list_flag().position;
        case shape::list_list:
            return highest_value(lists, left.get_list()) < lowest_value(lists, right.get_list());
        case shape::list_flag:
            return highest_value(lists, left.get_list()) < right.get_list_flag().position;
    }
    unsupported();
}

// This is not "greater or equal" built from the two other tests, nor the negation of `less`: it
// compares highest with highest and lowest with lowest. Values 1 and 5 against 1 and 3 pass (5 >=
// 3, 1 >= 1) though `greater` and `equal` both say no. Against 2 and 3 they fail on 1 >= 2, and
// `less` is false as well.
bool greater_or_equal(shape s, const value& left, const value& right, const list_table& lists) {
    switch (s) {
        case shape::flag_list: {
            const int position = left.get_list_flag().position;
            return position >= highest_value(lists, right.get_list()) &&
                   position >= lowest_value(lists, right.get_list());
        }
        case shape::flag_flag:
            return left.get_list_flag().position >= right.get_list_flag().position;
        case shape::list_list:
            return highest_value(lists, left.get_list()) >= highest_value(lists, right.get_list()) &&
                   lowest_value(lists, left.get_list()) >= lowest_value(lists, right.get_list());
        case shape::list_flag: {
            const int position = right.get_list_flag().position;
            // Both ends must reach the flag: a list with values 2 and 4 against position 3 passes
            // 4 >= 3 but fails 2 >= 3.
            return highest_value(lists, left.get_list()) >= position &&
                   lowest_value(lists, left.get_list()) >= position;
        }
    }
    unsupported();
}

// The mirror of `greater_or_equal` with the operands exchanged, again end against end. Two empty
// lists compare -1 <= -1 twice and pass, although neither is less than the other.
bool less_or_equal(shape s, const value& left, const value& right, const list_table& lists) {
    switch (s) {
        case shape::flag_list: {
            const int position = left.get_list_flag().position;
            return highest_value(lists, right.get_list()) >= position &&
                   lowest_value(lists, right.get_list()) >= position;
        }
        case shape::flag_flag:
            return right.get_list_flag().position >= left.get_list_flag().position;
        case shape::list_list:
            return highest_value(lists, left.get_list()) <= highest_value(lists, right.get_list()) &&
                   lowest_value(lists, left.get_list()) <= lowest_value(lists, right.get_list());
        case shape::list_flag: {
            const int position = right.get_list_flag().position;
            return highest_value(lists, left.get_list()) <= position &&
                   lowest_value(lists, left.get_list()) <= position;
        }
    }
    unsupported();
}

// The mixed shapes share one call because the order of the operands does not matter to an
// intersection; only the list has to go first.
value intersect(shape s, const value& left, const value& right, list_table& lists) {
    switch (s) {
        case shape::flag_list:
            return value(lists.intersect_flag(right.get_list(), left.get_list_flag()));
        case shape::flag_flag: {
            const list_flag l = left.get_list_flag();
            // Two flags give a flag, not a list. Different flags give `null_flag`, which names no
            // common list, unlike the empty flag `subtract` leaves behind.
            return value(l == right.get_list_flag() ? l : null_flag);
        }
        case shape::list_list:
            return value(lists.intersection(left.get_list(), right.get_list()));
        case shape::list_flag:
            return value(lists.intersect_flag(left.get_list(), right.get_list_flag()));
    }
    unsupported();
}

// "&&" and "||": each operand by its own kind's truthiness.
value logical(Command command, const value& left, const value& right, const list_table& lists) {
    // Both operands are converted before they are combined, without `shape_of`, so a list may
    // stand beside an operand that is neither list nor flag.
    const bool l = left.to_bool(&lists);
    const bool r = right.to_bool(&lists);
    return value(command == Command::AND ? (l && r) : (l || r));
}

// Moves a flag by a number, and the result is again a flag. The order is fixed: flag + 2 is
// accepted, 2 + flag fails on the first check. Both type checks must stay ahead of the getters
// below, which rely on them.
value flag_arithmetic(Command command, const value& left, const value& right, const list_table& lists) {
    const bool adding = command == Command::ADD;
    if (left.type() != value_type::list_flag) {
        fail(adding ? "try to use add function with list_flag results but first argument is not a list_flag!"
                    : "subtraction resulting in list_flag needs a list_flag as first arguments!");
    }
    if (!is_integer(right)) {
        fail(adding ? "try modify a list flag with a non intiger type!"
                    : "Try to subtract non integer value from list_flag.");
    }
    const list_flag flag = left.get_list_flag();
    const std::int32_t n = right.cast_int32();
    return value(adding ? lists.flag_add_int(flag, n) : lists.flag_subtract_int(flag, n));
}

// `shape_of` is called case by case rather than once at the top, because addition and subtraction
// also take an integer on the right and the logical operators take mixed operands; a common check
// would refuse those.
value list_kind_operation(Command command, const value& left, const value& right, list_table& lists) {
    switch (command) {
        case Command::ADD:
            return add(left, right, lists);
        case Command::SUBTRACT:
            return subtract(left, right, lists);
        case Command::AND:
        case Command::OR:
            return logical(command, left, right, lists);
        case Command::IS_EQUAL:
            return value(equal(shape_of(left, right), left, right, lists));
        case Command::NOT_EQUAL:
            return value(!equal(shape_of(left, right), left, right, lists));
        case Command::GREATER_THAN:
            return value(greater(shape_of(left, right), left, right, lists));
        case Command::LESS_THAN:
            return value(less(shape_of(left, right), left, right, lists));
        case Command::GREATER_THAN_OR_EQUALS:
            return value(greater_or_equal(shape_of(left, right), left, right, lists));
        case Command::LESS_THAN_OR_EQUALS:
            return value(less_or_equal(shape_of(left, right), left, right, lists));
        case Command::HAS:
            return value(contains(shape_of(left, right), left, right, lists));
        case Command::HASNT:
            // As the plain negation of "?", this is true whenever the right side is an empty list
            // or an empty flag.
            return value(!contains(shape_of(left, right), left, right, lists));
        case Command::INTERSECTION:
            return intersect(shape_of(left, right), left, right, lists);
        default:
            unsupported();
    }
}

// Only arithmetic and logic are served under the flag kind. Comparing two flags works under the
// list kind, where the flag_flag shape handles it; with this kind a comparison ends in
// `unsupported`.
value flag_kind_operation(Command command, const value& left, const value& right, list_table& lists) {
    switch (command) {
        case Command::ADD:
        case Command::SUBTRACT:
            return flag_arithmetic(command, left, right, lists);
        case Command::AND:
        case Command::OR:
            return logical(command, left, right, lists);
        default:
            unsupported();
    }
}

value unary_on_list(Command command, list_id list, list_table& lists, std::uint32_t& rng) {
    switch (command) {
        case Command::NOT:
            // A list is "not" when it has no flags; the values of its flags play no part.
            return value(lists.count(list) == 0);
        case Command::LIST_COUNT:
            return value(static_cast<std::int32_t>(lists.count(list)));
        // The items themselves, not their stored values.
        case Command::LIST_MIN:
            return value(lists.min_item(list));
        case Command::LIST_MAX:
            return value(lists.max_item(list));
        case Command::LIST_VALUE:
            // The highest value is -1 for an empty list, and the clamp turns that into 0; a list
            // whose highest value is 4 gives 4.
            return value(static_cast<std::int32_t>(std::max(highest_value(lists, list), 0)));
        case Command::LIST_RANDOM:
            return value(lists.random(list, rng));
        case Command::LIST_ALL:
            return value(lists.all(list));
        case Command::LIST_INVERT:
            return value(lists.invert(list));
        default:
            unsupported();
    }
}

// Treats the flag as a list of one item, or of none when the table does not hold it valid: the
// count is then 0 and "not" is true.
value unary_on_flag(Command command, list_flag flag, list_table& lists) {
    switch (command) {
        case Command::NOT:
            return value(!lists.flag_valid(flag));
        case Command::LIST_COUNT:
            return value(static_cast<std::int32_t>(lists.flag_valid(flag) ? 1 : 0));
        case Command::LIST_MIN:
        case Command::LIST_MAX:
        case Command::LIST_RANDOM:
            // With one item the lowest, the highest and a random pick are the same flag. An
            // invalid flag also comes back unchanged, and no random number is drawn.
            return value(flag);
        case Command::LIST_ALL:
            return value(lists.all_of_flag(flag));
        case Command::LIST_INVERT:
            return value(lists.invert_flag(flag));
        // The number the story gave the item; 0 for no item.
        case Command::LIST_VALUE:
            return value(static_cast<std::int32_t>(std::max(lists.flag_value(flag), 0)));
        default:
            unsupported();
    }
}

// A bound is a number or the value of an item; a list bound stands for its
// lowest item as the lower bound and its highest as the upper one (a list of
// one item: that item; no item: 0).
std::int32_t range_bound(const value& bound, const list_table& lists, bool lower) {
    // Numbers and flag values are passed on as they are, negative ones included; only a list bound
    // is clamped at 0. The type must be exactly int32, so a uint32 ends in the failure below.
    if (bound.type() == value_type::int32) return bound.get_int32();
    if (bound.type() == value_type::list_flag) return lists.flag_value(bound.get_list_flag());
    if (bound.type() == value_type::list) {
        // A list with values 2 and 5 gives 2 as the lower bound and 5 as the upper one.
        const int stored = lower ? lowest_value(lists, bound.get_list()) : highest_value(lists, bound.get_list());
        return std::max(stored, 0);
    }
    fail("flag value must be a integer or a list_flag");
}

}  // namespace

// `kind` comes from the caller and does not say which side holds the list or the flag, which is
// why the functions behind it check the operand types again.
value list_binary_operation(Command command, value_type kind, const value& left, const value& right,
                            list_table& lists) {
    if (kind == value_type::list) return list_kind_operation(command, left, right, lists);
    if (kind == value_type::list_flag) return flag_kind_operation(command, left, right, lists);
    unsupported();
}

// `rng` is the caller's generator state, taken by reference and handed to the table only for a
// random pick from a list. Operands other than lists and flags are refused.
value list_unary_operation(Command command, const value& operand, list_table& lists, std::uint32_t& rng) {
    if (operand.type() == value_type::list) return unary_on_list(command, operand.get_list(), lists, rng);
    if (operand.type() == value_type::list_flag) return unary_on_flag(command, operand.get_list_flag(), lists);
    unsupported();
}

value list_range(const value& list, const value& lowest, const value& highest, list_table& lists) {
    // The three types together must promote to a list. That does not tell which of them is the
    // list, as a bound may be one too, so the first operand is checked on its own next.
    if (promote(promote(list.type(), lowest.type()), highest.type()) != value_type::list) unsupported();
    if (list.type() != value_type::list) fail("Can't get range of non list type!");
    // The two calls differ in the last argument, which picks the end a list bound stands for. The
    // same list with values 2 and 5 as both bounds asks for the range 2 to 5. Bounds in reverse
    // order are not exchanged here.
    const std::int32_t low = range_bound(lowest, lists, true);
    const std::int32_t high = range_bound(highest, lists, false);
    return value(lists.range(list.get_list(), low, high));
}

}  // namespace ink::runtime::internal
