// The list table: definitions, the operations on the A/B example lists
// (A: x = 1, y = 3; B: z = 2, w = 3), a set model over every pair of lists,
// printing order, names, handles, collection and the snapshot record.

#include "runtime/impl/list_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ink::runtime::internal {
namespace {

// Test-side description of one flag. Its place in the owning vector becomes its position inside
// the list, while value is the number the story gives it; the two are independent, so y of list A
// has position 1 and value 3.
struct flag_definition {
    std::string name;
    int value;
};
// One list and its flags in declaration order. The index of a definition in the outer vector is
// the list number the table reports, and metadata() writes that index into the section.
struct list_definition {
    std::string name;
    std::vector<flag_definition> flags;
};

// Writes a 16-bit half low byte first, which goes with the byte order argument 1 that the fixture
// passes to the table. Negative input comes out as two's complement: -1 becomes FF FF, and 258
// becomes 02 01.
void put_half(std::vector<unsigned char>& bytes, int half) {
    bytes.push_back(static_cast<unsigned char>(half & 0xFF));
    bytes.push_back(static_cast<unsigned char>((half >> 8) & 0xFF));
}

// Names are stored with a closing zero byte and no length, so a name must not contain a zero
// itself.
void put_text(std::vector<unsigned char>& bytes, const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}

// The list metadata section as a story file holds it.
std::vector<unsigned char> metadata(const std::vector<list_definition>& lists) {
    // Each flag becomes one record: list index, flag value, the list name if it is the first flag
    // of its list, then the flag name. For the A/B lists that is 8 + 6 + 8 + 6 bytes and a 4-byte
    // end mark, 32 in all. A definition without flags writes no record, so its name would not
    // reach the section.
    std::vector<unsigned char> bytes;
    for (std::size_t l = 0; l < lists.size(); ++l) {
        for (std::size_t f = 0; f < lists[l].flags.size(); ++f) {
            put_half(bytes, static_cast<int>(l));
            put_half(bytes, lists[l].flags[f].value);
            if (f == 0) put_text(bytes, lists[l].name);
            put_text(bytes, lists[l].flags[f].name);
        }
    }
    // Two halves of -1 close the section. Both are needed: a record whose first half alone is -1
    // is read as a flag of no list, as one of the malformed cases below shows.
    put_half(bytes, -1);
    put_half(bytes, -1);
    return bytes;
}

// Owns the encoded section and the table built from it, and translates between short text
// descriptions and list ids so that the tests can be written as tables of strings.
class table_fixture {
public:
    explicit table_fixture(const std::vector<list_definition>& lists)
        : bytes(metadata(lists)),
          table(bytes.data(), bytes.data() + bytes.size(), 1) {}

    // "x z" is the list of those flags; names after '|' are lists it belongs
    // to without holding a flag of them ("| A" is the empty list of A).
    list_id build(const std::string& description) {
        // Starts from a fresh empty list and replaces the id with the result of each add_flag. The
        // lists made on the way stay in the table unreferenced, so one call can take up several
        // instances, which matters to the tests that count or collect them.
        list_id list = table.create();
        std::istringstream words(description);
        bool memberships = false;
        for (std::string word; words >> word;) {
            if (word == "|") {
                memberships = true;
                continue;
            }
            // find_list() gives a flag with the list number and position -1. Adding that makes the
            // result belong to the list without holding a flag of it, so "x | B" holds x and
            // belongs to both A and B.
            list = table.add_flag(list, memberships ? table.find_list(word) : flag(word));
        }
        return list;
    }

    // Accepts a bare name such as "w" or a qualified one such as "B.w", as find_flag() does.
    list_flag flag(const std::string& name) const {
        const auto found = table.find_flag(name);
        // A misspelled name in a test stops that test with the name in the message, instead of
        // dereferencing an empty optional.
        if (!found) throw std::runtime_error("test names an unknown flag " + name);
        return *found;
    }

    // The flags a list holds in declaration order, then '|' and every list it
    // belongs to: the inverse of build().
    std::string describe(list_id list) const {
        // Every flag is followed by a space, so the bar needs none before it. A list with x and z
        // gives "x z | A B", the empty list of A gives "| A", and a list belonging nowhere gives
        // just "|".
        std::string text;
        table.for_each_named_flag([&](list_flag flag, const char* name) {
            if (table.has_flag(list, flag)) text += std::string(name) + " ";
        });
        text += "|";
        for (int l = 0; l < table.list_count(); ++l)
            if (table.belongs_to(list, l)) text += std::string(" ") + table.list_name(l);
        return text;
    }

    // Must stay declared before table: members are initialised in declaration order, and the
    // table's constructor reads this buffer. The reverse order of destruction also keeps the bytes
    // alive until the table is gone.
    std::vector<unsigned char> bytes;
    list_table table;
};

// The values are chosen so that value, position and declaration order can be told apart: z (2)
// lies between x (1) and y (3), and y and w share the value 3, which gives a tie across lists.
const std::vector<list_definition> ab_lists = {{"A", {{"x", 1}, {"y", 3}}}, {"B", {{"z", 2}, {"w", 3}}}};

// Builds a flag from raw numbers without asking a table, so it can also make invalid ones.
// Position -1 stands for a list with no particular flag, the form find_list() returns.
list_flag flag_at(int list, int position) {
    return {static_cast<std::int16_t>(list), static_cast<std::int16_t>(position)};
}

TEST(ListTableDefinitions, ReadsListsFlagsAndValues) {
    table_fixture ab(ab_lists);
    const list_table& table = ab.table;
    EXPECT_TRUE(table.valid());
    ASSERT_EQ(table.list_count(), 2);
    ASSERT_EQ(table.flag_count(), 4);
    EXPECT_STREQ(table.list_name(0), "A");
    EXPECT_STREQ(table.list_name(1), "B");
    EXPECT_EQ(table.flags_in_list(1), 2);
    EXPECT_STREQ(table.flag_name(flag_at(1, 1)), "w");
    EXPECT_EQ(table.flag_value(flag_at(1, 1)), 3);
    // The global index counts through the lists in order: the two flags of A come first, so
    // position 1 of B is 2 + 1 = 3.
    EXPECT_EQ(table.global_index(flag_at(1, 1)), 3);
    EXPECT_THROW(table.global_index(flag_at(2, 0)), std::runtime_error);
}

TEST(ListTableDefinitions, StoryWithoutListsIsNotValid) {
    // Null pointers mean a story that has no list section, which is accepted and gives an empty
    // table. An empty but non-null range is refused instead, as the truncation test shows with
    // length 0.
    const list_table table(nullptr, nullptr, 1);
    EXPECT_FALSE(table.valid());
    EXPECT_EQ(table.list_count(), 0);
    EXPECT_THROW(table.find_list("A"), std::runtime_error);
}

TEST(ListTableDefinitions, SwapsHalvesOfTheOtherByteOrder) {
    // List 0 "L" with flag "f" of value 0x0102, written big-endian.
    const std::vector<unsigned char> bytes = {0, 0, 1, 2, 'L', 0, 'f', 0, 0xFF, 0xFF, 0xFF, 0xFF};
    // 0x0100 is the 1 used elsewhere with its two bytes exchanged, and it tells the table to swap
    // every half. The value bytes 1, 2 would read as 0x0201 low byte first and must come out as
    // 0x0102. The end mark of FF bytes is the same in either order.
    const list_table table(bytes.data(), bytes.data() + bytes.size(), 0x0100);
    ASSERT_EQ(table.flag_count(), 1);
    EXPECT_EQ(table.flag_value(flag_at(0, 0)), 0x0102);
}

TEST(ListTableDefinitions, MalformedSectionsFail) {
    const std::vector<unsigned char> whole = metadata(ab_lists);
    // The story file's own reader decodes the section for the table.
    const char* const truncated = "Story file truncated: list metadata runs past the end of the file";
    // One damaged section, a label for the failure trace, and the exact message the constructor
    // has to throw.
    struct broken {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* message;
    };
    // The first case drops just the 4-byte end mark. The second keeps 0, 0, 1, 0, 'A', so the list
    // name has no closing zero. The third holds one half of the two that a record or end mark
    // needs. The fourth opens with list 1 where list 0 is due, and the last opens with list -1 but
    // value 1, which is therefore not an end mark.
    const std::vector<broken> cases = {
        {"no terminator", std::vector<unsigned char>(whole.begin(), whole.end() - 4), truncated},
        {"name cut short", std::vector<unsigned char>(whole.begin(), whole.begin() + 5), truncated},
        {"word cut short", {0xFF, 0xFF}, truncated},
        {"flag before any list",
         {1, 0, 1, 0, 'L', 0, 'f', 0, 0xFF, 0xFF, 0xFF, 0xFF},
         "Story file corrupt: list metadata names its lists out of order"},
        {"flag of no list before the first list",
         {0xFF, 0xFF, 1, 0, 'f', 0, 0, 0, 1, 0, 'L', 0, 'g', 0, 0xFF, 0xFF, 0xFF, 0xFF},
         "List metadata section starts with a flag of no list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            list_table table(c.bytes.data(), c.bytes.data() + c.bytes.size(), 1);
            // Reached when the constructor did not throw; without it a section that loads by
            // mistake would let the case pass.
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// Every cut of a good section stops inside the given bytes (run under the
// sanitizers, a read past them would be reported).
TEST(ListTableDefinitions, EveryTruncationIsRefused) {
    const std::vector<unsigned char> whole = metadata(ab_lists);
    // The loop stops before the full size, since the whole section is the one length that must
    // load. Cuts that fall exactly between two records fail as well, because the end mark is then
    // absent.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        // An allocation of exactly length bytes puts the end of the buffer at the cut, so a
        // sanitizer can notice a read of even one byte too many. Reading from the larger vector
        // would hide it. For length 0 the pointer is still not null.
        const auto cut = std::make_unique<unsigned char[]>(length);
        std::copy(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length), cut.get());
        EXPECT_THROW(list_table(cut.get(), cut.get() + length, 1), std::runtime_error) << "length " << length;
    }
}

// ---- Builders on the A/B lists ----

struct builder_case {
    const char* operation;
    // Usually a description for build(). For add_flags it must be a single flag name, and for the
    // operations that start from a flag alone it is left empty.
    std::string left;
    std::string right;  // a list, a flag name or a number, as the operation takes
    // The result in the form describe() prints, memberships included, so a case fails if the flags
    // are right but the lists it belongs to are not.
    std::string expected;
};

// Maps the operation name of a case to the table call and decodes the right operand as that call
// needs it: a description, a flag name, an integer or a pair of bounds.
list_id run_builder(table_fixture& ab, const builder_case& c) {
    list_table& t = ab.table;
    const std::string op = c.operation;
    // Built for every operation, even those that do not use it. An empty description yields a
    // plain empty list, and for add_flags the name "x" is a valid description as well as a flag
    // name, so this step does no harm there.
    const list_id left = ab.build(c.left);
    if (op == "union") return t.list_union(left, ab.build(c.right));
    if (op == "intersection") return t.intersection(left, ab.build(c.right));
    if (op == "difference") return t.difference(left, ab.build(c.right));
    if (op == "redefine") return t.redefine_list(left, ab.build(c.right));
    if (op == "add_flag") return t.add_flag(left, ab.flag(c.right));
    if (op == "remove_flag") return t.remove_flag(left, ab.flag(c.right));
    if (op == "add_int") return t.add_int(left, std::stoi(c.right));
    if (op == "subtract_int") return t.subtract_int(left, std::stoi(c.right));
    if (op == "all") return t.all(left);
    if (op == "invert") return t.invert(left);
    // The right operand holds two flag values, both inclusive: "2 3" on all four flags keeps z
    // (2), y (3) and w (3).
    if (op == "range") {
        std::istringstream bounds(c.right);
        int lowest = 0, highest = 0;
        bounds >> lowest >> highest;
        return t.range(left, lowest, highest);
    }
    if (op == "add_flags") return t.add_flags(ab.flag(c.left), ab.flag(c.right));
    if (op == "to_list") return t.to_list(ab.flag(c.right));
    if (op == "all_of_flag") return t.all_of_flag(ab.flag(c.right));
    if (op == "invert_flag") return t.invert_flag(ab.flag(c.right));
    // Throwing here makes a misspelled operation fail the test instead of silently checking
    // nothing.
    throw std::runtime_error("unknown operation in test table");
}

TEST(ListTableBuilders, ExampleListsTable) {
    // Integer steps go by value inside each list: x + 2 finds 3, which is y, while x + 1 finds no
    // flag. So "x z" plus 1 loses x, turns z into w, and drops A. If no flag is left, difference
    // and the integer steps keep the memberships, giving "| A", whereas intersection of x with z
    // and inverting a full list give "|". Adding 0 gives an empty list and not a copy.
    const std::vector<builder_case> cases = {
        {"union", "x", "z", "x z | A B"},
        {"union", "| A", "| B", "| A B"},
        {"intersection", "x y", "y z", "y | A"},
        {"intersection", "x", "z", "|"},
        {"difference", "x y", "x", "y | A"},
        {"difference", "x", "x", "| A"},
        {"difference", "x z", "z", "x | A"},
        {"difference", "z", "x", "z | B"},
        {"redefine", "x", "", "| A"},
        {"redefine", "x", "z", "z | B"},
        {"add_flag", "x", "w", "x w | A B"},
        {"add_flag", "x", "x", "x | A"},
        {"remove_flag", "x y", "y", "x | A"},
        {"remove_flag", "x", "x", "| A"},
        {"remove_flag", "x z", "z", "x | A"},
        {"remove_flag", "x", "z", "x | A"},
        {"add_int", "x", "2", "y | A"},
        {"add_int", "x", "5", "| A"},
        {"add_int", "x z", "1", "w | B"},
        {"add_int", "y", "-2", "x | A"},
        {"add_int", "x", "-2", "| A"},
        {"add_int", "x", "0", "| A"},
        {"subtract_int", "y", "2", "x | A"},
        {"subtract_int", "x", "-2", "y | A"},
        {"subtract_int", "y w", "1", "z | B"},
        {"all", "| A", "", "x y | A"},
        {"all", "y z", "", "x y z w | A B"},
        {"invert", "x", "", "y | A"},
        {"invert", "x y", "", "|"},
        {"invert", "| B", "", "z w | B"},
        {"range", "x y z w", "2 3", "y z w | A B"},
        {"range", "x y z w", "1 2", "x z | A B"},
        {"range", "x", "2 3", "| A"},
        {"add_flags", "x", "z", "x z | A B"},
        {"to_list", "", "y", "y | A"},
        {"all_of_flag", "", "z", "z w | B"},
        {"invert_flag", "", "x", "y | A"},
    };
    // All cases share one table, so later cases also run among the instances that earlier ones
    // left behind.
    table_fixture ab(ab_lists);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " (" + c.left + ") (" + c.right + ")");
        EXPECT_EQ(ab.describe(run_builder(ab, c)), c.expected);
    }
}

TEST(ListTableBuilders, OperandsNeverChange) {
    table_fixture ab(ab_lists);
    list_table& t = ab.table;
    const list_id xy = ab.build("x y");
    const list_id x = ab.build("x");
    // The results are dropped on purpose; what counts is that the ids passed in still describe the
    // same lists afterwards. Ids are shared freely, so an operation that edited its operand in
    // place would change every holder of that id.
    t.difference(xy, x);
    t.remove_flag(xy, ab.flag("y"));
    t.add_flag(x, ab.flag("z"));
    t.invert(x);
    EXPECT_EQ(ab.describe(xy), "x y | A");
    EXPECT_EQ(ab.describe(x), "x | A");
}

TEST(ListTableBuilders, NullFlagAddsAndBuildsNothing) {
    table_fixture ab(ab_lists);
    list_table& t = ab.table;
    // The null flag names no list at all, so nothing is added, not even a membership. Position -1
    // in list 1 does name a list, and to_list() turns it into the empty list of B.
    EXPECT_EQ(ab.describe(t.add_flag(ab.build("x"), null_flag)), "x | A");
    EXPECT_EQ(ab.describe(t.to_list(null_flag)), "|");
    EXPECT_EQ(ab.describe(t.all_of_flag(null_flag)), "|");
    EXPECT_EQ(ab.describe(t.invert_flag(null_flag)), "|");
    EXPECT_EQ(ab.describe(t.to_list(flag_at(1, -1))), "| B");
}

// ---- Flags ----

TEST(ListTableFlags, FlagArithmeticAndLookups) {
    table_fixture ab(ab_lists);
    const list_table& t = ab.table;
    const list_flag x = ab.flag("x"), y = ab.flag("y"), z = ab.flag("z"), w = ab.flag("w");
    // Arithmetic looks for a flag with the resulting value in the same list, not for a
    // neighbouring position: x has value 1, and 1 + 2 = 3 is y, the very next position.
    EXPECT_EQ(t.flag_add_int(x, 2), y);
    EXPECT_EQ(t.flag_add_int(z, 1), w);
    // Stepping to a value that no flag has, here 3 + 1 = 4, keeps the list number and sets the
    // position to -1. A further step from there stays put, and the null flag likewise stays null.
    EXPECT_EQ(t.flag_add_int(y, 1), flag_at(0, -1));
    EXPECT_EQ(t.flag_subtract_int(y, 2), x);
    EXPECT_EQ(t.flag_add_int(null_flag, 1), null_flag);
    EXPECT_EQ(t.flag_add_int(flag_at(0, -1), 1), flag_at(0, -1));
    EXPECT_EQ(t.flag_from_value(0, 3), y);
    EXPECT_EQ(t.flag_from_value(0, 7), flag_at(0, -1));
    EXPECT_FALSE(t.flag_valid(flag_at(0, -1)));
    EXPECT_FALSE(t.flag_valid(null_flag));
    EXPECT_FALSE(t.flag_valid(flag_at(2, 0)));
    EXPECT_TRUE(t.flag_valid(w));
    EXPECT_EQ(t.flag_name(flag_at(0, -1)), nullptr);
    // Asking for the value of a position past the end answers -1 instead of throwing, unlike
    // global_index() and the operations that take a flag as operand.
    EXPECT_EQ(t.flag_value(flag_at(0, 5)), -1);
}

TEST(ListTableFlags, FlagAgainstList) {
    table_fixture ab(ab_lists);
    const list_table& t = ab.table;
    const list_id xz = ab.build("x z");
    EXPECT_EQ(t.intersect_flag(xz, ab.flag("z")), ab.flag("z"));
    // The two misses differ: intersecting with an absent flag gives the null flag, while taking a
    // held flag away, in the next line, leaves position -1 and so remembers the list.
    EXPECT_EQ(t.intersect_flag(xz, ab.flag("y")), null_flag);
    EXPECT_EQ(t.flag_minus_list(ab.flag("x"), xz), flag_at(0, -1));
    EXPECT_EQ(t.flag_minus_list(ab.flag("y"), xz), ab.flag("y"));
    // Belonging to A is not enough: neither the null flag nor the bare list form counts as held,
    // even though this list does belong to A.
    EXPECT_FALSE(t.has_flag(xz, null_flag));
    EXPECT_FALSE(t.has_flag(xz, flag_at(0, -1)));
}

TEST(ListTableFlags, InitialListWords) {
    table_fixture ab(ab_lists);
    const list_table& t = ab.table;
    // Packs a pair as the story's initial values do. The second half carries the flag's value and
    // not its position, so word(0, 3) has to resolve to y at position 1.
    const auto word = [](int list, int value) { return flag_at(list, value).packed(); };
    EXPECT_EQ(t.from_instance_word(word(0, 3)), ab.flag("y"));
    EXPECT_EQ(t.from_instance_word(word(1, 2)), ab.flag("z"));
    EXPECT_EQ(t.from_instance_word(word(0, 7)), flag_at(0, -1));
    // Negative list numbers below -1 stand for an empty list: -2 is list 0 and -3 is list 1, so
    // the list is -2 minus the number. By the same rule -4 would be list 2, which does not exist
    // here and therefore throws. A pair of -1 is the null flag.
    EXPECT_EQ(t.from_instance_word(word(-3, 0)), flag_at(1, -1));
    EXPECT_EQ(t.from_instance_word(word(-2, 0)), flag_at(0, -1));
    EXPECT_EQ(t.from_instance_word(word(-1, -1)), null_flag);
    EXPECT_THROW(t.from_instance_word(word(2, 1)), std::runtime_error);
    EXPECT_THROW(t.from_instance_word(word(-4, 0)), std::runtime_error);
}

// ---- Queries ----

TEST(ListTableQueries, ExampleListEdgeCases) {
    table_fixture ab(ab_lists);
    const list_table& t = ab.table;
    // The count covers flags alone, so the empty list of A counts 0 just as a list belonging
    // nowhere does.
    EXPECT_EQ(t.count(ab.build("")), 0);
    EXPECT_EQ(t.count(ab.build("| A")), 0);
    EXPECT_EQ(t.count(ab.build("x y w")), 3);
    EXPECT_TRUE(t.equal_flag(ab.build("x"), ab.flag("x")));
    EXPECT_FALSE(t.equal_flag(ab.build("x y"), ab.flag("x")));
    // Equality compares memberships too. This list holds exactly x but also belongs to B, so it
    // differs from the flag x, and for the same reason "| A" is not equal to "" two lines below.
    EXPECT_FALSE(t.equal_flag(ab.build("x | B"), ab.flag("x")));
    EXPECT_TRUE(t.equal_flag(ab.build(""), null_flag));
    EXPECT_FALSE(t.equal(ab.build("| A"), ab.build("")));
    EXPECT_TRUE(t.equal(ab.build("x z"), ab.build("z x")));
    // Containment also looks at memberships: "x z" belongs to B through z and so contains the
    // empty list of B, while "x" alone does not.
    EXPECT_TRUE(t.contains_all(ab.build("x z"), ab.build("| B")));
    EXPECT_FALSE(t.contains_all(ab.build("x"), ab.build("| B")));
}

TEST(ListTableQueries, MinimumAndMaximumPackValuesNotPositions) {
    table_fixture ab(ab_lists);
    const list_table& t = ab.table;
    // The second half of the result is the flag's value. The lowest of y (3) and z (2) is z,
    // reported as list 1 with 2, although z sits at position 0. Such a result must not be handed
    // to calls that expect a position; B has no position 2.
    EXPECT_EQ(t.min(ab.build("y z")), flag_at(1, 2));
    EXPECT_EQ(t.max(ab.build("x w")), flag_at(1, 3));
    EXPECT_EQ(t.max(ab.build("y w")), flag_at(0, 3));  // a tie keeps the earlier list
    EXPECT_EQ(t.min(ab.build("x z")), flag_at(0, 1));
    EXPECT_EQ(t.min(ab.build("| A")), null_flag);
    EXPECT_EQ(t.max(ab.build("")), null_flag);
}

// Every pair of lists over x, y, z, w (each list belonging to the lists of
// its flags) against a plain set model.
TEST(ListTableQueries, AgreesWithASetModel) {
    table_fixture ab(ab_lists);
    list_table& t = ab.table;
    const std::vector<std::string> names = {"x", "y", "z", "w"};
    // Runs parallel to names. Pairs compare by value first and list second, which is the printing
    // order: x (1, 0), z (2, 1), y (3, 0), w (3, 1).
    const std::vector<std::pair<int, int>> value_and_list = {{1, 0}, {3, 0}, {2, 1}, {3, 1}};
    // Bit i of the number selects names[i], so 5 builds "x z". No bare memberships are added,
    // which keeps the list fully described by its set of flags.
    const auto build = [&](int bits) {
        std::string description;
        for (int i = 0; i < 4; ++i)
            if (bits & (1 << i)) description += names[i] + " ";
        return ab.build(description);
    };
    const auto model_text = [&](const std::set<int>& flags) {
        std::vector<int> order(flags.begin(), flags.end());
        std::sort(order.begin(), order.end(), [&](int a, int b) { return value_and_list[a] < value_and_list[b]; });
        std::string text;
        for (int i : order) text += (text.empty() ? "" : ", ") + names[i];
        return text;
    };
    // Reads the flags back through has_flag() and ignores memberships, because the model has no
    // counterpart for them.
    const auto flags_of = [&](list_id list) {
        std::set<int> flags;
        for (int i = 0; i < 4; ++i)
            if (t.has_flag(list, ab.flag(names[i]))) flags.insert(i);
        return flags;
    };
    for (int a_bits = 0; a_bits < 16; ++a_bits) {
        for (int b_bits = 0; b_bits < 16; ++b_bits) {
            SCOPED_TRACE(::testing::Message() << "a " << a_bits << ", b " << b_bits);
            std::set<int> a_model, b_model;
            for (int i = 0; i < 4; ++i) {
                if (a_bits & (1 << i)) a_model.insert(i);
                if (b_bits & (1 << i)) b_model.insert(i);
            }
            std::set<int> both, either, only_a;
            // The standard set algorithms need sorted input, which std::set provides by its order.
            std::set_intersection(a_model.begin(), a_model.end(), b_model.begin(), b_model.end(),
                                  std::inserter(both, both.end()));
            std::set_union(a_model.begin(), a_model.end(), b_model.begin(), b_model.end(),
                           std::inserter(either, either.end()));
            std::set_difference(a_model.begin(), a_model.end(), b_model.begin(), b_model.end(),
                                std::inserter(only_a, only_a.end()));
            const list_id a = build(a_bits), b = build(b_bits);
            EXPECT_EQ(flags_of(t.list_union(a, b)), either);
            EXPECT_EQ(flags_of(t.intersection(a, b)), both);
            EXPECT_EQ(flags_of(t.difference(a, b)), only_a);
            // Matches plain set inclusion just because each list belongs to exactly the lists of
            // its flags; a bare membership on the right would make the two disagree.
            EXPECT_EQ(t.contains_all(a, b),
                      std::includes(a_model.begin(), a_model.end(), b_model.begin(), b_model.end()));
            EXPECT_EQ(t.equal(a, b), a_model == b_model);
            EXPECT_EQ(t.count(a), static_cast<int>(a_model.size()));
            EXPECT_EQ(t.to_string(a), model_text(a_model));
        }
        // Nothing is marked between these two calls, so the lists of the last 16 pairs are
        // released and the table need not keep growing through all 256. That is allowed here
        // because a and b are rebuilt for each pair.
        t.clear_usage();
        t.collect();
    }
}

// ---- Text ----

TEST(ListTableText, PrintsInValueOrderTiesInListOrder) {
    table_fixture ab(ab_lists);
    const list_table& t = ab.table;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"x y z w", "x, z, y, w"}, {"y w", "y, w"}, {"w y", "y, w"}, {"z", "z"}, {"| A", ""}, {"", ""}};
    for (const auto& [description, text] : cases) {
        SCOPED_TRACE(description);
        const list_id list = ab.build(description);
        EXPECT_EQ(t.to_string(list), text);
        // Asserted and not just expected: the buffer below is sized from the expected text, and a
        // longer one would be written past its end.
        ASSERT_EQ(t.text_length(list), text.size());
        // One extra '#' lies behind the text. It must survive, which shows that write_text() adds
        // no closing zero and stops at the pointer it returns.
        std::string written(text.size() + 1, '#');
        EXPECT_EQ(t.write_text(written.data(), list), written.data() + text.size());
        EXPECT_EQ(written, text + "#");
    }
}

// Two lists of more than one word each, so that bit positions cross word
// boundaries: every flag goes in and comes out where it should.
TEST(ListTableText, WideListsCrossWordBoundaries) {
    std::vector<flag_definition> many, few;
    // Many gets values 1 to 40 and Few gets the even values 0 to 18, so the two overlap in value
    // and have to be interleaved when printed.
    for (int i = 0; i < 40; ++i) many.push_back({"m" + std::to_string(i), i + 1});
    for (int i = 0; i < 10; ++i) few.push_back({"f" + std::to_string(i), 2 * i});
    table_fixture wide({{"Many", many}, {"Few", few}});
    list_table& t = wide.table;
    list_id everything = t.create();
    // Each flag is put into a list by itself first, so a flag landing on a wrong bit shows up at
    // once, and is then merged into the running union.
    t.for_each_named_flag([&](list_flag flag, const char*) {
        const list_id single = t.to_list(flag);
        EXPECT_EQ(t.count(single), 1);
        EXPECT_TRUE(t.has_flag(single, flag));
        everything = t.list_union(everything, single);
    });
    EXPECT_EQ(t.count(everything), 50);
    // The values 17 to 19 belong to m16 (17), m17 (18), f9 (2 * 9 = 18) and m18 (19). The tie at
    // 18 goes to Many, the earlier list.
    EXPECT_EQ(t.to_string(t.range(everything, 17, 19)), "m16, m17, f9, m18");
    // Few is held completely and so contributes nothing to the inverse; what remains is m39, the
    // one flag missing from Many.
    EXPECT_EQ(t.count(t.invert(t.remove_flag(everything, wide.flag("m39")))), 1);
}

// The printing order step by step as its rule reads: each round scans every
// list from its first flag for the first one after the last printed pair.
std::string reference_text(const list_table& t, list_id list) {
    // Works through the public queries alone and shares no printing code with the table. Each
    // round prints one flag, and the printed pair of value and list rises every time, so the loop
    // must end.
    std::string text;
    bool printed_any = false;
    int last_value = 0, last_list = 0;
    for (;;) {
        int chosen_list = -1, chosen_value = 0;
        list_flag chosen{};
        for (int l = 0; l < t.list_count(); ++l) {
            if (!t.belongs_to(list, l)) continue;
            for (int position = 0; position < t.flags_in_list(l); ++position) {
                const list_flag flag = flag_at(l, position);
                const int value = t.flag_value(flag);
                if (!t.has_flag(list, flag)) continue;
                // After the first flag, a candidate must come later by value, or by list if the
                // value is equal. For "y w", y is printed as (3, 0), and w then qualifies with the
                // same value because its list 1 is greater than 0.
                if (printed_any && !(value > last_value || (value == last_value && l > last_list))) continue;
                // A strict comparison keeps the earlier list on a tie, since the lists are visited
                // in rising order.
                if (chosen_list < 0 || value < chosen_value) chosen_list = l, chosen_value = value, chosen = flag;
                // A list offers just its first qualifying flag, not its lowest. With values in any
                // order this shows: a single list holding 5 and then 2 prints the 5, after which
                // the 2 no longer lies behind the last value and is left out.
                break;
            }
        }
        if (chosen_list < 0) return text;
        text += (printed_any ? ", " : "") + std::string(t.flag_name(chosen));
        printed_any = true;
        last_value = chosen_value;
        last_list = chosen_list;
    }
}

// Random definitions, with values rising inside each list or in any order,
// and random lists: the printed text always matches the reference.
TEST(ListTableText, PrintingMatchesTheRuleStepByStep) {
    // The fixed seed makes every run produce the same definitions and lists, so the trace of
    // rising, round and sample is enough to find a failing case again.
    std::mt19937 random(20261215);
    for (const bool rising : {true, false}) {
        for (int round = 0; round < 20; ++round) {
            std::vector<list_definition> lists;
            const int list_total = 1 + static_cast<int>(random() % 20);
            for (int l = 0; l < list_total; ++l) {
                list_definition list{"L" + std::to_string(l), {}};
                const int flag_total = 1 + static_cast<int>(random() % 12);
                int value = static_cast<int>(random() % 4);
                for (int f = 0; f < flag_total; ++f) {
                    // Rising values grow by 1 to 3 per flag and so do not repeat inside a list.
                    // Otherwise each is drawn from 0 to 9, which gives falling and repeated
                    // values; a list of more than 10 flags must repeat one.
                    value = rising ? value + 1 + static_cast<int>(random() % 3) : static_cast<int>(random() % 10);
                    list.flags.push_back({"f" + std::to_string(l) + "_" + std::to_string(f), value});
                }
                lists.push_back(list);
            }
            table_fixture fixture(lists);
            list_table& t = fixture.table;
            for (int sample = 0; sample < 20; ++sample) {
                list_id list = t.create();
                t.for_each_named_flag([&](list_flag flag, const char*) {
                    // Each flag goes in with a chance of about one in three. The callback replaces
                    // the outer id, because add_flag() returns a new list.
                    if (random() % 3 == 0) list = t.add_flag(list, flag);
                });
                SCOPED_TRACE(::testing::Message()
                             << "rising " << rising << ", round " << round << ", sample " << sample);
                const std::string expected = reference_text(t, list);
                EXPECT_EQ(t.to_string(list), expected);
                EXPECT_EQ(t.text_length(list), expected.size());
            }
            t.clear_usage();
            t.collect();
        }
    }
}

// ---- Names ----

TEST(ListTableNames, FindsListsAndFlagsByWholeName) {
    // One list name is a prefix of the other, and both lists declare "shared", so that prefix
    // matches and ambiguous bare names are both put to the test.
    table_fixture named({{"Alpha", {{"a", 1}, {"shared", 2}}}, {"Al", {{"shared", 1}}}});
    const list_table& t = named.table;
    EXPECT_EQ(t.find_list("Alpha"), flag_at(0, -1));
    EXPECT_EQ(t.find_list("Al"), flag_at(1, -1));
    // A qualified name also finds its list; the part after the dot plays no role in which list is
    // returned.
    EXPECT_EQ(t.find_list("Al.shared"), flag_at(1, -1));
    // A bare name that several lists declare resolves to the earliest list. The qualified form is
    // needed to reach the one in Al.
    EXPECT_EQ(t.find_flag("shared"), flag_at(0, 1));
    EXPECT_EQ(t.find_flag("Al.shared"), flag_at(1, 0));
    // The list before the dot is known but has no such flag, so the answer is empty, even though
    // Alpha declares a. An unknown list before the dot throws instead, as the last line checks.
    EXPECT_EQ(t.find_flag("Al.a"), std::nullopt);
    EXPECT_EQ(t.find_flag("nothing"), std::nullopt);
    try {
        t.find_list("Alp");
        ADD_FAILURE() << "found a list by a prefix";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "No list with name found!");
    }
    EXPECT_THROW(t.find_flag("Q.a"), std::runtime_error);
}

TEST(ListTableNames, SameFlagByBareAndQualifiedName) {
    table_fixture ab(ab_lists);
    EXPECT_EQ(ab.table.find_flag("w"), ab.table.find_flag("B.w"));
}

// ---- Random ----

TEST(ListTableRandom, DrawAdvancesTheStateEvenForAnEmptyList) {
    table_fixture ab(ab_lists);
    const list_table& t = ab.table;
    std::uint32_t rng = 1;
    // The state is passed by reference and moves on even when there is nothing to pick, so later
    // draws do not depend on whether a list was empty. From 1 it becomes 1 * 1103515245 + 12345 =
    // 1103527590.
    EXPECT_EQ(t.random(ab.build("| A"), rng), null_flag);
    EXPECT_EQ(rng, 1103527590u);
    rng = 1;
    // 4 flags and state 1103527590 pick index floor(4 * state / 2^31) = 2: z.
    EXPECT_EQ(t.random(ab.build("x y z w"), rng), ab.flag("z"));
}

// ---- Failures on bad operands ----

TEST(ListTableFailures, RejectsIdsAndFlagsOutsideTheTable) {
    table_fixture ab(ab_lists);
    list_table& t = ab.table;
    const list_id x = ab.build("x");
    // The first id past the existing instances. It stays invalid only as long as no case creates a
    // list, which the count check at the end of the loop also guards.
    const list_id outside{static_cast<std::int32_t>(t.instance_count())};
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"List id out of range!", [&] { t.count(outside); }},
        {"List id out of range!", [&] { t.list_union(x, list_id{-1}); }},
        {"List id out of range!", [&] { t.to_string(outside); }},
        {"List flag out of range!", [&] { t.add_flag(x, flag_at(0, 2)); }},
        {"List flag out of range!", [&] { t.add_flag(x, flag_at(7, 0)); }},
        {"List flag out of range!", [&] { t.flag_add_int(flag_at(1, 9), 1); }},
        {"List flag out of range!", [&] { t.all_of_flag(flag_at(-5, 0)); }},
    };
    for (const auto& [message, operation] : cases) {
        SCOPED_TRACE(message);
        // Taken before each operation, since operands have to be checked before a new instance is
        // made; otherwise failed calls would leave unused lists behind.
        const std::uint32_t instances = t.instance_count();
        try {
            operation();
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), message);
        }
        EXPECT_EQ(t.instance_count(), instances) << "a failing operation created an instance";
    }
}

// ---- Collection ----

TEST(ListTableCollection, FreesUnmarkedKeepsMarkedAndPermanent) {
    table_fixture ab(ab_lists);
    list_table& t = ab.table;
    const list_id permanent = t.create_permanent();
    const list_id kept = ab.build("x");
    // Depends on kept but is not marked, so collection has to free it without touching the list it
    // was made from.
    const list_id dropped = t.add_flag(kept, ab.flag("z"));
    t.handle(kept);
    // The order matters: clearing after marking would wipe the marks, and collect() frees whatever
    // is neither marked nor permanent.
    t.clear_usage();
    t.mark_used(kept);
    t.mark_used(list_id{999});  // ignored
    t.collect();
    EXPECT_EQ(t.instance_state(permanent), list_table::state::permanent);
    EXPECT_EQ(t.instance_state(kept), list_table::state::used);
    EXPECT_EQ(t.instance_state(dropped), list_table::state::empty);
    // Handles do not outlive a collection, not even the one made for the kept list, so a reference
    // from handle() must not be used after collect().
    EXPECT_EQ(t.statistics().handles.size, 0u);
    EXPECT_EQ(ab.describe(dropped), "|");
    // The lowest freed instance is reused first, already empty.
    const std::uint32_t instances = t.instance_count();
    const list_id reused = t.create();
    // At most and not equal, because build() left its starting empty list unmarked as well, and
    // that slot may be the one reused.
    EXPECT_LE(reused.id, dropped.id);
    EXPECT_EQ(t.instance_count(), instances);
    EXPECT_EQ(ab.describe(reused), "|");
}

// ---- Handles ----

TEST(ListTableHandles, IterateAddRemove) {
    table_fixture ab(ab_lists);
    list_table& t = ab.table;
    const list_id original = ab.build("x y z");
    list_impl& handle = t.handle(original);
    // Walks from one iterator to another and writes each entry as list.flag, so that order and
    // list names are checked together.
    const auto visit = [](const list_interface::iterator& from, const list_interface::iterator& to) {
        std::string seen;
        for (auto it = from; !(it == to); ++it) seen += std::string((*it).list_name) + "." + (*it).flag_name + " ";
        return seen;
    };
    EXPECT_EQ(visit(handle.begin(), handle.end()), "A.x A.y B.z ");
    // Starting from a list name limits the walk to the flags of that list, though the end is the
    // ordinary end().
    EXPECT_EQ(visit(handle.begin("B"), handle.end()), "B.z ");
    EXPECT_TRUE(handle.contains("B.z"));
    EXPECT_FALSE(handle.contains("w"));
    // Changing a handle makes it refer to a new list: id() now gives "x z w", while the original
    // id still describes "x y z". A caller who wants the changed list must ask the handle for its
    // id again.
    handle.remove("y");
    handle.add("w");
    EXPECT_EQ(visit(handle.begin(), handle.end()), "A.x B.z B.w ");
    EXPECT_EQ(ab.describe(original), "x y z | A B");
    EXPECT_EQ(ab.describe(handle.id()), "x z w | A B");
    // A handle made before more were added still works.
    for (int i = 0; i < 20; ++i) t.handle(original);
    EXPECT_TRUE(handle.contains("w"));
}

TEST(ListTableHandles, EmptyListIteratesNothing) {
    table_fixture ab(ab_lists);
    list_impl& handle = ab.table.handle(ab.build("| B"));
    EXPECT_TRUE(handle.begin() == handle.end());
    // Naming a list that exists but that this one does not belong to gives an empty walk. A name
    // the table does not know at all throws, as the next test shows.
    EXPECT_TRUE(handle.begin("A") == handle.end());
}

TEST(ListTableHandles, UnknownNamesFailWithTheName) {
    table_fixture ab(ab_lists);
    list_impl& handle = ab.table.handle(ab.build("x"));
    // Messages are compared as whole strings, so spelling and punctuation are part of what is
    // checked. A missing flag carries its name in the text, while a missing list has a fixed
    // message.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { handle.contains("q"); }, "No flag with name found! q'"},
        {[&] { handle.add("q"); }, "No flag with name found to add! 'q'"},
        {[&] { handle.remove("q"); }, "No flag with name found to remove! 'q'"},
        {[&] { handle.begin("Q"); }, "No list with name found!"},
    };
    for (const auto& [operation, message] : cases) {
        try {
            operation();
            ADD_FAILURE() << "no failure for " << message;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
}

TEST(ListTableHandles, BaseInterfaceRefusesEveryOperation) {
    // A derived class that overrides nothing, so every call lands in the base. step() forwards to
    // next() from inside the class, with placeholder arguments that serve just to make the call.
    struct bare : list_interface {
        void step() const {
            const char* flag = nullptr;
            const char* list = nullptr;
            int place = 0;
            next(flag, list, place, false);
        }
    } handle;
    // The wording is not the same for every method, so each case carries its own text.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { handle.contains("x"); }, "Not implemented function from interfaces is called!"},
        {[&] { handle.add("x"); }, "Not implemented function from interface is called!"},
        {[&] { handle.remove("x"); }, "Not implemented function from interface is called!"},
        {[&] { handle.begin("A"); }, "Not implemented function from interface is called!"},
        {[&] { handle.begin(); }, "Not implemented function from interface is called!"},
        {[&] { handle.end(); }, "Not implemented function from interface is called!"},
        {[&] { handle.step(); }, "Not implemented funciton from interface is called!"},
    };
    for (const auto& [operation, message] : cases) {
        try {
            operation();
            ADD_FAILURE() << "no failure for " << message;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
}

// ---- Snapshot ----

TEST(ListTableSnapshot, RoundTripKeepsInstancesAndStates) {
    table_fixture saved(ab_lists);
    const list_id permanent = saved.table.create_permanent();
    const list_id xz = saved.build("x z");
    const list_id freed = saved.build("y");
    // Leaves all three kinds of instance in the table before saving: permanent, used and freed.
    // The list of y is not marked and becomes empty.
    saved.table.clear_usage();
    saved.table.mark_used(xz);
    saved.table.collect();
    // With a null pointer snap() writes nothing and returns the size needed, so the first call
    // sizes the buffer and the second fills it.
    std::vector<unsigned char> record(saved.table.snap(nullptr));
    ASSERT_EQ(saved.table.snap(record.data()), record.size());
    // Four bytes and one state byte for each instance, plus two fixed fields of four bytes. With 6
    // instances, for example, that is 4 + 24 + 4 + 6 = 38 bytes.
    EXPECT_EQ(record.size(), 4 + 4 * saved.table.instance_count() + 4 + saved.table.instance_count());

    table_fixture loaded(ab_lists);
    // The record is loaded into a table with the same definitions. It returns the number of bytes
    // used, and ids from the saved table, such as xz, stay valid in this one.
    EXPECT_EQ(loaded.table.snap_load(record.data(), record.data() + record.size()), record.size());
    EXPECT_EQ(loaded.table.instance_count(), saved.table.instance_count());
    EXPECT_EQ(loaded.table.to_string(xz), "x, z");
    EXPECT_EQ(loaded.table.instance_state(permanent), list_table::state::permanent);
    EXPECT_EQ(loaded.table.instance_state(freed), list_table::state::empty);
    const std::uint32_t instances = loaded.table.instance_count();
    loaded.table.create();
    EXPECT_EQ(loaded.table.instance_count(), instances) << "freed instances are reused after loading";

    // One byte short cuts into the last part of the record, which has to be refused instead of
    // being read past its end.
    EXPECT_THROW(loaded.table.snap_load(record.data(), record.data() + record.size() - 1), std::runtime_error);
}

}  // namespace
}  // namespace ink::runtime::internal
