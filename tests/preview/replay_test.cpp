// Finding a taken choice again, and replaying an author's reading on a story
// compiled anew after an edit: on a font whose letters are all 7 wide, with
// no hyphenation.
#include "preview/replay.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/TestFont.h"
#include "support/ink_story.h"

namespace {

struct FindCase {
    const char* name;
    std::vector<std::string> offered;
    TakenChoice taken;
    std::optional<std::uint32_t> expected;
};

void PrintTo(const FindCase& c, std::ostream* out) {
    *out << c.name;
}

class FindChoice : public testing::TestWithParam<FindCase> {};

TEST_P(FindChoice, ByTextPreferringTheSameIndex) {
    const FindCase& c = GetParam();
    EXPECT_EQ(preview::find_choice(c.offered, c.taken), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindChoice,
    testing::Values(FindCase{"same_place", {"North", "South"}, {1, "South"}, 1u},
                    FindCase{"moved_down_by_a_new_choice", {"East", "North", "South"}, {1, "South"}, 2u},
                    FindCase{"moved_up", {"South"}, {1, "South"}, 0u},
                    FindCase{"text_edited", {"North", "Southward"}, {1, "South"}, std::nullopt},
                    FindCase{"index_past_the_end", {}, {3, "South"}, std::nullopt},
                    FindCase{"same_text_twice_keeps_the_index", {"Wait", "Go", "Wait"}, {2, "Wait"}, 2u},
                    FindCase{"same_text_twice_elsewhere_takes_the_first", {"Wait", "Go", "Wait"}, {1, "Wait"}, 0u}),
    [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

constexpr const char* kBefore = R"(The gate.
* [Open it] -> yard
* [Leave] -> END
== yard ==
A yard.
* [Climb the wall] -> wall
* [Rest] -> END
== wall ==
On the wall.
-> END
)";

// The same story after an edit: a choice added above "Open it", the yard's
// line reworded and "Climb the wall" renamed.
constexpr const char* kAfter = R"(The gate.
* [Knock] -> END
* [Open it] -> yard
* [Leave] -> END
== yard ==
A muddy yard.
* [Climb over] -> wall
* [Rest] -> END
== wall ==
On the wall.
-> END
)";

struct ViewOn {
    explicit ViewOn(const char* source)
        : story(view_test::compile_story(source)),
          view(*story, typeset::testing::make_plain_font(), "no-such-dictionary.dic", 400.0f, 14.0f,
               [](ink::runtime::runner_interface&) {}) {}

    std::unique_ptr<ink::runtime::internal::story_impl> story;
    StoryView view;
};

TEST(Replay, TakesTheChoicesAgainAndStopsAtTheFirstThatIsGone) {
    ViewOn before(kBefore);
    before.view.choose(0);
    before.view.choose(0);
    const std::vector<TakenChoice> path = before.view.choices_taken();
    ASSERT_EQ(path, (std::vector<TakenChoice>{{0, "Open it"}, {0, "Climb the wall"}}));

    ViewOn after(kAfter);
    EXPECT_EQ(preview::replay(after.view, path), 1u);
    ASSERT_EQ(after.view.paragraphs().size(), 1u);
    EXPECT_EQ(after.view.paragraphs()[0].text, "A muddy yard.\n");
    EXPECT_EQ(after.view.choices_taken(), (std::vector<TakenChoice>{{1, "Open it"}}));
    EXPECT_TRUE(after.view.rewind()) << "the replayed reading rewinds to the gate";
    EXPECT_EQ(after.view.paragraphs()[0].text, "The gate.\n");
}

TEST(Replay, StopsAtTheEndOfTheStory) {
    ViewOn view(kBefore);
    // "Leave" ends the story; a later choice of the old path is not looked for.
    EXPECT_EQ(preview::replay(view.view, {{1, "Leave"}, {0, "Begin again"}}), 1u);
    EXPECT_TRUE(view.view.ended());
}

}  // namespace
