// The preview's command line: what it accepts and what it refuses.
#include "preview/preview_options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The arguments stand alone, with no program name in front, so {"story.ink"} is a whole command
// line.
preview::PreviewOptions parse(const std::vector<const char*>& arguments) {
    return preview::parse_preview_options(arguments);
}

TEST(PreviewOptions, AStoryAndAKnot) {
    const preview::PreviewOptions plain = parse({"story.ink"});
    EXPECT_EQ(plain.story, "story.ink");
    EXPECT_FALSE(plain.knot);
    EXPECT_FALSE(plain.help);

    // The option comes before the story here, so the parser cannot take the first argument for the
    // story.
    const preview::PreviewOptions at_knot = parse({"--knot", "Mill", "ink/story.ink"});
    EXPECT_EQ(at_knot.story, "ink/story.ink");
    EXPECT_EQ(at_knot.knot, "Mill");

    EXPECT_TRUE(parse({"--help"}).help);
}

struct RefusedCase {
    std::vector<const char*> arguments;
    const char* message;
};

// GoogleTest finds this through the namespace of RefusedCase and names a failing case by its
// message.
void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.message;
}

class Refused : public testing::TestWithParam<RefusedCase> {};

// FAIL leaves the test without throwing, so the handler below does not swallow it. An exception of
// another type passes the handler and GoogleTest reports it as a failure. The message is compared
// in full, so rewording one means changing its case too.
TEST_P(Refused, WithAMessage) {
    try {
        parse(GetParam().arguments);
        FAIL() << "accepted";
    } catch (const preview::UsageError& error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Refused,
                         testing::Values(RefusedCase{{}, "no story given"},
                                         RefusedCase{{"a.ink", "b.ink"}, "only one story can be previewed"},
                                         RefusedCase{{"a.ink", "--knot"}, "--knot needs the name of a knot"},
                                         RefusedCase{{"a.ink", "--knot", ""}, "--knot needs the name of a knot"},
                                         RefusedCase{{"a.ink", "--knot", "A", "--knot", "B"}, "--knot is given twice"},
                                         RefusedCase{{"a.ink", "--watch"}, "unknown option --watch"}));

}  // namespace
