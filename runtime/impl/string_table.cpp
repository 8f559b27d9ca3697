/*
 * Hands out character arrays and keeps their addresses in a balanced search tree, so that a
 * pointer leads back to its slot. A collection clears the marks, has the holders mark what they
 * still use, then walks the tree in key order and frees the rest. Insertion and removal change
 * links first, then climb towards the root correcting balances. Addresses of strings never change,
 * but slot numbers do: a removal renumbers the last slot, so a number may be kept only while
 * nothing is removed.
 */
#include "runtime/impl/string_table.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "runtime/impl/snapshot_record.h"

namespace ink::runtime::internal {

namespace {

// Keys are ordered by address as unsigned numbers; std::less gives a total
// order even for pointers into different allocations.
bool below(const char* a, const char* b) {
    return std::less<const char*>{}(a, b);
}

template <typename T>
void reallocate(std::unique_ptr<T[]>& array, std::uint32_t used, std::uint32_t capacity) {
    auto bigger = std::make_unique<T[]>(capacity);
    std::copy(array.get(), array.get() + used, bigger.get());
    array = std::move(bigger);
}

}  // namespace

string_table::string_table(std::uint32_t capacity)
    : _keys(std::make_unique<char*[]>(capacity)),
      _marks(std::make_unique<bool[]>(capacity)),
      _balance(std::make_unique<std::int8_t[]>(capacity)),
      _children(std::make_unique<children_pair[]>(capacity)),
      _parents(std::make_unique<std::uint32_t[]>(capacity)),
      _capacity(capacity) {
}

string_table::~string_table() {
    for (std::uint32_t s = 0; s < _count; ++s) delete[] _keys[s];
}

// The array belongs to `text` until it is registered, so it is freed if growing the table fails.
// It is zero-filled and at least one byte long, so even length 0 gives an empty text.
char* string_table::create(std::size_t length) {
    auto text = std::make_unique<char[]>(std::max<std::size_t>(length, 1));
    register_string(text.get());
    return text.release();  // now owned by the table
}

// Growth moves the table's arrays but not the characters of a string, so `text` may itself be a
// string of this table.
char* string_table::duplicate(const char* text) {
    std::size_t length = std::strlen(text) + 1;
    char* copy = create(length);
    std::memcpy(copy, text, length);
    return copy;
}

void string_table::mark(const char* address) {
    std::uint32_t slot = find(address);
    if (slot != none) _marks[slot] = true;
}

void string_table::clear_marks() {
    std::fill(_marks.get(), _marks.get() + _count, false);
}

bool string_table::is_marked(const char* address) const {
    std::uint32_t slot = find(address);
    return slot != none && _marks[slot];
}

const char* string_table::at_index(std::uint32_t index) const {
    if (index >= _count) throw std::runtime_error("String index outside the string table");
    return _keys[index];
}

// The walk remembers its place by key because a removal changes slot numbers: with 5 strings,
// removing slot 1 turns slot 4 into slot 1. While nothing has been kept yet, it starts again from
// the smallest key.
void string_table::collect() {
    const char* last_kept = nullptr;  // key of the last marked slot passed
    std::uint32_t slot = leftmost(_root);
    while (slot != none) {
        if (_marks[slot]) {
            last_kept = _keys[slot];
            slot = successor(slot);
            continue;
        }
        delete[] _keys[slot];
        remove(slot);
        // Slots moved: find the way on again by key.
        slot = last_kept == nullptr ? leftmost(_root) : successor(find(last_kept));
    }
}

void string_table::grow() {
    // 1.5 times, computed in float and truncated, but at least 5 slots.
    auto bigger = static_cast<std::uint32_t>(static_cast<float>(_capacity) * 1.5f);
    // Without the floor, capacity 1 would stay 1 (1.5 truncated) and 0 would stay 0; 100 becomes
    // 150.
    bigger = std::max<std::uint32_t>(bigger, 5);
    reallocate(_keys, _count, bigger);
    reallocate(_marks, _count, bigger);
    reallocate(_balance, _count, bigger);
    reallocate(_children, _count, bigger);
    reallocate(_parents, _count, bigger);
    // Set last: if an allocation above fails, every array still has room for the old capacity.
    _capacity = bigger;
}

// Descends as find does, remembering the last slot passed and the side taken, which is where the
// new leaf hangs. The string starts marked, so a collect before the next clear_marks keeps it.
void string_table::register_string(char* address) {
    std::uint32_t parent = none;
    std::uint32_t side = 0;
    for (std::uint32_t s = _root; s != none; s = _children[s][side]) {
        // A second slot for the same address would make the destructor free it twice.
        if (address == _keys[s]) {
            _marks[s] = true;
            return;
        }
        parent = s;
        side = below(address, _keys[s]) ? 0 : 1;
    }
    if (_count == _capacity) grow();
    std::uint32_t slot = _count++;
    _keys[slot] = address;
    _marks[slot] = true;
    _balance[slot] = 0;
    _children[slot] = {none, none};
    _parents[slot] = parent;
    if (parent == none) {
        _root = slot;
        return;
    }
    _children[parent][side] = slot;
    rebalance_after_insert(parent, side == 0 ? +1 : -1);
}

std::uint32_t string_table::find(const char* address) const {
    std::uint32_t s = _root;
    while (s != none && _keys[s] != address) s = _children[s][below(address, _keys[s]) ? 0 : 1];
    return s;
}

std::uint32_t string_table::leftmost(std::uint32_t slot) const {
    if (slot == none) return none;
    while (_children[slot][0] != none) slot = _children[slot][0];
    return slot;
}

// Without a right child, the next key is the first ancestor reached from its left side; the
// largest key climbs to the root and yields none. `slot` must be in use.
std::uint32_t string_table::successor(std::uint32_t slot) const {
    if (_children[slot][1] != none) return leftmost(_children[slot][1]);
    while (_parents[slot] != none && !is_left_child(slot)) slot = _parents[slot];
    return _parents[slot];
}

bool string_table::is_left_child(std::uint32_t slot) const {
    return _parents[slot] != none && _children[_parents[slot]][0] == slot;
}

// `old_child` must be a child of `parent`: if it is not the left one, it is taken for the right
// one. Its own links stay as they were, for the caller to set.
void string_table::replace_child(std::uint32_t parent, std::uint32_t old_child, std::uint32_t new_child) {
    if (parent == none) {
        _root = new_child;
    } else {
        _children[parent][_children[parent][0] == old_child ? 0 : 1] = new_child;
    }
    if (new_child != none) _parents[new_child] = parent;
}

// The balance updates hold for any balance of the two slots involved, so
// single and double rotations after insertion and removal share them.
void string_table::rotate_left(std::uint32_t slot) {
    std::uint32_t pivot = _children[slot][1];
    std::uint32_t inner = _children[pivot][0];
    replace_child(_parents[slot], slot, pivot);
    _children[slot][1] = inner;
    if (inner != none) _parents[inner] = slot;
    _children[pivot][0] = slot;
    _parents[slot] = pivot;
    // With slot at -2 and pivot at -1 both end at 0; with pivot at 0, possible after a removal,
    // slot ends at -1 and pivot at +1. The pivot's formula uses the slot's new balance, so it
    // comes second.
    int b_slot = _balance[slot] + 1 - std::min<int>(_balance[pivot], 0);
    int b_pivot = _balance[pivot] + 1 + std::max(b_slot, 0);
    _balance[slot] = static_cast<std::int8_t>(b_slot);
    _balance[pivot] = static_cast<std::int8_t>(b_pivot);
}

void string_table::rotate_right(std::uint32_t slot) {
    std::uint32_t pivot = _children[slot][0];
    std::uint32_t inner = _children[pivot][1];
    replace_child(_parents[slot], slot, pivot);
    _children[slot][0] = inner;
    if (inner != none) _parents[inner] = slot;
    _children[pivot][1] = slot;
    _parents[slot] = pivot;
    int b_slot = _balance[slot] - 1 - std::max<int>(_balance[pivot], 0);
    int b_pivot = _balance[pivot] - 1 + std::min(b_slot, 0);
    _balance[slot] = static_cast<std::int8_t>(b_slot);
    _balance[pivot] = static_cast<std::int8_t>(b_pivot);
}

// Restores balance at a slot whose factor reached +2 or -2; returns the
// slot now at the top of that subtree.
std::uint32_t string_table::rebalance(std::uint32_t slot) {
    if (_balance[slot] > 0) {
        std::uint32_t child = _children[slot][0];
        // A child leaning the other way is turned first, since one rotation alone would not level
        // the subtree. With slot +2, child -1 and grandchild +1, the first rotation leaves child 0
        // and grandchild +2, the second slot -1 and grandchild 0.
        if (_balance[child] < 0) rotate_left(child);
        rotate_right(slot);
    } else {
        std::uint32_t child = _children[slot][1];
        if (_balance[child] > 0) rotate_right(child);
        rotate_left(slot);
    }
    return _parents[slot];
}

// `delta` is +1 when the left subtree of `slot` grew and -1 when the right one did. A balance of 0
// means the lower side caught up, so nothing changes higher up. A rotation brings back the height
// from before the insertion, so one ends the climb.
void string_table::rebalance_after_insert(std::uint32_t slot, int delta) {
    for (;;) {
        _balance[slot] = static_cast<std::int8_t>(_balance[slot] + delta);
        if (_balance[slot] == 0) return;
        if (_balance[slot] == 2 || _balance[slot] == -2) {
            rebalance(slot);
            return;
        }
        if (_parents[slot] == none) return;
        delta = is_left_child(slot) ? +1 : -1;
        slot = _parents[slot];
    }
}

void string_table::rebalance_after_remove(std::uint32_t slot, int delta) {
    while (slot != none) {
        _balance[slot] = static_cast<std::int8_t>(_balance[slot] + delta);
        if (_balance[slot] == 1 || _balance[slot] == -1) return;  // height unchanged
        if (_balance[slot] != 0) {
            // A slot at -2 whose right child is at 0 gets a new top at +1 and the climb ends; with
            // that child at -1 the top is 0, the subtree is one lower, and the climb goes on.
            slot = rebalance(slot);
            if (_balance[slot] != 0) return;  // the rotation kept the subtree's height
        }
        if (_parents[slot] == none) return;
        delta = is_left_child(slot) ? -1 : +1;
        slot = _parents[slot];
    }
}

void string_table::remove(std::uint32_t slot) {
    unlink(slot);
    --_count;
    if (slot != _count) move_slot(_count, slot);
    if (_count == 0) _root = none;
}

// Takes `slot` out of the tree; its storage stays until move_slot.
void string_table::unlink(std::uint32_t slot) {
    std::uint32_t parent = _parents[slot];
    std::uint32_t left_child = _children[slot][0];
    std::uint32_t right_child = _children[slot][1];
    if (left_child == none || right_child == none) {
        std::uint32_t only = left_child != none ? left_child : right_child;
        // Read before replace_child, which overwrites the link that is_left_child looks at.
        int delta = is_left_child(slot) ? -1 : +1;
        replace_child(parent, slot, only);
        if (parent != none) rebalance_after_remove(parent, delta);
        return;
    }
    // Two children: the leftmost slot of the right subtree takes slot's place.
    std::uint32_t heir = leftmost(right_child);
    std::uint32_t start = heir;
    // An heir that is the right child itself keeps its right subtree, so its own right side is now
    // one lower: +1 at the heir. Otherwise the heir's old parent lost height on its left: -1
    // there.
    int delta = +1;
    if (heir != right_child) {
        start = _parents[heir];
        delta = -1;
        replace_child(start, heir, _children[heir][1]);
        _children[heir][1] = right_child;
        _parents[right_child] = heir;
    }
    replace_child(parent, slot, heir);
    _children[heir][0] = left_child;
    _parents[left_child] = heir;
    // Must precede the climb, which starts at or below the heir and corrects this balance.
    _balance[heir] = _balance[slot];
    rebalance_after_remove(start, delta);
}

// `to` must already be unlinked, as its contents are overwritten. Links naming `from` sit in the
// parent (or `_root`) and in both children, and all of them are redirected.
void string_table::move_slot(std::uint32_t from, std::uint32_t to) {
    _keys[to] = _keys[from];
    _marks[to] = _marks[from];
    _balance[to] = _balance[from];
    _children[to] = _children[from];
    _parents[to] = _parents[from];
    if (_parents[to] == none) {
        _root = to;
    } else {
        _children[_parents[to]][_children[_parents[to]][0] == from ? 0 : 1] = to;
    }
    for (std::uint32_t child : _children[to]) {
        if (child != none) _parents[child] = to;
    }
}

// ---- snapshot record ----

std::size_t string_table::snap(unsigned char* out) const {
    record_writer record(out);
    record.put(_count);
    for (std::uint32_t slot = 0; slot < _count; ++slot) {
        const auto length = static_cast<std::uint32_t>(std::strlen(_keys[slot]));
        record.put(length);
        record.put_bytes(_keys[slot], length);
    }
    return record.written();
}

std::size_t string_table::snap_load(const unsigned char* in, const unsigned char* end) {
    record_reader record(in, end);
    const std::uint32_t count = record.get<std::uint32_t>();
    // Every string takes at least its length word: refuse a count the record
    // cannot hold before making anything.
    record.require(std::size_t{count} * sizeof(std::uint32_t));
    // With every mark clear, collect empties the table, so the loaded strings take slots from 0
    // up. A record refused above leaves the old strings in place; past this point their addresses
    // are no longer valid.
    clear_marks();
    collect();
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t length = record.get<std::uint32_t>();
        const unsigned char* bytes = record.take(length);
        // snap measures with strlen, so a text with a zero inside would be cut short by the next
        // save.
        if (std::memchr(bytes, 0, length) != nullptr) throw std::runtime_error("Snapshot record holds a broken string");
        char* text = create(std::size_t{length} + 1);
        std::memcpy(text, bytes, length);
        text[length] = '\0';
        // New strings take the next slot, and nothing is removed while loading.
        if (find(text) != i) throw std::runtime_error("String table lost the order of its slots");
    }
    return static_cast<std::size_t>(record.position() - in);
}

}  // namespace ink::runtime::internal
