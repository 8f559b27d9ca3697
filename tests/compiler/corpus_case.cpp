/*
 * Reads text files of story cases into corpus_case values, checks the layout of transcripts and
 * shows two texts as a line by line difference. parse_corpus runs one case_reader over the lines:
 * a header opens a section, the lines below it are gathered, and the next header, the next case or
 * the end of the text stores them in the current case. Mistakes are added to the caller's list of
 * problems instead of being thrown, and a case with a mistake is left out of the result.
 * play_format_problems and describe_difference work on plain transcripts and need no reader.
 */
#include "corpus_case.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <sstream>
#include <string>

namespace fernhollow::test {
namespace {

constexpr std::string_view case_header = "=== case: ";
constexpr std::string_view file_header = "--- file: ";
constexpr std::string_view options_header = "--- options: ";
constexpr std::string_view status_header = "--- status: ";
// This header and the next two carry no value and must match the whole line, so "--- input" with a
// space after it counts as content. The four above are matched as prefixes.
constexpr std::string_view input_header = "--- input";
constexpr std::string_view transcript_header = "--- transcript";
constexpr std::string_view errors_header = "--- errors";
constexpr std::string_view prompt = "?> ";

// Such a line can never be content of a section, not even inside a story file.
bool is_header(std::string_view line) {
    return line.starts_with(case_header) || line.starts_with(file_header) || line.starts_with(options_header) ||
           line.starts_with(status_header) || line == input_header || line == transcript_header ||
           line == errors_header;
}

// The views point into `text`, which must outlive them. A final line break adds no empty line:
// "a\n" gives one line, "a\n\n" gives two.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            lines.push_back(text);
            break;
        }
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Splits at white space with no quoting, so a single option cannot contain a space.
std::vector<std::string> split_words(std::string_view text) {
    std::vector<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

bool is_name(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// A section's lines as text, by the rules in the header.
std::string section_text(std::vector<std::string_view> lines, bool is_transcript) {
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    // Blank lines at the end are gone by now, so a case may leave space before its next header
    // without changing the text.
    std::string text;
    for (const std::string_view line : lines) {
        text += line;
        text += '\n';
    }
    // A transcript that stops at the prompt has no line break after it: "1: Go" and "?> " become
    // "1: Go\n?> ".
    if (is_transcript && !lines.empty() && lines.back() == prompt) text.pop_back();
    return text;
}

// Good for one call of read(), which gives its cases away. It keeps references to the names and
// the problem list, so these must outlive it.
class case_reader {
public:
    case_reader(const std::string& file_name, const std::string& topic, std::vector<std::string>& problems)
        : _file_name(file_name),
          _topic(topic),
          _problems(problems) {}

    std::vector<corpus_case> read(std::string_view text) {
        const std::vector<std::string_view> lines = split_lines(text);
        for (std::size_t at = 0; at < lines.size(); ++at) {
            const std::string_view line = lines[at];
            const int number = static_cast<int>(at) + 1;
            if (line.starts_with(case_header)) {
                // Does nothing at the first case header, when no case is open yet.
                finish_case();
                start_case(line.substr(case_header.size()), number);
            } else if (!_current) {
                continue;  // commentary before the first case
            } else if (is_header(line)) {
                header(line, number);
            } else if (_section == section::none) {
                if (!line.empty()) problem(number, "text outside any section");
            } else {
                // The player always prints a space after the prompt; an editor
                // that strips trailing spaces would silently change the case.
                if (_section == section::transcript && line == prompt.substr(0, 2)) {
                    problem(number, "a prompt line lost its trailing space (\"?> \")");
                }
                _lines.push_back(line);
            }
        }
        // No header follows the last case, so it is closed here.
        finish_case();
        return std::move(_cases);
    }

private:
    enum class section { none, file, input, transcript, errors };

    // Also marks the current case as broken, which keeps it out of the result while reading goes
    // on to find further problems.
    void problem(int line, const std::string& message) {
        _problems.push_back(_file_name + ":" + std::to_string(line) + ": " + message);
        _broken = true;
    }

    void start_case(std::string_view name, int line) {
        _current = corpus_case{};
        _current->name = _topic + "_" + std::string(name);
        _current->origin = _file_name + ":" + std::to_string(line);
        _case_line = line;
        _broken = false;
        _has_transcript = false;
        _section = section::none;
        _lines.clear();
        // Comes after `_broken` is cleared, otherwise the mark set for a bad name would be lost.
        if (!is_name(name)) problem(line, "a case name is letters, digits and '_', not \"" + std::string(name) + "\"");
    }

    void header(std::string_view line, int number) {
        // The gathered lines belong to the header before this one, so they are stored before
        // `_section` changes. Options and status open no section: text other than blank lines
        // below them is reported.
        finish_section();
        if (line.starts_with(options_header)) {
            _current->options = split_words(line.substr(options_header.size()));
        } else if (line.starts_with(status_header)) {
            const std::string_view value = line.substr(status_header.size());
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), _current->status);
            // Both checks are needed: "3x" converts to 3 without an error but stops before the end
            // of the value.
            if (error != std::errc{} || end != value.data() + value.size()) problem(number, "status is not a number");
        } else if (line.starts_with(file_header)) {
            _section = section::file;
            _file_name_of_section = std::string(line.substr(file_header.size()));
            // The test for an empty name comes first because front() needs a character. Any ".."
            // is refused, even within a name such as "a..b".
            if (_file_name_of_section.empty() || _file_name_of_section.find("..") != std::string::npos ||
                _file_name_of_section.front() == '/') {
                problem(number, "a file name stays inside the case's folder");
            }
        } else if (line == input_header) {
            _section = section::input;
        } else if (line == transcript_header) {
            _section = section::transcript;
            _has_transcript = true;
        } else {
            // read() passes only lines that is_header accepts, so the errors header is the one
            // left.
            _section = section::errors;
        }
    }

    // Files add up, while a repeated input, transcript or errors section replaces the earlier one.
    void finish_section() {
        const bool is_transcript = _section == section::transcript;
        const std::string text = section_text(_lines, is_transcript);
        switch (_section) {
            case section::none:
                break;
            case section::file:
                _current->files.emplace_back(_file_name_of_section, text);
                break;
            case section::input:
                _current->input = text;
                break;
            case section::transcript:
                _current->transcript = text;
                break;
            case section::errors:
                _current->errors = text;
                break;
        }
        _section = section::none;
        _lines.clear();
    }

    void finish_case() {
        if (!_current) return;
        finish_section();
        const bool has_main = std::any_of(_current->files.begin(), _current->files.end(),
                                          [](const auto& file) { return file.first == "main.ink"; });
        if (!has_main) problem(_case_line, "the case has no main.ink");
        if (!_has_transcript) problem(_case_line, "the case has no transcript");
        for (const corpus_case& earlier : _cases) {
            // Compares with the cases kept so far, so a name used by a broken case does not count.
            if (earlier.name == _current->name) problem(_case_line, "a second case named " + _current->name);
        }
        // Has to follow the checks above, since each of them can still mark the case as broken.
        if (!_broken) _cases.push_back(std::move(*_current));
        _current.reset();
    }

    const std::string& _file_name;
    const std::string& _topic;
    std::vector<std::string>& _problems;
    std::vector<corpus_case> _cases;
    std::optional<corpus_case> _current;
    int _case_line = 0;
    bool _broken = false;
    bool _has_transcript = false;
    section _section = section::none;
    std::string _file_name_of_section;
    std::vector<std::string_view> _lines;
};

// Lines of a text, each remembering whether a line break ended it.
struct shown_line {
    std::string_view text;
    bool ended = false;
    // The line break takes part in the comparison, so a last line that lacks only its break shows
    // up as a difference.
    bool operator==(const shown_line&) const = default;
};

std::vector<shown_line> shown_lines(std::string_view text) {
    std::vector<shown_line> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            lines.push_back({text, false});
            break;
        }
        lines.push_back({text.substr(0, end), true});
        text.remove_prefix(end + 1);
    }
    return lines;
}

void show(std::ostringstream& out, std::string_view mark, const shown_line& line) {
    // The "$" marks where the line ends and so makes trailing spaces visible.
    out << mark << line.text << (line.ended ? "$" : "  (no line break)") << '\n';
}

}  // namespace

std::vector<corpus_case> parse_corpus(std::string_view text, const std::string& file_name, const std::string& topic,
                                      std::vector<std::string>& problems) {
    return case_reader(file_name, topic, problems).read(text);
}

namespace {

// The number N of a menu line "N: text", or 0.
std::uint32_t menu_number(std::string_view line) {
    // "12: Go" gives 12. "1:Go", a number too large for 32 bits and "0: Go" all give 0, which is
    // why menus count from 1.
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), number);
    if (error != std::errc{} || end == line.data() || !std::string_view(end, line.data() + line.size()).starts_with(": "))
        return 0;
    return number;
}

}  // namespace

std::vector<std::string> play_format_problems(std::string_view transcript) {
    const std::vector<std::string_view> lines = split_lines(transcript);
    std::vector<std::string> problems;
    auto report = [&](std::size_t index, const std::string& message) {
        problems.push_back("line " + std::to_string(index + 1) + ": " + message);
    };
    auto opens_menu_at = [&](std::size_t index) { return index < lines.size() && menu_number(lines[index]) == 1; };
    // From the first choice line of a menu: its numbered lines, the prompt,
    // and the menus that follow directly because the branch chosen printed
    // nothing. Gives the line after the last of them.
    auto read_menus = [&](std::size_t index) {
        for (;;) {
            // The numbers must rise by one from 1. After "1: a" a line "3: b" ends the run, and as
            // it is no prompt it is reported.
            for (std::uint32_t number = 1; index < lines.size() && menu_number(lines[index]) == number; ++number)
                ++index;
            if (index == lines.size() || !lines[index].starts_with(prompt)) {
                report(index, "a menu that does not end in the prompt");
                // The offending line is not skipped, so the main loop examines it next. There is
                // still progress, because callers come here only at a line numbered 1.
                return index;
            }
            // What the chosen branch prints first stands on the prompt's own line, as in "?> You
            // walk."
            const bool branch_printed_nothing = lines[index] == prompt;
            ++index;
            // A transcript may end at a bare prompt.
            if (!branch_printed_nothing || index == lines.size()) return index;
            if (!opens_menu_at(index)) {
                report(index - 1, "a prompt alone on its line that no menu follows");
                return index;
            }
        }
    };
    // The index moves in the body because read_menus may pass over many lines at once.
    for (std::size_t i = 0; i < lines.size();) {
        const std::string_view line = lines[i];
        if (line.empty()) {
            if (opens_menu_at(i + 1)) {
                i = read_menus(i + 1);
                continue;
            }
            report(i, "an empty line that does not open a menu");
        } else if (opens_menu_at(i)) {
            report(i, "a menu without the empty line before it");
            i = read_menus(i);
            continue;
        } else if (line.starts_with(prompt)) {
            report(i, "a prompt without a menu before it");
        }
        ++i;
    }
    return problems;
}

std::string describe_difference(const std::string& expected, const std::string& actual) {
    const std::vector<shown_line> a = shown_lines(expected);
    const std::vector<shown_line> b = shown_lines(actual);
    // Longest common subsequence by lines; transcripts are short.
    std::vector<std::vector<std::size_t>> common(a.size() + 1, std::vector<std::size_t>(b.size() + 1, 0));
    // common[i][j] is the length of the longest common subsequence of a from i and b from j. It is
    // filled from the end because each entry needs its neighbours at i + 1 and j + 1; the extra
    // row and column stay zero.
    for (std::size_t i = a.size(); i-- > 0;) {
        for (std::size_t j = b.size(); j-- > 0;) {
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
        }
    }
    std::ostringstream out;
    std::size_t i = 0;
    std::size_t j = 0;
    // Walks both texts along that subsequence. On a tie the expected line goes first: "a\nb\n"
    // against "a\nc\n" gives "  a$", "- b$", "+ c$".
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            show(out, "  ", a[i++]);
            ++j;
        } else if (i < a.size() && (j == b.size() || common[i + 1][j] >= common[i][j + 1])) {
            show(out, "- ", a[i++]);
        } else {
            // Reached only while b has lines left: once b is used up, the branch above takes
            // whatever remains of a.
            show(out, "+ ", b[j++]);
        }
    }
    return out.str();
}

}  // namespace fernhollow::test
