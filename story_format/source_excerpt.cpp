#include "story_format/source_excerpt.h"

namespace ink::story_format {

std::string place_name(std::string_view file, int line, int column) {
    return std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(column);
}

std::string source_excerpt::to_string() const {
    std::string out = place_name(file, line, column) + ": " + std::string(severity) + ": " + std::string(message);
    out += "\n";
    out += source_line;
    out += "\n";
    // The caret lines up under the column; tabs stay tabs so that it also
    // lines up in a terminal.
    for (int i = 1; i < column; ++i) {
        auto k = static_cast<std::size_t>(i - 1);
        out += k < source_line.size() && source_line[k] == '\t' ? '\t' : ' ';
    }
    out += "^";
    return out;
}

}  // namespace ink::story_format
