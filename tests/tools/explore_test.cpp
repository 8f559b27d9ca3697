// fernhollow-play --explore end to end, on small stories made with the
// story-file writer, and the two pieces it measures and names with: the
// passage height in lines and the names read from ink sources.

#include "support/program_run.h"
#include "support/story_pieces.h"

#include "runtime/runner_interface.h"
#include "story_format/command.h"
#include "story_format/story_writer.h"
#include "temporary_folder.h"
#include "tools/passage_measure.h"
#include "tools/story_names.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace fernhollow::test {
namespace {

using fernhollow::test::temporary_folder;

using ink::story_format::label;
using ink::story_format::story_writer;
using ink::story_format::Command;
using ink::story_format::CommandFlag;
using tools_test::choice;
using tools_test::line;

constexpr std::uint8_t knot_flags = CommandFlag::CONTAINER_MARKER_TRACK_VISITS |
                                    CommandFlag::CONTAINER_MARKER_ONLY_FIRST |
                                    static_cast<std::uint8_t>(CommandFlag::CONTAINER_MARKER_IS_KNOT);
constexpr std::uint8_t stitch_flags =
    CommandFlag::CONTAINER_MARKER_TRACK_VISITS | CommandFlag::CONTAINER_MARKER_ONLY_FIRST;

void ending_knot(story_writer& w, label start, std::string_view name, std::string_view text) {
    w.place(start);
    w.begin_container(name, knot_flags);
    line(w, text);
    w.emit(Command::END);
    w.end_container();
}

// The name a story file only knows by hash, as the report shows it.
std::string hashed(const char* name) {
    char text[16];
    std::snprintf(text, sizeof text, "#%08x", static_cast<unsigned>(ink::runtime::runner_interface::hash_of(name)));
    return text;
}

// "A fork in the path." offers Left (the mill, an ending), Right (a
// crossroads whose two choices both reach the sea) and Down (a line, then a
// division by zero). The knot "cellar" and its stitch "stair" are never
// diverted to.
std::vector<unsigned char> fork_story() {
    story_writer w;
    const label left = w.make_label();
    const label right = w.make_label();
    const label down = w.make_label();
    const label sea = w.make_label();
    w.begin_container("root");
    line(w, "A fork in the path.");
    choice(w, "Left", left);
    choice(w, "Right", right);
    choice(w, "Down", down);
    w.emit(Command::DONE);
    ending_knot(w, left, "left", "The mill.");
    w.place(right);
    w.begin_container("right", knot_flags);
    line(w, "A crossroads.");
    choice(w, "Swim", sea);
    choice(w, "Wade", sea);
    w.emit(Command::DONE);
    w.end_container();
    ending_knot(w, sea, "sea", "The sea.");
    w.place(down);
    w.begin_container("down", knot_flags);
    line(w, "Down.");
    w.emit(Command::START_EVAL);
    w.emit_int(1);
    w.emit_int(0);
    w.emit(Command::DIVIDE);
    w.emit(Command::OUTPUT);
    w.emit(Command::END_EVAL);
    w.emit(Command::NEWLINE);
    w.emit(Command::END);
    w.end_container();
    w.begin_container("cellar", knot_flags);
    line(w, "Cold.");
    w.emit(Command::END);
    w.begin_container("cellar.stair", stitch_flags);
    line(w, "Steps.");
    w.emit(Command::END);
    w.end_container();
    w.end_container();
    w.end_container();
    return w.bytes();
}

// "Where now?" offers Stay (back to the same knot) and Leave (an ending).
std::vector<unsigned char> loop_story() {
    story_writer w;
    const label hub = w.make_label();
    const label leave = w.make_label();
    w.begin_container("root");
    w.place(hub);
    w.begin_container("hub", knot_flags);
    line(w, "Where now?");
    choice(w, "Stay", hub);
    choice(w, "Leave", leave);
    w.emit(Command::DONE);
    w.end_container();
    ending_knot(w, leave, "leave", "You leave.");
    w.end_container();
    return w.bytes();
}

// `count` words of four letters.
std::string words(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += i == 0 ? "aaaa" : " aaaa";
    return text;
}

// A word of `length` letters.
std::string long_word(int length) {
    return std::string(static_cast<std::size_t>(length), 'a');
}

// A line of one word wider than the column, then the choice "Go", which
// ends the story.
std::vector<unsigned char> wide_story() {
    story_writer w;
    const label end = w.make_label();
    w.begin_container("root");
    line(w, long_word(70));
    choice(w, "Go", end);
    w.emit(Command::DONE);
    ending_knot(w, end, "end", "The end.");
    w.end_container();
    return w.bytes();
}

// One passage: a line of 30 words, a choice of 26 words and the choice "Go",
// both to the knot "end".
std::vector<unsigned char> tall_story() {
    story_writer w;
    const label end = w.make_label();
    w.begin_container("root");
    line(w, words(30));
    choice(w, words(26), end);
    choice(w, "Go", end);
    w.emit(Command::DONE);
    ending_knot(w, end, "end", "The end.");
    w.end_container();
    return w.bytes();
}

program_result explore(const std::vector<unsigned char>& story, std::vector<std::string> options) {
    const temporary_file file(story);
    options.insert(options.begin(), {"--explore", file.path()});
    return run_program(FERNHOLLOW_PLAY_PROGRAM, options, "");
}

TEST(Explore, ReportsEndingsErrorsAndPlacesNeverReached) {
    // Runs, first choices first: Left; Right, Swim; Right, Wade; Down.
    const program_result result = explore(fork_story(), {});
    EXPECT_EQ(result.output,
              "runs: 4 (depth limit 200, run limit 100000)\n"
              "endings: 2\n"
              "  \"The mill.\", 1 path:\n"
              "    Left\n"
              "  \"The sea.\", 2 paths, the first:\n"
              "    Right\n"
              "    Swim\n"
              "never reached: 2\n"
              "  knot " +
                  hashed("cellar") +
                  "\n"
                  "  stitch " +
                  hashed("cellar.stair") +
                  "\n"
                  "runtime errors: 1\n"
                  "  \"Division by zero\", 1 path:\n"
                  "    Down\n");
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.status, 1);
}

TEST(Explore, AnEndingWithoutTextIsShownAsSuch) {
    // "Stop" ends the story at once; "Go on" prints a line first.
    story_writer w;
    const label stop = w.make_label();
    const label go_on = w.make_label();
    w.begin_container("root");
    choice(w, "Stop", stop);
    choice(w, "Go on", go_on);
    w.emit(Command::DONE);
    w.place(stop);
    w.begin_container("stop", knot_flags);
    w.emit(Command::END);
    w.end_container();
    ending_knot(w, go_on, "go_on", "Onward.");
    w.end_container();

    const program_result result = explore(w.bytes(), {});
    EXPECT_EQ(result.output,
              "runs: 2 (depth limit 200, run limit 100000)\n"
              "endings: 2\n"
              "  (no text), 1 path:\n"
              "    Stop\n"
              "  \"Onward.\", 1 path:\n"
              "    Go on\n"
              "never reached: 0\n"
              "runtime errors: 0\n");
    EXPECT_EQ(result.status, 0);
}

TEST(Explore, StartsAtTheKnotGiven) {
    const program_result result = explore(fork_story(), {"--knot", "right"});
    EXPECT_EQ(result.output.substr(0, result.output.find("never reached")),
              "runs: 2 (depth limit 200, run limit 100000)\n"
              "endings: 1\n"
              "  \"The sea.\", 2 paths, the first:\n"
              "    Swim\n");
    EXPECT_EQ(explore(fork_story(), {"--knot", "nowhere"}).errors, "error: the story has no knot named \"nowhere\"\n");
}

TEST(Explore, ReportsTheLimitsItStoppedAt) {
    const std::string leave = hashed("leave");
    struct Case {
        std::vector<std::string> options;
        std::string report;
    };
    // Staying loops for ever. With two choices a path: Stay, Stay is cut;
    // then Stay, Leave and Leave end.
    const Case cases[] = {
        {{"--max-depth", "2"},
         "runs: 3 (depth limit 2, run limit 100000)\n"
         "depth limit reached on 1 path\n"
         "endings: 1\n"
         "  \"You leave.\", 2 paths, the first:\n"
         "    Stay\n"
         "    Leave\n"
         "never reached: 0\n"
         "runtime errors: 0\n"},
        {{"--max-depth=2", "--max-runs=2"},
         "runs: 2 (depth limit 2, run limit 2)\n"
         "depth limit reached on 1 path\n"
         "run limit reached: not every path was played\n"
         "endings: 1\n"
         "  \"You leave.\", 1 path:\n"
         "    Stay\n"
         "    Leave\n"
         "never reached: 0\n"
         "runtime errors: 0\n"},
        {{"--max-depth", "1", "--max-runs", "1"},
         "runs: 1 (depth limit 1, run limit 1)\n"
         "depth limit reached on 1 path\n"
         "run limit reached: not every path was played\n"
         "endings: 0\n"
         "never reached: 1\n"
         "  knot " +
             leave +
             "\n"
             "runtime errors: 0\n"},
    };
    for (const Case& c : cases) {
        const program_result result = explore(loop_story(), c.options);
        EXPECT_EQ(result.output, c.report) << c.options.front();
        EXPECT_EQ(result.status, 1);
    }
}

TEST(Explore, ReportsPassagesTallerThanTheLineLimit) {
    // With even glyphs only lines of exactly 13 four-letter words are
    // feasible: the 30-word line takes 2 lines, a third for its 4-word rest
    // and one empty line (4); the 26-word choice 2 lines; "Go" 1. The
    // ending's passage takes 2 and is within both limits.
    const program_result over = explore(tall_story(), {"--max-lines", "5"});
    EXPECT_EQ(over.output,
              "runs: 2 (depth limit 200, run limit 100000)\n"
              "endings: 1\n"
              "  \"The end.\", 2 paths, the first:\n"
              "    " +
                  words(26) +
                  "\n"
                  "never reached: 0\n"
                  "runtime errors: 0\n"
                  "passages that do not fit in 5 lines: 1\n"
                  "  7 lines, \"" +
                  words(30).substr(0, 57) +
                  "...\", first after:\n"
                  "    (no choice)\n");
    EXPECT_EQ(over.status, 1);

    const program_result within = explore(tall_story(), {"--max-lines", "7"});
    EXPECT_NE(within.output.find("passages that do not fit in 7 lines: 0\n"), std::string::npos) << within.output;
    EXPECT_EQ(within.status, 0);
}

TEST(Explore, ReportsPassagesWithALineTooWide) {
    // 70 letters are 459.375 units wide: no break can make them fit the
    // 400 of the column.
    const program_result result = explore(wide_story(), {"--max-lines", "29"});
    EXPECT_EQ(result.output,
              "runs: 1 (depth limit 200, run limit 100000)\n"
              "endings: 1\n"
              "  \"The end.\", 1 path:\n"
              "    Go\n"
              "never reached: 0\n"
              "runtime errors: 0\n"
              "passages that do not fit in 29 lines: 1\n"
              "  3 lines with a line too wide, \"" +
                  long_word(57) +
                  "...\", first after:\n"
                  "    (no choice)\n");
    EXPECT_EQ(result.status, 1);
}

TEST(Explore, BadExploreOptionsGetAMessage) {
    struct BadLine {
        std::vector<std::string> arguments;
        std::string message;
    };
    const BadLine cases[] = {
        {{"a.bin", "--max-lines", "14"}, "--max-lines needs --explore"},
        {{"a.bin", "--font", "f.ttf"}, "--font needs --explore"},
        {{"--explore", "a.bin", "--max-runs", "0"}, "--max-runs needs a whole number from 1 to 4294967295, not \"0\""},
        {{"--explore", "a.bin", "--max-depth=x"}, "--max-depth needs a whole number from 1 to 4294967295, not \"x\""},
        {{"--explore", "a.bin", "--dictionary"}, "--dictionary needs a value"},
        {{"--explore", "a.bin", "--max-lines", "3", "--max-lines", "4"}, "--max-lines given twice"},
    };
    for (const BadLine& c : cases) {
        const program_result result = run_program(FERNHOLLOW_PLAY_PROGRAM, c.arguments, "");
        EXPECT_EQ(result.errors.substr(0, result.errors.find('\n')), "fernhollow-play: " + c.message);
        EXPECT_EQ(result.status, 1);
    }
}

TEST(Explore, UnreadableFontOrDictionaryIsAnError) {
    EXPECT_EQ(explore(tall_story(), {"--max-lines", "5", "--font", "/nonexistent/font.ttf"}).errors,
              "error: cannot read font file /nonexistent/font.ttf\n");
    const temporary_file not_a_font(std::string("just text, not a font"));
    EXPECT_EQ(explore(tall_story(), {"--max-lines", "5", "--font", not_a_font.path()}).errors,
              "error: no glyphs in font file " + not_a_font.path() + "\n");
    EXPECT_EQ(explore(tall_story(), {"--max-lines", "5", "--dictionary", "/nonexistent/hyph.dic"}).errors,
              "error: cannot read the hyphenation dictionary /nonexistent/hyph.dic\n");
}

TEST(PassageMeasure, StacksStoryLinesWithAGapAndChoicesWithout) {
    // Even glyphs, no dictionary: only 13 four-letter words make a line.
    // A letter is 6.5625 units wide, so 60 letters (393.75) fit the 400 of
    // the column and 70 (459.375) do not.
    struct Case {
        std::vector<std::string> lines;
        std::vector<std::string> choices;
        std::uint32_t height;
        bool too_wide;
    };
    const Case cases[] = {
        {{}, {}, 0, false},
        {{""}, {}, 2, false},         // an empty line still takes a line and its gap
        {{"Short."}, {}, 2, false},   // no recorded line: one line and the gap
        {{words(26)}, {}, 3, false},  // two recorded lines, then the gap
        {{words(30)}, {}, 4, false},  // two recorded lines, the short last line, then the gap
        {{}, {"Go"}, 1, false},
        {{}, {words(26)}, 2, false},
        {{}, {words(30)}, 3, false},  // a choice's short last line is its own
        {{words(30), "Short."}, {words(30), "Go"}, 4 + 2 + 3 + 1, false},
        {{long_word(60)}, {}, 2, false},
        {{long_word(70)}, {}, 2, true},
        {{}, {long_word(60) + " " + long_word(10)}, 2, false},  // 464 with the space: a word a line
        {{"Short."}, {"Go", long_word(70)}, 2 + 1 + 1, true},
    };
    tools::passage_measure measure(tools::make_even_font(), {});
    for (const Case& c : cases) {
        const tools::passage_size size = measure.size(c.lines, c.choices);
        EXPECT_EQ(size.lines, c.height) << c.lines.size() << " lines, " << c.choices.size() << " choices";
        EXPECT_EQ(size.too_wide, c.too_wide) << c.lines.size() << " lines, " << c.choices.size() << " choices";
    }
}

TEST(StoryNames, ReadsKnotsAndStitchesFromTheSourcesAndTheirIncludes) {
    const temporary_folder folder("fernhollow-names");
    folder.write("parts/rooms.ink",
                 "=== cellar\n"
                 "= stair\n"
                 "Steps.\n"
                 "INCLUDE ../story.ink\n");  // already read: adds nothing and does not loop
    const std::filesystem::path main = folder.write("story.ink",
                                                    "INCLUDE parts/rooms.ink\n"
                                                    "-> Fall\n"
                                                    "  ==  Fall  ==\n"
                                                    "= before(x)\n"
                                                    "/* == not_a_knot\n"
                                                    "   = not_a_stitch */\n"
                                                    "=== function weigh(a) ===\n"
                                                    "~ return a\n"
                                                    "== end_of_things(-> back)\n"
                                                    "=after\n");
    const auto names = tools::read_story_names(main.string());
    const std::vector<std::string> expected = {"cellar",      "cellar.stair",  "Fall",
                                               "Fall.before", "end_of_things", "end_of_things.after"};
    EXPECT_EQ(names.size(), expected.size());
    for (const std::string& name : expected) {
        const auto found = names.find(ink::runtime::runner_interface::hash_of(name.c_str()));
        ASSERT_NE(found, names.end()) << name;
        EXPECT_EQ(found->second, name);
    }
    EXPECT_THROW(tools::read_story_names((folder.write("broken.ink", "INCLUDE missing.ink\n")).string()),
                 std::runtime_error);
}

TEST(Explore, NamesKnotsAndStitchesOfAnInkStory) {
    // Opening the gate and climbing it end the story; waiting divides by
    // zero. Nothing leads to the cellar or the attic.
    const temporary_folder folder("fernhollow-names");
    const std::filesystem::path story = folder.write("gate.ink",
                                                     "VAR zero = 0\n"
                                                     "-> gate\n"
                                                     "=== gate ===\n"
                                                     "A gate.\n"
                                                     "* [Open it] -> yard\n"
                                                     "* [Climb it] -> wall\n"
                                                     "* [Wait] -> wait\n"
                                                     "=== yard ===\n"
                                                     "A yard.\n"
                                                     "-> END\n"
                                                     "=== wall ===\n"
                                                     "= top\n"
                                                     "You fall.\n"
                                                     "-> END\n"
                                                     "=== wait ===\n"
                                                     "~ temp x = 1 / zero\n"
                                                     "-> END\n"
                                                     "=== cellar ===\n"
                                                     "Dark.\n"
                                                     "-> END\n"
                                                     "=== attic ===\n"
                                                     "= stairs\n"
                                                     "Dust.\n"
                                                     "-> END\n");
    const program_result result = run_program(FERNHOLLOW_PLAY_PROGRAM, {"--explore", story.string()}, "");
    EXPECT_EQ(result.output,
              "runs: 3 (depth limit 200, run limit 100000)\n"
              "endings: 2\n"
              "  \"A yard.\", 1 path:\n"
              "    Open it\n"
              "  \"You fall.\", 1 path:\n"
              "    Climb it\n"
              "never reached: 3\n"
              "  knot cellar\n"
              "  knot attic\n"
              "  stitch attic.stairs\n"
              "runtime errors: 1\n"
              "  \"Division by zero\", 1 path:\n"
              "    Wait\n");
    // The compiler sees the same: its warnings go to standard error.
    const std::string file = story.string();
    EXPECT_EQ(result.errors,
              file +
                  ":16:8: warning: the temporary variable 'x' is assigned but never read\n"
                  "~ temp x = 1 / zero\n       ^\n" +
                  file +
                  ":18:5: warning: the knot 'cellar' is never used: nothing diverts to it, threads into it or "
                  "refers to it\n=== cellar ===\n    ^\n" +
                  file +
                  ":21:5: warning: the knot 'attic' is never used: nothing diverts to it, threads into it or "
                  "refers to it\n=== attic ===\n    ^\n");
    EXPECT_EQ(result.status, 1);
}

}  // namespace
}  // namespace fernhollow::test
