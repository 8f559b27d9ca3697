#pragma once
// string_table: owner of every string made while a story runs.
//
// Strings of the story file live as long as the story; strings made at run
// time (string evaluation, concatenation, list texts, host texts) are
// allocated here, registered by address, and freed either by the
// mark-and-sweep collection the globals drive (clear_marks, mark from every
// holder, collect) or when the table is destroyed.
//
// Representation: an AVL tree keyed by string address (compared as unsigned
// numbers), stored in five parallel arrays indexed by slot number:
// `_keys`, `_marks`, `_balance`, `_children` and `_parents`. Invariants
// between operations:
// - slots 0 .. count-1 are in use, with no holes (a removal moves the last
//   slot into the hole), so no free list is needed;
// - `_balance[s]` is height(left) - height(right) of slot s, one of -1, 0, +1;
// - an in-order walk from `_root` visits the keys in ascending order;
// - `none` (all ones) stands for no slot: a missing child, the root's parent,
//   the root of an empty table.
// Registering, marking and lookup take time logarithmic in the number of strings.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace ink::runtime::internal {

class string_table {
public:
    static constexpr std::uint32_t none = 0xFFFFFFFFu;
    static constexpr std::uint32_t default_capacity = 100;  // strings the globals start with

    explicit string_table(std::uint32_t capacity = default_capacity);
    ~string_table();
    string_table(const string_table&) = delete;
    string_table& operator=(const string_table&) = delete;

    // A new character array of `length` bytes, registered and marked in use.
    // The caller fills it, terminator included.
    char* create(std::size_t length);
    // A registered, marked copy of `text` with its terminator.
    char* duplicate(const char* text);
    // Marks a registered string in use; any other address is ignored.
    void mark(const char* address);
    void clear_marks();
    // Frees every registered string whose mark is clear.
    void collect();

    std::uint32_t size() const { return _count; }
    std::uint32_t capacity() const { return _capacity; }
    bool contains(const char* address) const { return find(address) != none; }
    bool is_marked(const char* address) const;
    // Slot of a registered string (its index in snapshots), or none.
    std::uint32_t index_of(const char* address) const { return find(address); }
    // The string in slot `index`; throws when there is no such slot.
    const char* at_index(std::uint32_t index) const;

    // Snapshot record: uint32 number of strings, then each string in slot
    // order as its uint32 length and its bytes (no terminator), so that slot
    // numbers (the indexes values are saved with) survive. Returns its length
    // (`out` null: only measures).
    std::size_t snap(unsigned char* out) const;
    // Replaces every string by those of a record in [in, end); returns the
    // bytes read. A short record or a text holding a zero byte fails.
    std::size_t snap_load(const unsigned char* in, const unsigned char* end);

    // Read-only view of the tree, for checks of its invariants.
    std::uint32_t root() const { return _root; }
    const char* key(std::uint32_t slot) const { return _keys[slot]; }
    std::uint32_t left(std::uint32_t slot) const { return _children[slot][0]; }
    std::uint32_t right(std::uint32_t slot) const { return _children[slot][1]; }
    std::uint32_t parent(std::uint32_t slot) const { return _parents[slot]; }
    int balance(std::uint32_t slot) const { return _balance[slot]; }
    // Calls visit(address) for every string in ascending address order.
    template <typename Visit>
    void for_each_in_order(Visit&& visit) const {
        for (std::uint32_t s = leftmost(_root); s != none; s = successor(s)) visit(static_cast<const char*>(_keys[s]));
    }

private:
    using children_pair = std::array<std::uint32_t, 2>;  // left, right

    void register_string(char* address);
    void grow();
    std::uint32_t find(const char* address) const;
    std::uint32_t leftmost(std::uint32_t slot) const;
    std::uint32_t successor(std::uint32_t slot) const;
    bool is_left_child(std::uint32_t slot) const;
    void replace_child(std::uint32_t parent, std::uint32_t old_child, std::uint32_t new_child);
    void rotate_left(std::uint32_t slot);
    void rotate_right(std::uint32_t slot);
    std::uint32_t rebalance(std::uint32_t slot);
    void rebalance_after_insert(std::uint32_t slot, int delta);
    void rebalance_after_remove(std::uint32_t slot, int delta);
    void remove(std::uint32_t slot);
    void unlink(std::uint32_t slot);
    void move_slot(std::uint32_t from, std::uint32_t to);

    std::unique_ptr<char*[]> _keys;              // owned string per slot
    std::unique_ptr<bool[]> _marks;              // in-use mark per slot
    std::unique_ptr<std::int8_t[]> _balance;     // AVL balance factor per slot
    std::unique_ptr<children_pair[]> _children;  // left and right child per slot
    std::unique_ptr<std::uint32_t[]> _parents;   // parent per slot, none for the root
    std::uint32_t _count = 0;                    // slots in use: 0 .. _count - 1
    std::uint32_t _capacity = 0;                 // slots allocated
    std::uint32_t _root = none;
};

}  // namespace ink::runtime::internal
