// Target paths given in pieces must find what was filed under the joined
// text, through every growth of the table.

#include "compiler/target_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ink::compiler {
namespace {

// One row of the path comparisons. `equal` is the expected outcome of all three checks in the
// test, so an unequal row demands different hashes too: a new row whose two texts happened to
// collide would fail on the hash alone.
struct path_case {
    const char* name;
    dotted_path path;
    const char* text;  // the text it is compared with
    bool equal;
};

class dotted_paths : public ::testing::TestWithParam<path_case> {};

TEST_P(dotted_paths, compare_and_hash_as_their_joined_text) {
    const path_case& c = GetParam();
    EXPECT_EQ(c.path == c.text, c.equal);
    // The hash may depend only on the joined characters, not on where the pieces are cut: k, s,
    // lab and k, s.lab must both give text_hash("k.s.lab").
    EXPECT_EQ(c.path.hash() == text_hash(c.text), c.equal);
    EXPECT_EQ(c.path.joined() == c.text, c.equal);
}

// In the long rows knot_12345 fills characters 0 to 9, its dot is 10 and stitch_long fills 11 to
// 21, so pieces begin and end inside eight-character words; the changed letter, g to h, is
// character 21, in the third word. The row names become part of the test names, so they must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    target_table, dotted_paths,
    ::testing::Values(path_case{"one_piece", dotted_path("knot"), "knot", true},
                      path_case{"three_pieces", dotted_path("k").then("s").then("lab"), "k.s.lab", true},
                      path_case{"a_piece_with_dots_of_its_own", dotted_path("k").then("s.lab"), "k.s.lab", true},
                      path_case{"the_empty_path_then_a_piece", dotted_path().then("top"), "top", true},
                      path_case{"an_empty_piece_still_has_its_dot", dotted_path("k").then(""), "k.", true},
                      path_case{"pieces_across_eight_character_words",
                                dotted_path("knot_12345").then("stitch_long").then("label"),
                                "knot_12345.stitch_long.label", true},
                      path_case{"long_pieces_cut_elsewhere", dotted_path("knot_12345.stitch_long").then("label"),
                                "knot_12345.stitch_long.label", true},
                      path_case{"one_character_changed_in_a_long_path",
                                dotted_path("knot_12345").then("stitch_long").then("label"),
                                "knot_12345.stitch_lonh.label", false},
                      path_case{"a_dot_moved", dotted_path("k").then("sl"), "ks.l", false},
                      path_case{"the_dot_missing", dotted_path("k").then("s"), "ks", false},
                      path_case{"a_longer_text", dotted_path("k").then("s"), "k.s.", false},
                      path_case{"a_shorter_text", dotted_path("k").then("s"), "k.", false}),
    [](const ::testing::TestParamInfo<path_case>& info) { return info.param.name; });

TEST(target_table, finds_every_path_by_its_pieces_and_keeps_the_first_of_a_path) {
    target_table table;
    std::vector<std::string> knots;
    for (int k = 0; k < 5000; ++k) knots.push_back("knot_" + std::to_string(k));
    const target_info first_info{target_info::type::knot, nullptr, nullptr, &table, {0, 1, 1}};
    // Taken while the table holds one entry: the 9999 insertions that follow would leave this
    // pointer dangling if growth moved the entries.
    const target_table::entry* first = table.emplace(dotted_path(knots[0]), first_info).first;
    for (int k = 0; k < 5000; ++k) {
        const syntax::position where{0, k + 2, 1};
        if (k > 0) table.emplace(dotted_path(knots[k]), {target_info::type::knot, nullptr, nullptr, nullptr, where});
        table.emplace(dotted_path(knots[k]).then("top"), {target_info::type::label, nullptr, nullptr, nullptr, where});
    }
    ASSERT_EQ(table.size(), 10000u);
    EXPECT_EQ(first, &table.entries().front());  // entries stay where they were made
    EXPECT_EQ(first->path, "knot_0");
    for (int k = 0; k < 5000; ++k) {
        const target_info* label = table.find(dotted_path(knots[k]).then("top"));
        ASSERT_NE(label, nullptr) << knots[k];
        EXPECT_EQ(label->what, target_info::type::label);
        EXPECT_EQ(label->where.line, k + 2);
        // Must be the same record, not just an equal one: the joined text and the two pieces are
        // one key.
        EXPECT_EQ(table.find(dotted_path(knots[k] + ".top")), label);
    }
    // The knots stop at knot_4999, so this is the first name never filed; the next lookup has a
    // known knot but an unknown second piece.
    EXPECT_EQ(table.find(dotted_path("knot_5000")), nullptr);
    EXPECT_EQ(table.find(dotted_path("knot_1").then("side")), nullptr);

    auto [again, added] =
        table.emplace(dotted_path("knot_0"), {target_info::type::stitch, nullptr, nullptr, nullptr, {0, 99, 1}});
    EXPECT_FALSE(added);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->info.what, target_info::type::knot);
    EXPECT_EQ(table.size(), 10000u);
}

}  // namespace
}  // namespace ink::compiler
