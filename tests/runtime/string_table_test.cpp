/*
 * Tests the string table from two sides: its answers as a collection of strings, and the shape of
 * the AVL tree underneath, read slot by slot. Strings are keyed by address, not by content, so
 * equal texts are separate entries. A collection runs as clear_marks, mark, collect, and new
 * strings start out marked, so they survive a collect that no clear came before. The random test
 * repeats that cycle and compares the table with a std::set of the same pointers.
 */
#include "runtime/impl/string_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <vector>

namespace ink::runtime::internal {
namespace {

constexpr std::uint32_t none = string_table::none;

// Height of the subtree at `slot`, checking on the way every invariant of
// the tree: parent links, key order, balance factors within -1..+1 and equal
// to the real height difference. Returns -1 on a broken invariant.
int checked_height(const string_table& table, std::uint32_t slot, const char* low, const char* high) {
    if (slot == none) return 0;
    // The keys are pointers into unrelated allocations, for which a plain < gives no guaranteed
    // order; std::less does.
    std::less<const char*> below;
    const char* key = table.key(slot);
    // Null means no bound on that side. The bounds are passed down from all ancestors, so a key on
    // the wrong side of a distant ancestor is caught, not just one on the wrong side of its
    // parent.
    if ((low && !below(low, key)) || (high && !below(key, high))) return -1;
    for (std::uint32_t child : {table.left(slot), table.right(slot)}) {
        if (child != none && table.parent(child) != slot) return -1;
    }
    int left = checked_height(table, table.left(slot), low, key);
    int right = checked_height(table, table.right(slot), key, high);
    // Must come before the balance check: two broken subtrees both give -1, and their difference
    // of 0 would look balanced.
    if (left < 0 || right < 0) return -1;
    // The balance is left height minus right height, so heights 2 and 1 must be stored as +1.
    if (table.balance(slot) != left - right || std::abs(left - right) > 1) return -1;
    return 1 + std::max(left, right);
}

// The table's own view agrees with a plain set of the strings it should hold.
void expect_consistent(const string_table& table, const std::set<const char*, std::less<const char*>>& model) {
    if (table.root() != none) {
        EXPECT_EQ(table.parent(table.root()), none);
    }
    EXPECT_GE(checked_height(table, table.root(), nullptr, nullptr), 0) << "AVL invariants broken";
    std::vector<const char*> in_order;
    table.for_each_in_order([&](const char* s) { in_order.push_back(s); });
    // The set uses the same std::less order, so one comparison covers missing, extra and misplaced
    // strings.
    EXPECT_EQ(in_order, std::vector<const char*>(model.begin(), model.end()));
    EXPECT_EQ(table.size(), model.size());
    // Slots are dense: every used slot is reachable by its key.
    for (std::uint32_t slot = 0; slot < table.size(); ++slot) EXPECT_EQ(table.index_of(table.key(slot)), slot);
}

TEST(string_table, create_and_duplicate_register_marked_strings) {
    string_table table;
    char* made = table.create(4);
    // Copies four bytes so that the terminator is included; create(4) hands out room to be filled
    // by the caller.
    std::memcpy(made, "abc", 4);
    char* copy = table.duplicate("hello");
    EXPECT_STREQ(copy, "hello");
    EXPECT_NE(copy, static_cast<const char*>("hello"));
    EXPECT_TRUE(table.contains(made));
    EXPECT_TRUE(table.is_marked(copy));
    EXPECT_EQ(table.size(), 2u);
}

TEST(string_table, grows_by_half_but_to_at_least_five) {
    struct example {
        std::uint32_t capacity;
        std::uint32_t strings;
        std::uint32_t grown;
    };
    // Halves round down: 5 grows to 7. From 2, half more would be 3, so the minimum of 5 applies.
    // The row with 10 grows twice, to 15 at the 11th string and to 22 at the 16th.
    const example examples[] = {{100, 101, 150}, {2, 3, 5}, {0, 1, 5}, {5, 6, 7}, {10, 16, 22}};
    for (const example& e : examples) {
        string_table table(e.capacity);
        for (std::uint32_t i = 0; i + 1 < e.strings; ++i) table.duplicate("x");
        // Before the last string the table must be exactly full, or the next insert would not show
        // a growth step; for the row with 10 that is 15.
        EXPECT_EQ(table.capacity(), std::max(e.capacity, e.strings - 1));
        table.duplicate("x");
        EXPECT_EQ(table.capacity(), e.grown) << e.capacity;
    }
}

TEST(string_table, marking_ignores_unregistered_addresses) {
    string_table table;
    char* mine = table.duplicate("mine");
    table.clear_marks();
    static const char story_text[] = "from the story";
    // Marking an address the table does not know must neither register it nor mark another string.
    table.mark(story_text);
    EXPECT_FALSE(table.contains(story_text));
    EXPECT_FALSE(table.is_marked(mine));
    table.mark(mine);
    EXPECT_TRUE(table.is_marked(mine));
}

TEST(string_table, collect_frees_exactly_the_unmarked) {
    string_table table;
    char* a = table.duplicate("a");
    char* b = table.duplicate("b");
    char* c = table.duplicate("c");
    table.clear_marks();
    table.mark(a);
    table.mark(c);
    table.collect();
    expect_consistent(table, {a, c});
    // Looks b up by address only; its characters are gone after the collection and must not be
    // read.
    EXPECT_FALSE(table.contains(b));
    EXPECT_STREQ(a, "a");
    EXPECT_STREQ(c, "c");
}

TEST(string_table, collect_with_nothing_marked_empties_the_table) {
    string_table table;
    for (int i = 0; i < 20; ++i) table.duplicate("x");
    table.clear_marks();
    table.collect();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.root(), none);
    char* again = table.duplicate("again");  // usable after emptying
    expect_consistent(table, {again});
}

TEST(string_table, new_strings_survive_a_collection_without_clear) {
    string_table table;
    char* a = table.duplicate("a");
    table.collect();
    expect_consistent(table, {a});
}

TEST(string_table, index_of_and_at_index_agree) {
    string_table table;
    char* a = table.duplicate("a");
    char* b = table.duplicate("b");
    EXPECT_EQ(table.at_index(table.index_of(a)), a);
    EXPECT_EQ(table.at_index(table.index_of(b)), b);
    EXPECT_EQ(table.index_of("elsewhere"), none);
    // With two strings the valid indexes are 0 and 1, so 2 is the first one out of range.
    EXPECT_THROW((void)table.at_index(2), std::runtime_error);
}

// Random inserts and collections of random subsets, checked against a set
// after every step: rotations, two-child removals and slot moves all occur.
TEST(string_table, stays_a_valid_avl_tree_through_random_work) {
    std::mt19937 random(12345);
    for (int round = 0; round < 20; ++round) {
        // Starting at 3 slots makes the table grow during the run as well.
        string_table table(3);
        std::set<const char*, std::less<const char*>> model;
        for (int cycle = 0; cycle < 15; ++cycle) {
            int inserts = static_cast<int>(random() % 40);
            for (int i = 0; i < inserts; ++i) model.insert(table.duplicate("s"));
            expect_consistent(table, model);
            table.clear_marks();
            std::set<const char*, std::less<const char*>> kept;
            for (const char* s : model) {
                // Keeps about one string in three, so each collection removes many nodes from all
                // over the tree.
                if (random() % 3 == 0) {
                    table.mark(s);
                    kept.insert(s);
                }
            }
            table.collect();
            model = kept;
            expect_consistent(table, model);
            // The EXPECT checks do not end the test, so this stops at the first broken state
            // instead of reporting it again in later cycles.
            if (HasFailure()) return;
        }
    }
}

}  // namespace
}  // namespace ink::runtime::internal
