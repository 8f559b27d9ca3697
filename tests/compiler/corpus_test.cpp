// The compiler's transcript corpus, played end to end: every case of every
// tests/compiler/corpus/*.cases file (format in corpus_case.h) is written into
// a fresh folder and main.ink is played by the real fernhollow-play, which
// compiles it in memory, with the case's options and its input on standard
// input. The whole standard output must equal the transcript, and the exit
// status the case's (0 unless it says otherwise). Each case is its own test,
// named after its file and case ("weave_gather_after_nested"), so a failure
// points at one story; the message shows a line difference.

#include "corpus_case.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fernhollow::test {
namespace {

using fernhollow::test::temporary_folder;

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

struct corpus {
    std::vector<corpus_case> cases;
    std::vector<std::string> problems;
};

// Every case of the corpus folder, files in name order so the tests keep
// their order from run to run.
const corpus& the_corpus() {
    static const corpus loaded = [] {
        corpus result;
        std::vector<fs::path> files;
        std::error_code missing;
        for (const auto& entry : fs::directory_iterator(FERNHOLLOW_CORPUS_DIR, missing)) {
            if (entry.path().extension() == ".cases") files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::vector<corpus_case> cases =
                parse_corpus(read_file(file), file.filename().string(), file.stem().string(), result.problems);
            for (corpus_case& one : cases) {
                const bool taken = std::any_of(result.cases.begin(), result.cases.end(),
                                               [&](const corpus_case& other) { return other.name == one.name; });
                if (taken) {
                    result.problems.push_back(one.origin + ": a second case named " + one.name);
                } else {
                    result.cases.push_back(std::move(one));
                }
            }
        }
        return result;
    }();
    return loaded;
}

struct play_result {
    std::string output;
    std::string errors;
    int status = -1;  // -1 when the player did not exit by itself
    int signal = 0;   // the signal that ended it, if one did
};

// Caps for a player that runs away (a story compiled into an endless loop):
// CPU seconds and the size of what it may write.
constexpr rlim_t cpu_seconds = 20;
constexpr rlim_t output_bytes = 4 * 1024 * 1024;

// Plays `story` in `folder`, standard streams through files there.
play_result play(const fs::path& folder, const fs::path& story, const std::vector<std::string>& options,
                 const std::string& input) {
    const fs::path in = folder / ".stdin";
    const fs::path out = folder / ".stdout";
    const fs::path err = folder / ".stderr";
    write_file(in, input);
    std::vector<std::string> arguments{FERNHOLLOW_PLAY_PROGRAM, story.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("cannot start the player");
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        const rlimit cpu{cpu_seconds, cpu_seconds};
        const rlimit size{output_bytes, output_bytes};
        setrlimit(RLIMIT_CPU, &cpu);
        setrlimit(RLIMIT_FSIZE, &size);
        const int input_file = open(in.c_str(), O_RDONLY);
        const int output_file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int error_file = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (input_file < 0 || output_file < 0 || error_file < 0) _exit(127);
        dup2(input_file, STDIN_FILENO);
        dup2(output_file, STDOUT_FILENO);
        dup2(error_file, STDERR_FILENO);
        if (chdir(folder.c_str()) != 0) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int wait_status = 0;
    if (waitpid(child, &wait_status, 0) != child) throw std::runtime_error("lost the player process");
    play_result result;
    result.output = read_file(out);
    result.errors = read_file(err);
    if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
    return result;
}

std::string quoted_block(const std::string& text) {
    return text.empty() ? std::string("(nothing)\n") : text + (text.back() == '\n' ? "" : "\n");
}

}  // namespace

// Failure lines name a case by where it is, not by its bytes.
void PrintTo(const corpus_case& story, std::ostream* out) {
    *out << story.origin;
}

namespace {

class corpus_play : public testing::TestWithParam<corpus_case> {};

TEST_P(corpus_play, transcript) {
    const corpus_case& story = GetParam();
    SCOPED_TRACE(story.origin);
    const temporary_folder folder("fernhollow-corpus");
    for (const auto& [name, text] : story.files) write_file(folder.path() / name, text);
    // Named from the folder the player runs in, so that messages naming the
    // story's lines read the same in every run.
    const play_result result = play(folder.path(), "main.ink", story.options, story.input);

    EXPECT_EQ(result.signal, 0) << "the player was ended by signal " << result.signal
                                << " (a runaway story reaches the CPU or output cap)";
    EXPECT_EQ(result.status, story.status) << "standard error:\n" << quoted_block(result.errors);
    EXPECT_TRUE(result.output == story.transcript) << "transcript differs (- expected, + actual, $ = line break):\n"
                                                   << describe_difference(story.transcript, result.output);
    if (story.errors) {
        EXPECT_TRUE(result.errors == *story.errors) << "standard error differs (- expected, + actual):\n"
                                                    << describe_difference(*story.errors, result.errors);
    }
}

INSTANTIATE_TEST_SUITE_P(corpus, corpus_play, testing::ValuesIn(the_corpus().cases),
                         [](const testing::TestParamInfo<corpus_case>& info) { return info.param.name; });

TEST(corpus_files, read_without_problems) {
    const corpus& all = the_corpus();
    std::string problems;
    for (const std::string& problem : all.problems) problems += problem + "\n";
    EXPECT_TRUE(all.problems.empty()) << problems;
    EXPECT_FALSE(all.cases.empty()) << "no cases found in " << FERNHOLLOW_CORPUS_DIR;
}

// The whole corpus follows the console player's play format, so that no
// case pins down an empty line the format does not have.
TEST(corpus_files, transcripts_follow_the_play_format) {
    for (const corpus_case& story : the_corpus().cases) {
        for (const std::string& problem : play_format_problems(story.transcript))
            ADD_FAILURE() << story.origin << ": transcript " << problem;
    }
}

TEST(corpus_format, play_format_problems_name_each_fault) {
    struct format_case {
        const char* transcript;
        std::vector<std::string> problems;
    };
    const std::vector<format_case> cases{
        {"", {}},
        {"Text.\nMore.\n", {}},
        {"\n1: Wait\n?> \n1: Leave\n?> ", {}},
        {"Hi.\n\n1: A\n2: B\n?> A\nDone.\n# tags: x\n", {}},
        {"\n", {"line 1: an empty line that does not open a menu"}},
        {"\n\n1: A\n?> ", {"line 1: an empty line that does not open a menu"}},
        {"\n1: A\n?> \n\n1: B\n?> ", {"line 3: a prompt alone on its line that no menu follows"}},
        {"Hi.\n1: A\n?> ", {"line 2: a menu without the empty line before it"}},
        {"\n1: A\n3: C\n?> ", {"line 3: a menu that does not end in the prompt", "line 4: a prompt without a menu before it"}},
        {"Hi.\n?> x\n", {"line 2: a prompt without a menu before it"}},
    };
    for (const format_case& one : cases) {
        EXPECT_EQ(play_format_problems(one.transcript), one.problems) << one.transcript;
    }
}

// The reading rules themselves, on a small corpus text.

const char* const two_cases = R"(Commentary before the first case is ignored.

=== case: first
--- options: --seed 3  --knot start
--- file: main.ink
INCLUDE other.ink
Hello.

--- file: sub/other.ink
  indented line   
--- input
1
2

--- transcript
Hello.

1: Go
?> 

=== case: second
--- status: 1
--- file: main.ink
--- Still story text.
--- transcript
Done.
?> 
?> Last.
--- errors
error: something
)";

TEST(corpus_format, reads_every_section) {
    std::vector<std::string> problems;
    const std::vector<corpus_case> cases = parse_corpus(two_cases, "t.cases", "t", problems);
    ASSERT_TRUE(problems.empty()) << problems.front();
    ASSERT_EQ(cases.size(), 2u);

    const corpus_case& first = cases[0];
    EXPECT_EQ(first.name, "t_first");
    EXPECT_EQ(first.origin, "t.cases:3");
    EXPECT_EQ(first.options, (std::vector<std::string>{"--seed", "3", "--knot", "start"}));
    EXPECT_EQ(first.status, 0);
    ASSERT_EQ(first.files.size(), 2u);
    EXPECT_EQ(first.files[0].first, "main.ink");
    EXPECT_EQ(first.files[0].second, "INCLUDE other.ink\nHello.\n");
    EXPECT_EQ(first.files[1].first, "sub/other.ink");
    EXPECT_EQ(first.files[1].second, "  indented line   \n");
    EXPECT_EQ(first.input, "1\n2\n");
    // A final prompt has no line break; blank lines after it separate cases.
    EXPECT_EQ(first.transcript, "Hello.\n\n1: Go\n?> ");
    EXPECT_FALSE(first.errors.has_value());

    const corpus_case& second = cases[1];
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.files[0].second, "--- Still story text.\n");
    EXPECT_EQ(second.input, "");
    // Only the last line's prompt loses its break.
    EXPECT_EQ(second.transcript, "Done.\n?> \n?> Last.\n");
    EXPECT_EQ(second.errors, std::optional<std::string>("error: something\n"));
}

TEST(corpus_format, reports_broken_cases_and_keeps_the_rest) {
    struct broken {
        const char* text;
        const char* problem;
    };
    const broken table[] = {
        {"=== case: a\n--- transcript\nx\n", "t.cases:1: the case has no main.ink"},
        {"=== case: a\n--- file: main.ink\nx\n", "t.cases:1: the case has no transcript"},
        {"=== case: a b\n--- file: main.ink\n--- transcript\n",
         "t.cases:1: a case name is letters, digits and '_', not \"a b\""},
        {"=== case: a\nstray\n--- file: main.ink\n--- transcript\n", "t.cases:2: text outside any section"},
        {"=== case: a\n--- status: one\n--- file: main.ink\n--- transcript\n", "t.cases:2: status is not a number"},
        {"=== case: a\n--- file: ../x.ink\n--- file: main.ink\n--- transcript\n",
         "t.cases:2: a file name stays inside the case's folder"},
        {"=== case: a\n--- file: main.ink\n--- transcript\nx\n?>\n",
         "t.cases:5: a prompt line lost its trailing space (\"?> \")"},
    };
    for (const broken& row : table) {
        SCOPED_TRACE(row.text);
        std::vector<std::string> problems;
        const std::string text = std::string(row.text) + "=== case: good\n--- file: main.ink\nHi\n--- transcript\nHi\n";
        const std::vector<corpus_case> cases = parse_corpus(text, "t.cases", "t", problems);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0], row.problem);
        ASSERT_EQ(cases.size(), 1u);
        EXPECT_EQ(cases[0].name, "t_good");
    }
}

TEST(corpus_format, difference_shows_line_breaks_and_trailing_spaces) {
    EXPECT_EQ(describe_difference("a\nb\n?> ", "a\nc\n?> \n"),
              "  a$\n"
              "- b$\n"
              "- ?>   (no line break)\n"
              "+ c$\n"
              "+ ?> $\n");
}

}  // namespace
}  // namespace fernhollow::test
