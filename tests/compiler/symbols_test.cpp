// The symbol table on its own: a story is parsed, declared, and its names
// resolved from chosen scopes, as the code generator would ask.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "compiler/parser.h"
#include "compiler/source_set.h"
#include "compiler/symbols.h"

namespace ink::compiler {
namespace {

// A parsed and declared story, with the errors declaring it raised.
class declared_story {
public:
    // Parsing has to come before declare(), because the table is built over _story while that is
    // still empty and can only declare what the parser has put there. Errors from both steps
    // collect in _sources, where messages() reads them.
    explicit declared_story(const std::string& source) : _source(source) {
        source_file file;
        file.name = "main.ink";
        file.path = "main.ink";
        file.text = _source;
        parse_story(_sources, _sources.add(std::move(file)), _story);
        _table.declare();
    }

    // A const table can still report: a lookup asked to do so adds its message to _sources.
    const symbols& table() const { return _table; }
    // Also finds functions, which the parser keeps among the knots. It returns the node in the
    // tree itself, so tests can compare its address with target_info::owner. An unknown name
    // throws, which fails the test instead of handing on a null.
    const syntax::flow& knot(const std::string& name) const {
        for (const auto& k : _story.knots) {
            if (k->name == name) return *k;
        }
        throw std::invalid_argument("no knot " + name);
    }
    // Reaches only stitches that belong to a knot; those of the top-level content hang on
    // root().stitches.
    const syntax::flow& stitch(const std::string& knot_name, const std::string& name) const {
        for (const auto& s : knot(knot_name).stitches) {
            if (s->name == name) return *s;
        }
        throw std::invalid_argument("no stitch " + name);
    }
    // The four slots are, in order, the knot, the stitch, the function and the top-level content.
    // The helpers below leave the last one null, which tells their scopes from this one.
    scope top() const { return scope{nullptr, nullptr, nullptr, &_story.root}; }
    const syntax::flow& root() const { return _story.root; }
    scope in_knot(const std::string& k) const { return scope{&knot(k), nullptr, nullptr, nullptr}; }
    // Sets the knot along with the stitch, so that a lookup can go on from the stitch to the knot
    // around it.
    scope in_stitch(const std::string& k, const std::string& s) const {
        return scope{&knot(k), &stitch(k, s), nullptr, nullptr};
    }
    // A function fills the third slot and leaves the knot slot null, although its node is found by
    // the same search as a knot's.
    scope in_function(const std::string& f) const { return scope{nullptr, nullptr, &knot(f), nullptr}; }
    // The messages reported so far, without positions.
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const diagnostic& d : _sources.take_diagnostics()) out.push_back(d.message);
        return out;
    }

private:
    std::string _source;
    source_set _sources;
    syntax::story _story;
    // Must stay below _sources and _story: members are built in the order they are declared, and
    // the table's initializer takes both.
    symbols _table{_sources, _story};
};

// Here 'lab' is both a label inside k.s and a knot, while 'top' is a label of k outside its
// stitches. The stitch t has no label, so it serves as a place to look from that has nothing of
// its own to find.
const std::string targets_story =
    "-> k\n"
    "== k ==\n"
    "- (top) Start.\n"
    "-> s\n"
    "= s\n"
    "- (lab) In s.\n"
    "-> END\n"
    "= t\n"
    "-> END\n"
    "== lab ==\n"
    "-> END\n";

TEST(symbols, a_name_inside_a_stitch_is_found_in_the_stitch_before_the_knots) {
    declared_story story(targets_story);
    // The last argument asks for failures to be reported; tests that expect a message pass true.
    const target_info* found = story.table().resolve_target("lab", story.in_stitch("k", "s"), {}, false);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->what, target_info::type::label);
    // For a label, owner is the flow that holds it, here the stitch; for a knot it is the knot
    // itself.
    EXPECT_EQ(found->owner, &story.stitch("k", "s"));
    EXPECT_EQ(found->knot, &story.knot("k"));
}

TEST(symbols, a_knot_wins_over_a_label_of_a_sibling_stitch) {
    declared_story story(targets_story);
    // From t, 'lab' could mean the label in the sibling s or the knot. The knot must win, so
    // sibling stitches are searched after the knots.
    const target_info* found = story.table().resolve_target("lab", story.in_stitch("k", "t"), {}, false);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->what, target_info::type::knot);
    EXPECT_EQ(found->owner, &story.knot("lab"));
}

TEST(symbols, from_the_top_level_only_full_paths_and_knots_resolve) {
    declared_story story(targets_story);
    const symbols& table = story.table();
    const target_info* knot = table.resolve_target("lab", story.top(), {}, false);
    ASSERT_NE(knot, nullptr);
    EXPECT_EQ(knot->what, target_info::type::knot);
    const target_info* label = table.resolve_target("k.s.lab", story.top(), {}, false);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->what, target_info::type::label);
    // From outside, a stitch or label of k needs the knot's name in front, as in "k.s" or "k.top";
    // the short name finds nothing.
    EXPECT_EQ(table.resolve_target("s", story.top(), {}, false), nullptr);
    EXPECT_EQ(table.resolve_target("top", story.top(), {}, false), nullptr);
    // Within the knot, a dotted path may start at one of its stitches.
    EXPECT_EQ(table.resolve_target("s.lab", story.in_knot("k"), {}, false), label);
    // The stitch t has no 'top', so the search goes on to the labels of the knot around it.
    EXPECT_EQ(table.resolve_target("top", story.in_stitch("k", "t"), {}, false), table.find_target("k.top"));
}

// 'meet' is a label in two stitches and 'solo' in one. The stitch three has neither, so from there
// both names can only come from siblings.
const std::string siblings_story =
    "-> k\n"
    "== k ==\n"
    "-> one\n"
    "= one\n"
    "- (meet) One.\n"
    "-> END\n"
    "= two\n"
    "- (meet) Two.\n"
    "- (solo) Solo.\n"
    "-> END\n"
    "= three\n"
    "-> END\n";

TEST(symbols, a_label_found_in_exactly_one_sibling_stitch_resolves_to_it) {
    declared_story story(siblings_story);
    const symbols& table = story.table();
    // 'solo' is looked up from a stitch without labels, from one with another label and from the
    // knot's own content; each must reach the same table entry, which find_target fetches by its
    // full path.
    EXPECT_EQ(table.resolve_target("solo", story.in_stitch("k", "three"), {}, false), table.find_target("k.two.solo"));
    EXPECT_EQ(table.resolve_target("solo", story.in_stitch("k", "one"), {}, false), table.find_target("k.two.solo"));
    EXPECT_EQ(table.resolve_target("solo", story.in_knot("k"), {}, false), table.find_target("k.two.solo"));
    // Its own stitch comes first, even when siblings share the name.
    EXPECT_EQ(table.resolve_target("meet", story.in_stitch("k", "one"), {}, false), table.find_target("k.one.meet"));
    EXPECT_TRUE(story.messages().empty());
}

TEST(symbols, a_label_in_several_sibling_stitches_is_ambiguous_and_names_them_all) {
    declared_story story(siblings_story);
    // An ambiguous label yields null instead of the first match, and the message gives the full
    // paths the author can write instead.
    EXPECT_EQ(story.table().resolve_target("meet", story.in_stitch("k", "three"), {}, true), nullptr);
    EXPECT_EQ(story.messages(),
              std::vector<std::string>{"'meet' is ambiguous: it could be 'k.one.meet' or 'k.two.meet'"});
}

TEST(symbols, stitches_of_the_top_level_content_are_targets_of_their_own_name) {
    declared_story story("-> pond\n= pond\n- (edge) Frogs.\n-> DONE\n= field\n-> edge\n");
    const symbols& table = story.table();
    const target_info* pond = table.resolve_target("pond", story.top(), {}, false);
    ASSERT_NE(pond, nullptr);
    EXPECT_EQ(pond->what, target_info::type::stitch);
    // No knot encloses a stitch of the top-level content, so this stays null even though the
    // target was found.
    EXPECT_EQ(pond->knot, nullptr);
    // Its label goes by its full path, and by its plain name from the rest of
    // the top-level content while no other stitch there has one of that name.
    EXPECT_EQ(table.resolve_target("pond.edge", story.top(), {}, false), table.find_target("pond.edge"));
    EXPECT_EQ(table.resolve_target("edge", story.top(), {}, false), table.find_target("pond.edge"));
    // in_stitch() needs a knot, so this scope starts as the top-level one and gets its stitch by
    // hand.
    scope in_field = story.top();
    in_field.stitch = story.root().stitches.back().get();  // field
    EXPECT_EQ(table.resolve_target("edge", in_field, {}, false), table.find_target("pond.edge"));
    // The label 'edge' is what makes pond dispatch, and the story counts as using dispatch even
    // though it has no knots at all.
    EXPECT_TRUE(table.dispatches(pond->owner));
    EXPECT_TRUE(table.uses_dispatch());
    EXPECT_TRUE(story.messages().empty());
}

TEST(symbols, top_level_temporaries_are_visible_in_knots_but_not_in_functions_or_over_a_global) {
    declared_story story(
        "VAR g = 1\n~ temp t = 1\n~ temp g = 2\n-> k\n== k ==\n-> s\n= s\n-> END\n== function f ==\n~ return 1\n");
    const symbols& table = story.table();
    EXPECT_TRUE(table.is_temp("t", story.top()));
    EXPECT_TRUE(table.is_temp("t", story.in_knot("k")));
    EXPECT_TRUE(table.is_temp("t", story.in_stitch("k", "s")));
    // A function sees none of the top-level temporaries, while knots and their stitches do.
    EXPECT_FALSE(table.is_temp("t", story.in_function("f")));
    // With 'g' declared both as a global and as a top-level temporary, a knot gets the global.
    EXPECT_FALSE(table.is_temp("g", story.in_knot("k")));
}

TEST(symbols, knots_with_stitches_or_labels_dispatch_and_plain_knots_do_not) {
    declared_story story(targets_story);
    // k has stitches and a label, and s has the label 'lab'. The stitch t and the knot lab have
    // neither, so they need no dispatch.
    EXPECT_TRUE(story.table().dispatches(&story.knot("k")));
    EXPECT_TRUE(story.table().dispatches(&story.stitch("k", "s")));
    EXPECT_FALSE(story.table().dispatches(&story.stitch("k", "t")));
    EXPECT_FALSE(story.table().dispatches(&story.knot("lab")));
    // This answer is for the whole story: flows that don't dispatch, such as t, don't change it.
    EXPECT_TRUE(story.table().uses_dispatch());
}

TEST(symbols, a_parameter_shadows_a_global_inside_its_function_only) {
    declared_story story("VAR x = 1\n{f(2)}\n== function f(x) ==\n~ return x\n");
    const symbols& table = story.table();
    // Parameters count as temporaries for is_temp(); find_parameter() is what tells the two apart.
    EXPECT_TRUE(table.is_temp("x", story.in_function("f")));
    ASSERT_NE(table.find_parameter("x", story.in_function("f")), nullptr);
    EXPECT_FALSE(table.is_temp("x", story.top()));
    EXPECT_EQ(table.find_parameter("x", story.top()), nullptr);
    // The parameter hides the global only in f's scope; the global stays declared, with the kind
    // taken from its initial value 1.
    EXPECT_TRUE(table.is_global("x"));
    EXPECT_EQ(table.global_kind("x"), value_kind::integer);
    EXPECT_TRUE(story.messages().empty());
}

TEST(symbols, a_knot_temporary_is_visible_in_its_stitches_but_not_in_other_knots) {
    declared_story story("== k(p) ==\n~ temp here = 1\n-> s\n= s\n-> END\n== other ==\n-> END\n");
    const symbols& table = story.table();
    EXPECT_TRUE(table.is_temp("here", story.in_stitch("k", "s")));
    // A knot's parameter reaches its stitches just as its temporaries do.
    EXPECT_TRUE(table.is_temp("p", story.in_stitch("k", "s")));
    EXPECT_FALSE(table.is_temp("here", story.in_knot("other")));
}

TEST(symbols, an_item_in_two_lists_is_found_by_its_full_name_and_reported_by_its_plain_one) {
    declared_story story("LIST a = x, y\nLIST b = x, z\n");
    const symbols& table = story.table();
    // The full name settles which list is meant, so no message may appear even though reporting is
    // on.
    auto in_a = table.find_item("a.x", {}, true);
    auto in_b = table.find_item("b.x", {}, true);
    ASSERT_TRUE(in_a && in_b);
    EXPECT_EQ(in_a->list, "a");
    EXPECT_EQ(in_b->list, "b");
    EXPECT_TRUE(story.messages().empty());
    // An ambiguous item, unlike an ambiguous label, still gives a result: the one from list a,
    // along with a message saying how to write it.
    auto plain = table.find_item("x", {}, true);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->list, "a");
    // 'y' exists, but only in list a; a name with a list in front is not looked up in other lists.
    EXPECT_FALSE(table.find_item("b.y", {}, true));
    EXPECT_EQ(story.messages(), (std::vector<std::string>{"'x' is an item of several lists (a, b): write 'a.x'",
                                                          "the list 'b' has no item 'y'"}));
}

TEST(symbols, an_unknown_target_is_reported_with_the_nearest_name_from_its_scope) {
    declared_story story("-> k\n== forest ==\n-> END\n== k ==\n-> side\n= side\n-> END\n");
    const symbols& table = story.table();
    // One letter too many in seven, where two edits are allowed (7 / 3).
    EXPECT_EQ(table.resolve_target("forrest", story.top(), {}, true), nullptr);
    // Inside the knot its stitches go by their short names.
    EXPECT_EQ(table.resolve_target("sidee", story.in_knot("k"), {}, true), nullptr);
    EXPECT_EQ(story.messages(),
              (std::vector<std::string>{"there is no knot, stitch or label named 'forrest': did you mean 'forest'?",
                                        "there is no knot, stitch or label named 'sidee': did you mean 'side'?"}));
}

TEST(symbols, a_temporary_with_the_hash_of_a_global_is_reported) {
    // "crvw" and "ebji" share a 32-bit name hash.
    declared_story story("VAR crvw = 1\n~ f()\n== function f ==\n~ temp ebji = 1\n~ return ebji\n");
    // The temporary is checked against the globals as well, not just against others in its
    // function.
    EXPECT_EQ(story.messages(), (std::vector<std::string>{"'crvw' and 'ebji' have the same name hash; rename one"}));
}

// Names the story file keeps by hash must not share one; the earlier name in
// alphabetical order is the one kept, whatever the order of declaration.
struct hash_clash_case {
    const char* name;
    const char* source;
    // The full list of messages; an empty one means the two names may live side by side.
    std::vector<std::string> expected;
};

class hash_clashes : public ::testing::TestWithParam<hash_clash_case> {};

// Looks up no name, so the messages come from parsing and declaring alone. In the first row ebji
// is declared before crvw, yet the message starts with crvw. Temporaries clash only within one
// flow, and labels not at all.
TEST_P(hash_clashes, are_reported_naming_the_alphabetically_first_name_first) {
    declared_story story(GetParam().source);
    EXPECT_EQ(story.messages(), GetParam().expected);
}

// "crvw" and "ebji" share a 32-bit name hash.
INSTANTIATE_TEST_SUITE_P(
    symbols, hash_clashes,
    ::testing::Values(hash_clash_case{"two_knots_declared_in_reverse_order",
                                      "-> ebji\n== ebji ==\n-> crvw\n== crvw ==\n-> END\n",
                                      {"'crvw' and 'ebji' have the same name hash; rename one"}},
                      hash_clash_case{"two_temporaries_of_one_flow",
                                      "-> k\n== k ==\n~ temp ebji = 1\n~ temp crvw = ebji\n{crvw}\n-> END\n",
                                      {"'crvw' and 'ebji' have the same name hash; rename one"}},
                      hash_clash_case{"temporaries_of_two_flows_do_not_clash",
                                      "-> k\n== k ==\n~ temp ebji = 1\n{ebji}\n-> j\n== j ==\n~ temp crvw = 2\n"
                                      "{crvw}\n-> END\n",
                                      {}},
                      hash_clash_case{
                          "labels_are_not_kept_by_hash", "-> k\n== k ==\n- (ebji) a\n- (crvw) b\n-> END\n", {}}),
    [](const ::testing::TestParamInfo<hash_clash_case>& info) { return info.param.name; });

TEST(symbols, names_declared_twice_are_reported_once_each) {
    declared_story story("VAR a = 1\nVAR a = 2\n== k ==\n-> END\n== function k ==\n~ return 1\n");
    std::vector<std::string> messages = story.messages();
    // Two messages for four declarations: the first of each name is accepted and only the repeat
    // is reported. Checked before the elements are read.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "'a' is already declared");
    EXPECT_EQ(messages[1], "a knot or function named 'k' is already defined at main.ink:3");
}

// ---- nearest_name

struct suggestion_case {
    const char* name;
    const char* typed;
    std::vector<std::string> known;
    // An empty string stands for no suggestion.
    const char* expected;
};

class suggestions : public ::testing::TestWithParam<suggestion_case> {};

TEST_P(suggestions, pick_the_closest_likely_typo) {
    const suggestion_case& c = GetParam();
    EXPECT_EQ(nearest_name(c.typed, c.known), c.expected);
}

// The edits allowed are a third of the typed length, at least 1 and at most 8. "abcdef" allows 2
// and "abxyzf" needs 3; "ab" would allow 0 but gets 1, enough for "ax". The long name has 34
// characters, so a third would be 11: its first candidate changes 9 letters, which only the cap of
// 8 rules out, while the last row changes 4 and is found.
INSTANTIATE_TEST_SUITE_P(
    nearest_name, suggestions,
    ::testing::Values(suggestion_case{"one_edit", "forrest", {"forest", "field"}, "forest"},
                      suggestion_case{"ties_go_to_the_first_in_alphabetical_order", "gold", {"golf", "bold"}, "bold"},
                      suggestion_case{"a_third_of_the_length_at_most", "abcdef", {"abxyzf"}, ""},
                      suggestion_case{"short_names_allow_one_edit", "ab", {"xy", "ax"}, "ax"},
                      suggestion_case{"the_name_itself_is_no_suggestion", "same", {"same"}, ""},
                      suggestion_case{"a_far_longer_name_is_skipped", "door", {"door_of_the_old_house"}, ""},
                      suggestion_case{"long_names_allow_eight_edits_at_most",
                                      "the_long_corridor_of_the_east_wing",
                                      {"THE_LONG_COrridor_of_the_east_wing", "the_LONG_CORRIDOR_of_the_east_wing"},
                                      ""},
                      suggestion_case{"long_names_within_eight_edits_are_found",
                                      "the_long_corridor_of_the_east_wing",
                                      {"the_LONG_corridor_of_the_east_wing"},
                                      "the_LONG_corridor_of_the_east_wing"}),
    [](const ::testing::TestParamInfo<suggestion_case>& info) { return info.param.name; });

// The plain edit distance over the whole table, and the same choice rule:
// the reference the bounded search must agree with.
std::size_t full_edit_distance(const std::string& a, const std::string& b) {
    // Keeps one row of the table: after round i, row[j] is the distance between the first i
    // characters of a and the first j of b. At the start a's part is empty, so reaching j
    // characters takes j insertions.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Saves the previous row's first value before it is overwritten, as the step for j = 1
        // still needs it.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t above = row[j];
            // At this point row[j] still belongs to the previous row (drop a character of a) and
            // row[j - 1] already to this one (insert one of b); diagonal keeps or replaces a
            // character. For "ab" and "ax" the row goes from 0 1 2 to 1 0 1 to 2 1 1, so the
            // distance is 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string reference_nearest(const std::string& name, const std::vector<std::string>& known) {
    // Integer division: lengths 1 to 5 allow one edit, 7 allows two, and from 24 on it stays at
    // eight.
    const std::size_t limit = std::min<std::size_t>(std::max<std::size_t>(1, name.size() / 3), 8);
    std::string best;
    // One more than allowed, so a candidate must be within the limit to be taken first; if none
    // is, best stays empty.
    std::size_t best_distance = limit + 1;
    for (const std::string& candidate : known) {
        if (candidate.empty() || candidate == name) continue;
        const std::size_t d = full_edit_distance(name, candidate);
        // A closer name replaces the one held; at equal distance the alphabetically earlier one
        // does, so the order of known doesn't matter.
        if (d < best_distance || (d == best_distance && d <= limit && candidate < best)) {
            best_distance = d;
            best = candidate;
        }
    }
    return best;
}

TEST(nearest_name, agrees_with_the_full_edit_distance_on_random_names) {
    // A fixed seed makes each run test the same names, so a failure can be repeated.
    std::mt19937 random(7);
    auto word = [&](std::size_t length) {
        std::string w;
        // With only three letters, random names are often close to each other, which brings up
        // ties and distances near the limit.
        for (std::size_t i = 0; i < length; ++i) w += static_cast<char>('a' + random() % 3);
        return w;
    };
    for (int round = 0; round < 300; ++round) {
        // Lengths 1 to 30 reach both the minimum of one edit and the cap of eight.
        const std::string name = word(1 + random() % 30);
        std::vector<std::string> known;
        for (int k = 0; k < 8; ++k) known.push_back(word(1 + random() % 30));
        EXPECT_EQ(nearest_name(name, known), reference_nearest(name, known)) << name;
    }
}

}  // namespace
}  // namespace ink::compiler
