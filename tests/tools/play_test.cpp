// fernhollow-play end to end: small stories made with the story-file writer
// are played by the real program, with standard input fed from the test, and
// its whole output, error output and exit status are compared.

#include "support/program_run.h"
#include "support/story_pieces.h"

#include "story_format/command.h"
#include "story_format/content_hash.h"
#include "story_format/position_table.h"
#include "story_format/story_writer.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace fernhollow::test {
namespace {

using ink::story_format::label;
using ink::story_format::story_writer;
using ink::story_format::Command;
using ink::story_format::CommandFlag;
using tools_test::choice;
using tools_test::line;

// The whole text is compared, with its line breaks and the final newline, both after an error
// message on standard error and alone on standard output for --help. A new option in the program's
// usage text has to be added here as well.
constexpr const char* usage =
    "usage: fernhollow-play STORY.bin [--seed N] [--knot NAME] [--save FILE]\n"
    "       fernhollow-play --explore STORY.bin [--max-depth N] [--max-runs N] [--max-lines N]\n"
    "                       [--font FILE] [--dictionary FILE] [--seed N] [--knot NAME]\n";

// A knot that prints one line and ends the story.
void ending_knot(story_writer& w, label start, std::string_view name, std::string_view text) {
    // The label goes before the container's opening marker, so a choice or divert to it enters the
    // knot through that marker instead of landing among its contents.
    w.place(start);
    w.begin_container(name, CommandFlag::CONTAINER_MARKER_TRACK_VISITS | CommandFlag::CONTAINER_MARKER_IS_KNOT);
    line(w, text);
    w.emit(Command::END);
    w.end_container();
}

// Two lines, the second with two tags, then a choice between two knots.
std::vector<unsigned char> crossroads_story() {
    story_writer w;
    // Labels can be used before they are placed: the choices below refer to knots that are written
    // later.
    const label left = w.make_label();
    const label right = w.make_label();
    w.begin_container("root", CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
    line(w, "You reach a crossroads.");
    // The tags follow the first line's newline and come before the second line's text. The player
    // still shows them beneath the whole passage, joined in this order as "# tags: place:
    // crossroads, mood".
    w.emit(Command::TAG, w.add_string("place: crossroads"));
    w.emit(Command::TAG, w.add_string("mood"));
    line(w, "Two roads lead on.");
    choice(w, "Go left", left);
    choice(w, "Go right", right);
    // Stops the flow once both choices are gathered. The knots come next in the same container, so
    // without this the story would run on into "left".
    w.emit(Command::DONE);
    ending_knot(w, left, "left", "The left road ends at a mill.");
    ending_knot(w, right, "right", "The right road ends at the sea.");
    w.end_container();
    return w.bytes();
}

// A knot that asks "Where now?" (with no newline before its choices) and
// offers to stay, which comes back to it, or to leave, which prints one line
// made of two pieces joined by glue and ends.
std::vector<unsigned char> loop_story() {
    story_writer w;
    const label hub = w.make_label();
    const label leave = w.make_label();
    w.begin_container("root");
    w.place(hub);
    w.begin_container("hub", CommandFlag::CONTAINER_MARKER_TRACK_VISITS | CommandFlag::CONTAINER_MARKER_IS_KNOT);
    // Written as a bare string, not with line(), because line() would add the newline this story
    // is meant to lack. The player has to end the line itself before the blank line and the
    // choices.
    w.emit(Command::STR, w.add_string("Where now?"));
    choice(w, "Stay", hub);
    choice(w, "Leave", leave);
    w.emit(Command::DONE);
    w.end_container();
    w.place(leave);
    w.begin_container("leave", CommandFlag::CONTAINER_MARKER_TRACK_VISITS | CommandFlag::CONTAINER_MARKER_IS_KNOT);
    line(w, "You leave");
    // Glue takes back the newline that line() wrote after "You leave". The next piece brings its
    // own leading space, so the result is the single line "You leave at dawn."
    w.emit(Command::GLUE);
    line(w, " at dawn.");
    w.emit(Command::END);
    w.end_container();
    w.end_container();
    return w.bytes();
}

// "hall" prints a line and gathers its choices from three threads; each
// thread offers one door and records where it was left with a fall-through
// divert to the end of the story. Doors 0 and 1 lead back to the hall,
// door 2 ends the story.
std::vector<unsigned char> threaded_story() {
    story_writer w;
    const label hall = w.make_label();
    const label out = w.make_label();
    const label story_end = w.make_label();
    // Made up front because the hall diverts to the doors before they are written. The position in
    // the vector is also the number in the door's name and in its choice text.
    std::vector<label> doors = {w.make_label(), w.make_label(), w.make_label()};
    w.begin_container("root");
    w.place(hall);
    w.begin_container("hall", CommandFlag::CONTAINER_MARKER_TRACK_VISITS | CommandFlag::CONTAINER_MARKER_IS_KNOT);
    line(w, "A hall with three doors.");
    for (const label& door : doors) {
        // THREAD applies to the divert right after it, so the two must stay together. The flow
        // visits the door, collects its choice and comes back here for the next one, which gives
        // the order Door 0, Door 1, Door 2.
        w.emit(Command::THREAD);
        w.emit(Command::DIVERT, door);
    }
    // Ends the turn with three choices waiting. Without it the flow would fall into door0, the
    // next container, and meet its choice a second time.
    w.emit(Command::DONE);
    w.end_container();
    for (std::size_t k = 0; k < doors.size(); ++k) {
        w.place(doors[k]);
        w.begin_container("door" + std::to_string(k), CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
        choice(w, "Door " + std::to_string(k), k == 2 ? out : hall);
        w.emit(Command::DIVERT, story_end, CommandFlag::DIVERT_IS_FALLTHROUGH);
        w.emit(Command::DONE);
        w.end_container();
    }
    ending_knot(w, out, "out", "Outside at last.");
    w.end_container();
    // Placed after the root container has closed, so the doors' fall-through diverts point past
    // the last instruction.
    w.place(story_end);
    return w.bytes();
}

// One line computed with the story's random numbers: RANDOM(1, 6).
std::vector<unsigned char> dice_story() {
    story_writer w;
    w.begin_container("root");
    // Values written between START_EVAL and END_EVAL are operands, not text. The lower bound is
    // pushed before the upper one, and OUTPUT turns the result into text, which the NEWLINE then
    // ends.
    w.emit(Command::START_EVAL);
    w.emit_int(1);
    w.emit_int(6);
    w.emit(Command::RANDOM);
    w.emit(Command::OUTPUT);
    w.emit(Command::END_EVAL);
    w.emit(Command::NEWLINE);
    w.emit(Command::END);
    w.end_container();
    return w.bytes();
}

// A line, then an integer division by zero.
std::vector<unsigned char> failing_story() {
    story_writer w;
    w.begin_container("root");
    line(w, "Before the fault.");
    w.emit(Command::START_EVAL);
    // The dividend is pushed first, so this is 1 / 0, the same expression the positions test below
    // gives as its source text.
    w.emit_int(1);
    w.emit_int(0);
    w.emit(Command::DIVIDE);
    w.emit(Command::OUTPUT);
    w.emit(Command::END_EVAL);
    w.emit(Command::NEWLINE);
    w.emit(Command::END);
    w.end_container();
    return w.bytes();
}

program_result play(const std::vector<unsigned char>& story, std::vector<std::string> options,
                    const std::string& input) {
    // The file must outlive the run: it is removed when this function returns, by which time the
    // program has ended and its output has been collected.
    const temporary_file file(story);
    // The story path goes in front of the options, so {"--seed", "1"} becomes STORY --seed 1. The
    // vector is taken by value because it is changed here.
    options.insert(options.begin(), file.path());
    return run_program(FERNHOLLOW_PLAY_PROGRAM, options, input);
}

// Everything printed before the first answer is read. It ends in the prompt without a newline, and
// the input is not echoed, so whatever the program prints next continues on the prompt's line.
constexpr const char* crossroads_opening =
    "You reach a crossroads.\n"
    "Two roads lead on.\n"
    "# tags: place: crossroads, mood\n"
    "\n"
    "1: Go left\n"
    "2: Go right\n"
    "?> ";

TEST(FernhollowPlay, PrintsLinesTagsAndChoicesAndFollowsTheChosenOne) {
    const program_result result = play(crossroads_story(), {}, "2\n");
    EXPECT_EQ(result.output, std::string(crossroads_opening) + "The right road ends at the sea.\n");
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.status, 0);
}

TEST(FernhollowPlay, OffersChoicesAgainAfterEachTurnAndEndsLinesThatLackANewline) {
    const std::string round = "Where now?\n\n1: Stay\n2: Leave\n?> ";
    // Two stays and a leave: the question appears at the start and once after each "1", which
    // makes three rounds before the ending.
    const program_result result = play(loop_story(), {}, "1\n1\n2\n");
    EXPECT_EQ(result.output, round + round + round + "You leave at dawn.\n");
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.status, 0);
}

TEST(FernhollowPlay, ChoicesGatheredFromThreadsAreListedInThreadOrder) {
    const std::string round = "A hall with three doors.\n\n1: Door 0\n2: Door 1\n3: Door 2\n?> ";
    // Picks Door 1, then Door 0, which both return to the hall, then Door 2, which leads out. The
    // numbers typed count from 1, the doors from 0.
    const program_result result = play(threaded_story(), {}, "2\n1\n3\n");
    EXPECT_EQ(result.output, round + round + round + "Outside at last.\n");
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.status, 0);
}

TEST(FernhollowPlay, AsksAgainUntilTheInputNamesAnOfferedChoice) {
    // A word, the numbers just below and just above the range, and an empty line are refused in
    // turn. The last answer is accepted although it has spaces around the digit.
    const program_result result = play(crossroads_story(), {}, "left\n0\n3\n\n 1 \n");
    // The four refusals go to standard error, so on standard output only their repeated prompts
    // remain, side by side after the one that ends the opening.
    EXPECT_EQ(result.output, std::string(crossroads_opening) + "?> ?> ?> ?> The left road ends at a mill.\n");
    EXPECT_EQ(result.errors,
              "Please choose a number from 1 to 2.\n"
              "Please choose a number from 1 to 2.\n"
              "Please choose a number from 1 to 2.\n"
              "Please choose a number from 1 to 2.\n");
    EXPECT_EQ(result.status, 0);
}

TEST(FernhollowPlay, StopsQuietlyWhenTheInputRunsOut) {
    const program_result result = play(crossroads_story(), {}, "");
    // End of input at a prompt is a normal way to leave: no message, no newline after the prompt,
    // and status 0.
    EXPECT_EQ(result.output, crossroads_opening);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.status, 0);
}

TEST(FernhollowPlay, StartsAtTheKnotNamedOnTheCommandLine) {
    // Both spellings of an option with a value must work. No input is needed, because this knot
    // ends without offering a choice.
    for (const std::vector<std::string>& options : {std::vector<std::string>{"--knot", "left"}, {"--knot=left"}}) {
        const program_result result = play(crossroads_story(), options, "");
        EXPECT_EQ(result.output, "The left road ends at a mill.\n");
        EXPECT_EQ(result.status, 0);
    }
}

TEST(FernhollowPlay, UnknownKnotIsAnError) {
    const program_result result = play(crossroads_story(), {"--knot", "nowhere"}, "");
    // The name is looked up before anything is played, so not even the opening lines appear.
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "error: the story has no knot named \"nowhere\"\n");
    EXPECT_EQ(result.status, 1);
}

TEST(FernhollowPlay, SeedMakesRandomNumbersReplay) {
    // From state 1 the generator's next state is 1103527590, which picks 4 of 1 to 6.
    const program_result result = play(dice_story(), {"--seed", "1"}, "");
    EXPECT_EQ(result.output, "4\n");
    EXPECT_EQ(result.status, 0);
    // A second run with the other spelling of the option must give the same number.
    EXPECT_EQ(play(dice_story(), {"--seed=1"}, "").output, "4\n");
}

TEST(FernhollowPlay, RuntimeErrorsEndThePlayWithStatusOne) {
    const program_result result = play(failing_story(), {}, "");
    // No positions file lies next to this story, so the message names no source line.
    EXPECT_EQ(result.errors, "error: Division by zero\n");
    EXPECT_EQ(result.status, 1);
}

// The failing story with source positions next to it: its whole
// instruction section from one place, or positions that cannot be used.
TEST(FernhollowPlay, RuntimeErrorsNameTheInkLineWhenPositionsLieNextToTheStory) {
    const std::vector<unsigned char> story = failing_story();
    const temporary_file file(story);
    // The player finds the positions by name alone: the story's own path with ".positions" added.
    // That is why this test keeps one story file throughout instead of calling play(), which makes
    // a new one each time.
    const std::string side_file = file.path() + ".positions";
    auto play_with = [&](const std::vector<std::uint8_t>& positions) {
        // The stream is a temporary that is destroyed at the end of this statement, so the file is
        // flushed and closed before the program starts.
        std::ofstream(side_file, std::ios::binary)
            .write(reinterpret_cast<const char*>(positions.data()), static_cast<std::streamsize>(positions.size()));
        program_result result = run_program(FERNHOLLOW_PLAY_PROGRAM, {file.path()}, "");
        // Removed after the run so that the next call starts without a leftover file.
        std::filesystem::remove(side_file);
        return result;
    };
    ink::story_format::position_table table;
    // A single entry from offset 0, with none after it, covers every instruction. Column 3 counts
    // from 1, so the caret in the expected message stands after two spaces.
    table.add(0, "tale.ink", 2, 3, "{1 / 0}");
    // Ties the table to these exact story bytes; the player compares the hash before it uses the
    // positions.
    table.set_story_hash(ink::story_format::content_hash(story));
    const program_result located = play_with(table.bytes());
    EXPECT_EQ(located.errors, "tale.ink:2:3: error: Division by zero\n{1 / 0}\n  ^\n");
    EXPECT_EQ(located.status, 1);

    // A hash that is off by one stands for a table from another compile. The error itself is still
    // reported, only without its place, and a note says why.
    table.set_story_hash(table.story_hash() + 1);
    EXPECT_EQ(play_with(table.bytes()).errors, "error: Division by zero\nnote: the source positions in " + side_file +
                                                   " were made for another compile of the story\n");
    // Six bytes are too few for a table. The note has to carry the reader's own reason, and the
    // run-time error still comes first.
    EXPECT_EQ(play_with({'F', 'H', 'P', 'T', 1, 0}).errors,
              "error: Division by zero\nnote: the source positions in " + side_file +
                  " cannot be used: Position table is truncated or corrupt\n");
}

TEST(FernhollowPlay, UnreadableStoryFilesAreReported) {
    const program_result missing = run_program(FERNHOLLOW_PLAY_PROGRAM, {"/nonexistent/story.bin"}, "");
    EXPECT_EQ(missing.errors, "error: Failed to open file: /nonexistent/story.bin\n");
    EXPECT_EQ(missing.status, 1);

    const temporary_file garbage(std::string("not a story"));
    const program_result corrupt = run_program(FERNHOLLOW_PLAY_PROGRAM, {garbage.path()}, "");
    // Only the prefix is compared, since the rest depends on what the story reader objects to.
    // Searching backwards from position 0 can match nowhere but at the start.
    EXPECT_EQ(corrupt.errors.rfind("error: ", 0), 0u) << corrupt.errors;
    EXPECT_EQ(corrupt.output, "");
    EXPECT_EQ(corrupt.status, 1);
}

TEST(FernhollowPlay, BadCommandLinesGetAMessageAndTheUsageLine) {
    struct BadLine {
        std::vector<std::string> arguments;
        std::string message;
    };
    // The named files are not created: these lines must be refused for their arguments alone,
    // before a file is opened. For the seed, 4294967295 is the largest 32-bit value and 4294967296
    // the first one beyond it.
    const BadLine cases[] = {
        {{}, "no story file given"},
        {{"a.bin", "b.bin"}, "one story file only, but also got b.bin"},
        {{"a.bin", "--verbose"}, "unknown option --verbose"},
        {{"a.bin", "--seed"}, "--seed needs a value"},
        {{"a.bin", "--seed", "x1"}, "--seed needs a whole number from 0 to 4294967295, not \"x1\""},
        {{"a.bin", "--seed", "-1"}, "--seed needs a whole number from 0 to 4294967295, not \"-1\""},
        {{"a.bin", "--seed=4294967296"}, "--seed needs a whole number from 0 to 4294967295, not \"4294967296\""},
        {{"a.bin", "--knot", "x", "--knot", "y"}, "--knot given twice"},
        {{"a.bin", "--save"}, "--save needs a value"},
        {{"a.bin", "--save=a", "--save=b"}, "--save given twice"},
        {{"a.bin", "--save="}, "--save needs a file name"},
        {{"--explore", "a.bin", "--save", "a"}, "--save plays one reading, not with --explore"},
    };
    for (const BadLine& c : cases) {
        const program_result result = run_program(FERNHOLLOW_PLAY_PROGRAM, c.arguments, "");
        EXPECT_EQ(result.errors, "fernhollow-play: " + c.message + "\n" + usage);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.status, 1);
    }
}

TEST(FernhollowPlay, HelpPrintsTheUsageLine) {
    const program_result result = run_program(FERNHOLLOW_PLAY_PROGRAM, {"--help"}, "");
    // Help that was asked for goes to standard output with status 0, while the same text after a
    // bad command line goes to standard error with status 1.
    EXPECT_EQ(result.output, usage);
    EXPECT_EQ(result.status, 0);
}

// ---- --save ----

std::string contents(const std::filesystem::path& file) {
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
    // string, not an error.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> files_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder)) names.push_back(item.path().filename());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FernhollowPlay, SaveResumesThePassageWithItsChoicesAndKeepsUpWithEveryChoice) {
    const temporary_folder folder("play-save");
    const std::string save = (folder.path() / "reading.sav").string();
    const std::string round = "Where now?\n\n1: Stay\n2: Leave\n?> ";

    // No file yet: the play starts at the beginning and leaves one behind.
    program_result first = play(loop_story(), {"--save", save}, "1\n");
    // One round at the start and one after staying; then the input runs out at the second prompt.
    EXPECT_EQ(first.output, round + round);
    EXPECT_EQ(first.errors, "");
    // The save must be the only file left, with no working copy or ".unusable" file beside it.
    EXPECT_EQ(files_in(folder.path()), std::vector<std::string>{"reading.sav"});

    // The passage is shown again with its choices, and the play goes on.
    program_result second = play(loop_story(), {"--save=" + save}, "2\n");
    // A single round before the ending shows that the passage came from the save and was not
    // played through again.
    EXPECT_EQ(second.output, round + "You leave at dawn.\n");
    EXPECT_EQ(second.errors, "");
    EXPECT_EQ(second.status, 0);

    // The ending was saved too.
    EXPECT_EQ(play(loop_story(), {"--save", save}, "").output, "You leave at dawn.\n");
    EXPECT_EQ(files_in(folder.path()), std::vector<std::string>{"reading.sav"});
}

TEST(FernhollowPlay, SaveShowsTheTagsOfTheResumedPassage) {
    const temporary_folder folder("play-save");
    const std::string save = (folder.path() / "reading.sav").string();
    // The input ends before a choice is made, so this also shows that a save exists as soon as the
    // first prompt is reached.
    EXPECT_EQ(play(crossroads_story(), {"--save", save}, "").output, crossroads_opening);
    const program_result resumed = play(crossroads_story(), {"--save", save}, "1\n");
    EXPECT_EQ(resumed.output, std::string(crossroads_opening) + "The left road ends at a mill.\n");
    EXPECT_EQ(resumed.errors, "");
}

TEST(FernhollowPlay, AnUnusableSaveIsReportedKeptAsUnusableAndThePlayStartsOver) {
    // The label does more than name the case in failure messages: the loop below compares it to
    // decide how the save is spoiled, so the texts must match in both places.
    struct unusable_case {
        const char* what;
        std::string reason;
    };
    const unusable_case cases[] = {
        {"not a save", "the file is not a saved game"},
        {"another story", "Saved state belongs to another story"},
        {"another version", "the save file has format version 2; this player reads version 1"},
        {"cut short", "the save file is truncated"},
    };
    const std::string round = "Where now?\n\n1: Stay\n2: Leave\n?> ";
    for (const unusable_case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that an ".unusable" file from one cannot be taken for the
        // result of the next.
        const temporary_folder folder("play-save");
        const std::filesystem::path save = folder.path() / "reading.sav";
        const std::string file = save.string();
        // Wrapping one side in std::string makes this compare the text; two plain char pointers
        // would be compared by address.
        if (c.what == std::string("not a save")) {
            folder.write("reading.sav", "not a save");
        } else {
            // With no input the play stops at its first prompt and leaves a good save, which is
            // then altered. For "another story" the bytes stay as they are, and it is the loop
            // story that must refuse them.
            play(c.what == std::string("another story") ? crossroads_story() : loop_story(), {"--save", file}, "");
            std::string bytes = contents(save);
            // The byte at index 4 is where the reader finds the format version, so 2 here gives
            // the "format version 2" message.
            if (c.what == std::string("another version")) bytes[4] = 2;
            if (c.what == std::string("cut short")) bytes.resize(10);
            folder.write("reading.sav", bytes);
        }
        const std::string before = contents(save);
        const program_result result = play(loop_story(), {"--save", file}, "");
        // A bad save is a notice, not a failure: the message has no "error:" in front, the story
        // plays from its beginning and the status is 0.
        EXPECT_EQ(result.errors, "The save file " + file + " cannot be used (" + c.reason + "); it is kept as " + file +
                                     ".unusable and the story starts at the beginning.\n");
        EXPECT_EQ(result.output, round);
        EXPECT_EQ(result.status, 0);
        // The rejected file is kept byte for byte under the new name, so the reader loses nothing
        // when a new save takes its place.
        EXPECT_EQ(contents(file + ".unusable"), before);
        // A new save was written at the first choice: it resumes.
        EXPECT_EQ(play(loop_story(), {"--save", file}, "").errors, "");
    }
}

}  // namespace
}  // namespace fernhollow::test
