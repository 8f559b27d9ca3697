#include "typeset/HyphenDictionaryCheck.h"

#include <algorithm>
#include <array>

namespace typeset {
namespace {

// The library reads the encoding line into a 20-byte buffer and every other
// line into a 100-byte one, with room for the zero byte each time; a longer
// line is cut, and the rest of it is read as a line of its own.
constexpr std::size_t kLongestEncodingLine = 18;  // bytes, without the line end
constexpr std::size_t kLongestLine = 98;          // bytes, without the line end

constexpr std::array<std::string_view, 5> kSettings = {"LEFTHYPHENMIN", "RIGHTHYPHENMIN", "COMPOUNDLEFTHYPHENMIN",
                                                       "COMPOUNDRIGHTHYPHENMIN", "NEXTLEVEL"};
constexpr std::string_view kNoHyphen = "NOHYPHEN";

// The library ends a pattern at the first byte at or below the space
// (bytes compared unsigned, so UTF-8 letters are letters).
bool ends_pattern(char byte) {
    return static_cast<unsigned char>(byte) <= ' ';
}
bool is_digit(char byte) {
    return byte >= '0' && byte <= '9';
}
bool is_space_or_tab(char byte) {
    return byte == ' ' || byte == '\t';
}

// The list after NOHYPHEN: the library drops the list's last byte (meant to
// be the line end) and splits the rest at commas; an empty entry matches
// everywhere, and a list without a line end loses a real byte, or writes
// before its buffer when it is empty.
std::optional<std::string> no_hyphen_problem(std::string_view line, bool has_line_end) {
    if (!has_line_end) return "NOHYPHEN without a line end";
    std::string_view list = line.substr(kNoHyphen.size());
    while (!list.empty() && is_space_or_tab(list.front())) list.remove_prefix(1);
    if (list.find('\0') != std::string_view::npos) return "a zero byte in the NOHYPHEN list";
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? list.size() : comma;
        if (end == start) return "an empty entry in the NOHYPHEN list";
        if (comma == std::string_view::npos) return std::nullopt;
        start = comma + 1;
    }
}

std::optional<std::string> pattern_problem(std::string_view line) {
    if (line.find('/') != std::string_view::npos) return "a non-standard pattern (\"/\" replacement)";
    std::size_t end = 0;  // whatever follows the pattern's first white space is ignored by the library
    while (end < line.size() && !ends_pattern(line[end])) ++end;
    const std::string_view pattern = line.substr(0, end);
    if (pattern.empty()) return std::nullopt;  // a blank line
    std::size_t letters = 0;
    bool digit_seen = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char byte = pattern[i];
        if (is_digit(byte)) {
            digit_seen = true;
            continue;
        }
        if (byte == '.') {
            const bool opens = letters == 0;
            const bool closes =
                std::all_of(pattern.begin() + static_cast<std::ptrdiff_t>(i) + 1, pattern.end(), is_digit);
            if (opens && digit_seen) return "a digit before the pattern's opening \".\"";
            if (!opens && !closes) return "a \".\" inside a pattern";
        }
        ++letters;
    }
    if (letters == 0) return "a pattern without letters";
    return std::nullopt;
}

std::optional<std::string> line_problem(std::string_view line, bool has_line_end) {
    if (line.size() > kLongestLine) return "a line longer than " + std::to_string(kLongestLine) + " bytes";
    if (line.starts_with('%')) return std::nullopt;
    for (const std::string_view setting : kSettings) {
        if (line.starts_with(setting)) return std::nullopt;
    }
    if (line.starts_with(kNoHyphen)) return no_hyphen_problem(line, has_line_end);
    return pattern_problem(line);
}

}  // namespace

std::optional<UnsafeDictionaryLine> find_unsafe_dictionary_line(std::string_view contents) {
    std::size_t number = 0;
    while (!contents.empty()) {
        ++number;
        const std::size_t line_end = contents.find('\n');
        const bool has_line_end = line_end != std::string_view::npos;
        const std::string_view line = contents.substr(0, has_line_end ? line_end : contents.size());
        contents.remove_prefix(has_line_end ? line_end + 1 : contents.size());
        if (number == 1) {
            if (line.size() > kLongestEncodingLine)
                return UnsafeDictionaryLine{
                    number, "an encoding line longer than " + std::to_string(kLongestEncodingLine) + " bytes"};
            continue;
        }
        if (auto problem = line_problem(line, has_line_end)) return UnsafeDictionaryLine{number, std::move(*problem)};
    }
    return std::nullopt;
}

}  // namespace typeset
