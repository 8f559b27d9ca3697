#pragma once
// The transcript corpus of the ink compiler: small stories, each with the
// choices a reader makes and the exact console transcript of playing it.
//
// A corpus file (tests/compiler/corpus/*.cases) holds many cases:
//
//   === case: name_of_case
//   --- options: --seed 3          (optional: arguments after the story path)
//   --- status: 1                  (optional: expected exit status, 0 if absent)
//   --- file: main.ink             (the story played; more files for INCLUDE)
//   ...ink source...
//   --- input                      (optional: one choice number per line)
//   1
//   --- transcript                 (exact standard output)
//   ...
//   --- errors                     (optional: exact standard error)
//   ...
//
// Rules for the text of a section (file, input, transcript, errors):
// - every line of it ends with a line break, and blank lines at the end of a
//   section are not part of it, so cases may be separated by blank lines;
// - one exception: when the last line of a transcript is the prompt "?> "
//   (the input ran out while choices were offered), it has no line break,
//   because the player prints the prompt without one and then stops;
// - everything else is kept exactly, trailing spaces included (the player
//   prints "?> " before the chosen line's text, so "?> " lines matter); a
//   transcript line "?>" without its space is reported, as an editor's doing.
// A line belongs to a section unless it is one of the header lines above
// (exactly "--- input", "--- transcript", "--- errors", or starting with
// "--- file: ", "--- options: ", "--- status: ", "=== case: "). Anything before
// the first case is commentary. Case names are letters, digits and '_'.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fernhollow::test {

struct corpus_case {
    std::string name;                  // "topic_case": the corpus file's stem, then the case's name
    std::string origin;                // "weave.cases:12", where the case starts
    std::vector<std::string> options;  // after the story path
    int status = 0;                    // expected exit status
    std::vector<std::pair<std::string, std::string>> files;  // name, text; main.ink is played
    std::string input;
    std::string transcript;
    std::optional<std::string> errors;  // compared only when the case gives them
};

// The cases of one corpus file. `file_name` is used for origins; `topic`
// prefixes every case name. Problems in the file are appended to `problems`
// as "file:line: message"; a broken case is left out.
std::vector<corpus_case> parse_corpus(std::string_view text, const std::string& file_name, const std::string& topic,
                                      std::vector<std::string>& problems);

// Where a transcript breaks the console player's play format, one message
// per fault ("line N: ..."), none when it follows it. The format: lines of
// text; before each menu exactly one empty line (or, when the branch just
// chosen printed nothing, the prompt "?> " standing alone on its line), then
// "1: text", "2: text", ... and the prompt "?> ", after which the next text
// continues on the prompt's line; no empty line anywhere else, so a stretch
// of story that prints nothing leaves no trace.
std::vector<std::string> play_format_problems(std::string_view transcript);

// A line-by-line difference of two texts for failure messages: "  " lines
// shared, "- " only expected, "+ " only actual. Each shown line ends in '$'
// when it had a line break, so trailing spaces and a missing final break can
// be seen.
std::string describe_difference(const std::string& expected, const std::string& actual);

}  // namespace fernhollow::test
