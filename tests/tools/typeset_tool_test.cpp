// fernhollow-typeset end to end: the real program with the real font and
// dictionary, paragraphs on standard input, its output read back line by line.

#include "support/program_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace fernhollow::test {
namespace {

constexpr const char* usage = "usage: fernhollow-typeset --font F --dictionary D [--width W] [--size S]\n";
const std::string font = FERNHOLLOW_FONT_FILE;
const std::string dictionary = FERNHOLLOW_HYPHEN_DICTIONARY;

program_result typeset(const std::vector<std::string>& extra, const std::string& input) {
    std::vector<std::string> arguments = {"--font", font, "--dictionary", dictionary};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return run_program(FERNHOLLOW_TYPESET_PROGRAM, arguments, input);
}

TEST(TypesetTool, CommandLineMistakes) {
    const struct {
        std::vector<std::string> arguments;
        std::string problem;
    } cases[] = {
        {{}, "--font is required"},
        {{"--font", font}, "--dictionary is required"},
        {{"--dictionary", dictionary, "--font"}, "--font needs a value"},
        {{"--font", font, "--dictionary", dictionary, "--width", "wide"},
         "--width needs a positive number, not \"wide\""},
        {{"--font", font, "--dictionary", dictionary, "--width", "400px"},
         "--width needs a positive number, not \"400px\""},
        {{"--font", font, "--dictionary", dictionary, "--size", "0"}, "--size needs a positive number, not \"0\""},
        {{"--font", font, "--dictionary", dictionary, "--size", "nan"}, "--size needs a positive number, not \"nan\""},
        {{"--font", font, "--dictionary", dictionary, "--colour", "red"}, "unknown argument \"--colour\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        const auto result = run_program(FERNHOLLOW_TYPESET_PROGRAM, c.arguments, "Some words.\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.errors, "fernhollow-typeset: " + c.problem + "\n" + usage);
    }
}

TEST(TypesetTool, FilesThatCannotBeLoaded) {
    const temporary_file not_a_font(std::string(64, 'x'));
    // A replacement pattern the hyphen library once wrote outside its buffers on.
    const temporary_file unsafe_dictionary("UTF-8\n.1/^2c2^^-3^3\n");
    const struct {
        std::string font;
        std::string dictionary;
        std::string error;
    } cases[] = {
        {"/nonexistent/font.ttf", dictionary, "error: cannot read font file /nonexistent/font.ttf\n"},
        {not_a_font.path(), dictionary, "error: no glyphs in font file " + not_a_font.path() + "\n"},
        {font, "/nonexistent/hyph.dic", "error: cannot read the hyphenation dictionary /nonexistent/hyph.dic\n"},
        {font, unsafe_dictionary.path(),
         "error: " + unsafe_dictionary.path() +
             ":2: a non-standard pattern (\"/\" replacement) in the hyphenation dictionary\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const auto result =
            run_program(FERNHOLLOW_TYPESET_PROGRAM, {"--font", c.font, "--dictionary", c.dictionary}, "Some words.\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.errors, c.error);
    }
}

TEST(TypesetTool, ParagraphsWithNothingToDrawGiveTheBlankLineAlone) {
    const auto result = typeset({}, "\n   \n\t\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "\n\n\n");
    EXPECT_EQ(result.errors, "");
}

struct DrawnLine {
    double width;
    std::string text;
};

// The output split into paragraphs of "width  text" lines.
std::vector<std::vector<DrawnLine>> paragraphs_of(const std::string& output) {
    std::vector<std::vector<DrawnLine>> paragraphs(1);
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) {
            paragraphs.emplace_back();
            continue;
        }
        EXPECT_GE(line.size(), 10u) << line;
        EXPECT_EQ(line.substr(8, 2), "  ") << line;
        paragraphs.back().push_back({std::strtod(line.substr(0, 8).c_str(), nullptr), line.substr(10)});
    }
    EXPECT_TRUE(paragraphs.back().empty()) << "no blank line after the last paragraph";
    paragraphs.pop_back();
    return paragraphs;
}

// The letters and punctuation of a text, without the spaces and hyphens
// that a layout may add, move or keep.
std::string bare(const std::string& text) {
    std::string letters;
    for (const char byte : text) {
        if (byte != ' ' && byte != '-') letters += byte;
    }
    return letters;
}

TEST(TypesetTool, EveryLineFitsItsColumn) {
    // Paragraphs that used to be set on a line far past the column, or with
    // a last record overrunning it: compound words, a paragraph in capitals,
    // and plain words at narrow widths.
    const std::vector<std::string> texts = {
        "The well-known, state-of-the-art, water-powered mill was run by the miller's mother-in-law, a "
        "sharp-tongued, kind-hearted, seventy-three-year-old woman whose twenty-first-century neighbours would "
        "have called her a self-employed, hands-on, no-nonsense entrepreneur; in Fernhollow they called her Gran.",
        "If it is to be, it is up to us; so go on, and do it now, or we may all be in a bit of a fix by the end of "
        "the day, and no one here has the time or the wit to get us out of it.",
        "THE LANTERN SWUNG FROM THE LOWEST BOUGH OF THE OAK, AND ITS LIGHT FELL IN UNEVEN CIRCLES ON THE MOSS. "
        "NOBODY IN FERNHOLLOW REMEMBERED WHO HAD HUNG IT THERE, THOUGH EVERYONE AGREED IT HAD ALWAYS BEEN LIT.",
        "Extraordinary circumstances demand unconventional preparations; nevertheless, the apothecary's "
        "apprentice hesitated, weighing responsibility against curiosity, intelligibility against "
        "incomprehensibility.",
    };
    std::string input;
    for (const auto& text : texts) input += text + "\n";
    for (const char* width : {"400", "200", "800", "120"}) {
        SCOPED_TRACE(std::string("width ") + width);
        const double column = std::strtod(width, nullptr);
        const auto result = typeset({"--width", width}, input);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.errors, "");
        const auto paragraphs = paragraphs_of(result.output);
        ASSERT_EQ(paragraphs.size(), texts.size());
        for (std::size_t p = 0; p < texts.size(); ++p) {
            SCOPED_TRACE("paragraph " + std::to_string(p));
            const auto& lines = paragraphs[p];
            ASSERT_FALSE(lines.empty());
            std::string drawn;
            for (std::size_t k = 0; k < lines.size(); ++k) {
                // Every line followed by more text is justified, so it ends
                // at the column's edge, unless it holds a single word, which
                // has no space to spread; only the last may end short of it.
                const bool one_word = lines[k].text.find(' ') == std::string::npos;
                if (k + 1 < lines.size() && !one_word) {
                    EXPECT_DOUBLE_EQ(lines[k].width, column) << lines[k].text;
                } else {
                    EXPECT_LE(lines[k].width, column) << lines[k].text;
                }
                EXPECT_EQ(lines[k].text.find("--"), std::string::npos) << "a second hyphen: " << lines[k].text;
                drawn += lines[k].text;
            }
            EXPECT_EQ(bare(drawn), bare(texts[p]));
        }
        if (column == 400.0) {
            // The compound paragraph is about 1850 units of text at natural
            // spacing: at least five lines of 400.
            EXPECT_GE(paragraphs[0].size(), 5u);
        }
    }
}

}  // namespace
}  // namespace fernhollow::test
