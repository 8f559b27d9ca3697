// fernhollow-inkc as a program: what it writes, where, and what it leaves
// alone when the story has errors.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <span>
#include <sstream>
#include <string>

#include "story_format/content_hash.h"
#include "story_format/position_table.h"
#include "temporary_folder.h"

namespace {

using fernhollow::test::temporary_folder;

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so story bytes compare exactly. A path that cannot be
// opened reads as "", which is why tests that care whether a file exists also ask fs::exists.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// GoogleTest builds a new fixture object for each test, so files written by one test are not seen
// through another's _folder.
class inkc : public ::testing::Test {
protected:
    void write(const std::string& name, const std::string& text) { _folder.write(name, text); }
    // Runs the compiler in the folder; returns its exit status.
    int run(const std::string& arguments) {
        // The cd comes first so that relative names in the arguments resolve inside the folder and
        // appear relative in messages. The arguments are pasted in unquoted, so the shell splits
        // them at spaces. Both redirections truncate, so out.txt and err.txt describe only the
        // latest run.
        std::string command =
            "cd '" + _root.string() + "' && '" FERNHOLLOW_INKC_PROGRAM "' " + arguments + " >out.txt 2>err.txt";
        int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code itself, hence the macros. A command
        // that did not exit normally gives -1, which no test expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    temporary_folder _folder{"inkc_tool"};
    // Must stay below _folder: members are initialised in declaration order and this one calls
    // into it.
    const fs::path& _root = _folder.path();
};

TEST_F(inkc, writes_the_story_next_to_the_source_by_default) {
    write("tale.ink", "Once.\n");
    EXPECT_EQ(run("tale.ink"), 0);
    EXPECT_TRUE(fs::exists(_root / "tale.bin"));
    EXPECT_EQ(read(_root / "err.txt"), "");
}

TEST_F(inkc, errors_write_nothing_and_keep_an_existing_output) {
    write("tale.ink", "-> nowhere\n");
    write("tale.bin", "old story");
    // Names the existing file as the output, so a compiler that opened it before checking the
    // story would destroy "old story".
    EXPECT_EQ(run("tale.ink -o tale.bin"), 1);
    EXPECT_EQ(read(_root / "tale.bin"), "old story");
    // Column 4 is the first letter of the target: "-> " takes three bytes, so the caret line
    // starts with three spaces.
    EXPECT_EQ(read(_root / "err.txt"),
              "tale.ink:1:4: error: there is no knot, stitch or label named 'nowhere'\n-> nowhere\n   ^\n"
              "1 error, no story written\n");
    // A failed run must not leave a half-made file behind either. The search covers the full path,
    // so the folder's own name must not contain ".tmp".
    for (const auto& entry : fs::directory_iterator(_root)) {
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

// Paths are as the compiler found them: relative to its working folder when
// the main file was named relatively.
TEST_F(inkc, depfile_names_every_source_read) {
    write("main.ink", "INCLUDE part.ink\n-> p\n");
    write("part.ink", "== p ==\nPart.\n-> END\n");
    EXPECT_EQ(run("main.ink -o out.bin --depfile out.d"), 0);
    // The make rule form: the output as named by -o, a colon, then the main file followed by the
    // file it includes.
    EXPECT_EQ(read(_root / "out.d"), "out.bin: main.ink part.ink\n");
}

// Renaming a finished file over these would have replaced a device such as
// /dev/null with a regular file.
TEST_F(inkc, named_pipes_are_written_in_place_and_a_folder_is_refused) {
    write("main.ink", "Once.\n");
    ASSERT_EQ(::mkfifo((_root / "story.pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((_root / "deps.pipe").c_str(), 0600), 0);
    // Opening a pipe blocks until its other end is opened too, so the readers must already be
    // running when the compiler starts. std::launch::async is needed: a deferred task would start
    // only at get(), after run.
    auto story = std::async(std::launch::async, [&] { return read(_root / "story.pipe"); });
    auto deps = std::async(std::launch::async, [&] { return read(_root / "deps.pipe"); });
    EXPECT_EQ(run("main.ink -o story.pipe --depfile deps.pipe"), 0);
    ASSERT_EQ(run("main.ink -o plain.bin"), 0);
    // get() waits until the writer has closed the pipe. The same story written to a plain file
    // supplies the expected bytes.
    EXPECT_EQ(story.get(), read(_root / "plain.bin"));
    EXPECT_EQ(deps.get(), "story.pipe: main.ink\n");
    EXPECT_TRUE(fs::is_fifo(_root / "story.pipe"));
    EXPECT_TRUE(fs::is_fifo(_root / "deps.pipe"));

    fs::create_directory(_root / "folder");
    // Status 1 here, because the command line itself is acceptable and only the writing fails.
    EXPECT_EQ(run("main.ink -o folder"), 1);
    EXPECT_EQ(read(_root / "err.txt"), "fernhollow-inkc: cannot write folder: it is a folder\n");
    EXPECT_TRUE(fs::is_directory(_root / "folder"));
}

TEST_F(inkc, positions_go_next_to_the_story_which_stays_the_same) {
    // Dividing by zero is an error of playing, not of compiling, so this story compiles with
    // status 0 and no message.
    write("tale.ink", "Once.\n{1 / 0}\n");
    ASSERT_EQ(run("tale.ink -o plain.bin"), 0);
    EXPECT_FALSE(fs::exists(_root / "plain.bin.positions"));
    ASSERT_EQ(run("tale.ink -o tale.bin --positions"), 0);
    EXPECT_EQ(read(_root / "err.txt"), "");
    const std::string story = read(_root / "tale.bin");
    EXPECT_EQ(story, read(_root / "plain.bin"));
    const std::string bytes = read(_root / "tale.bin.positions");
    const auto table = ink::story_format::position_table::read(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    // The hash ties the table to exactly these story bytes; a report uses it to notice a table
    // from another compile.
    EXPECT_EQ(table.story_hash(), ink::story_format::content_hash(
                                      std::span(reinterpret_cast<const std::uint8_t*>(story.data()), story.size())));
    // A lookup takes the last entry at or before the offset, so the largest 32-bit offset yields
    // the table's final entry.
    const auto last = table.find(0xFFFFFFFFu);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->file, "tale.ink");

    // Nothing can be written next to a folder, so nothing is written at all.
    fs::create_directory(_root / "folder");
    // With --positions the same output is refused as a bad command line, hence status 2 rather
    // than 1.
    EXPECT_EQ(run("tale.ink -o folder --positions"), 2);
    EXPECT_EQ(read(_root / "err.txt"),
              "fernhollow-inkc: --positions writes folder.positions next to the story file, but folder is not a "
              "plain file\n");
    EXPECT_FALSE(fs::exists(_root / "folder.positions"));
    EXPECT_TRUE(fs::is_directory(_root / "folder"));
}

TEST_F(inkc, listing_shows_instructions_containers_and_source_lines) {
    write("main.ink", "Hello.\n-> k\n== k ==\n-> END\n");
    EXPECT_EQ(run("main.ink --listing"), 0);
    std::string listing = read(_root / "out.txt");
    EXPECT_NE(listing.find("; main.ink:1: Hello."), std::string::npos) << listing;
    EXPECT_NE(listing.find("vm_STR \"Hello.\""), std::string::npos) << listing;
    EXPECT_NE(listing.find("START_CONTAINER 0x00000001 [13]  ; k #1"), std::string::npos) << listing;
}

TEST_F(inkc, warnings_do_not_stop_the_story_unless_they_are_made_errors) {
    write("tale.ink", "Once.\n-> END\n== lost ==\n-> END\n");
    const std::string warning =
        "tale.ink:3:4: %s: the knot 'lost' is never used: nothing diverts to it, threads into it "
        "or refers to it\n== lost ==\n   ^\n";
    // Works on a copy of the template, so one text serves both levels; the 2 is the length of
    // "%s".
    auto with_level = [&](const std::string& level) {
        std::string text = warning;
        return text.replace(text.find("%s"), 2, level);
    };
    EXPECT_EQ(run("tale.ink"), 0);
    EXPECT_TRUE(fs::exists(_root / "tale.bin"));
    EXPECT_EQ(read(_root / "err.txt"), with_level("warning"));

    // Removes the first run's story; otherwise the check after the second run would find that one.
    fs::remove(_root / "tale.bin");
    EXPECT_EQ(run("tale.ink --warnings=error"), 1);
    EXPECT_FALSE(fs::exists(_root / "tale.bin"));
    EXPECT_EQ(read(_root / "err.txt"), with_level("error") + "1 error, no story written\n");
}

TEST_F(inkc, stats_prints_the_counts_and_writes_nothing) {
    // Words: 4 at the top, 2 in the menu and 1 printed by the choice.
    write("tale.ink", "Once upon a time.\n* [Go on] Onward.\n-> END\n");
    EXPECT_EQ(run("--stats tale.ink"), 0);
    EXPECT_EQ(read(_root / "out.txt"),
              "words: 7\nknots: 0\nstitches: 0\nfunctions: 0\nchoices: 1\ngathers: 0\nvariables: 0\n"
              "longest passage: 4 words at tale.ink:1 (top level)\n");
    EXPECT_EQ(read(_root / "err.txt"), "");
    EXPECT_FALSE(fs::exists(_root / "tale.bin"));
    // Counting writes no story, so asking for an output file as well is refused as a bad command
    // line.
    EXPECT_EQ(run("--stats tale.ink -o tale.bin"), 2);
    EXPECT_FALSE(fs::exists(_root / "tale.bin"));
}

TEST_F(inkc, version_and_bad_command_lines) {
    EXPECT_EQ(run("--version"), 0);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // version itself open.
    EXPECT_EQ(read(_root / "out.txt").rfind("fernhollow-inkc ", 0), 0u);
    // Status 2 stands for a refused command line: no source, two sources, an unknown option, and
    // an unknown value for a known option.
    EXPECT_EQ(run(""), 2);
    EXPECT_EQ(run("a.ink b.ink"), 2);
    EXPECT_EQ(run("--frobnicate a.ink"), 2);
    EXPECT_EQ(run("--warnings=loud a.ink"), 2);
}

}  // namespace
