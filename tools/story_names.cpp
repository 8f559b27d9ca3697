/*
 * Scans ink source line by line and builds a map from name hash to name for knots and stitches.
 * One reader object is carried through the included files, so the map, the current knot and the
 * set of files already read are shared between them. A knot header must be handled before its
 * stitches, because a stitch's full name is built from the knot last seen.
 */
#include "tools/story_names.h"

#include "runtime/runner_interface.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string_view>

namespace fernhollow::tools {
namespace {

// Bytes from 0x80 up count as name characters, so multi-byte UTF-8 names stay whole; the cast is
// needed where char is signed.
bool is_name_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

std::string_view skip_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

std::string_view leading_name(std::string_view text) {
    std::size_t length = 0;
    while (length < text.size() && is_name_character(text[length])) ++length;
    return text.substr(0, length);
}

class name_reader {
public:
    std::unordered_map<std::uint32_t, std::string> names;

    void read(const std::filesystem::path& path) {
        // A file included twice (or including itself) adds nothing new.
        if (!_files.insert(std::filesystem::absolute(path).lexically_normal()).second) return;
        std::ifstream in(path);
        if (!in) throw std::runtime_error("cannot read " + path.string());
        std::string line;
        bool in_comment = false;
        while (std::getline(in, line)) {
            std::string_view text = line;
            if (in_comment) {
                const auto close = text.find("*/");
                if (close == std::string_view::npos) continue;
                text.remove_prefix(close + 2);
                in_comment = false;
            }
            text = skip_blanks(text);
            if (text.starts_with("/*")) {
                in_comment = text.find("*/", 2) == std::string_view::npos;
                continue;
            }
            if (text.starts_with("INCLUDE ")) {
                std::string_view file = skip_blanks(text.substr(8));
                // getline leaves the '\r' of a CRLF line end, which would otherwise become part of
                // the file name.
                while (!file.empty() && (file.back() == ' ' || file.back() == '\t' || file.back() == '\r')) {
                    file.remove_suffix(1);
                }
                read(path.parent_path() / std::string(file));
            } else if (text.starts_with("==")) {
                // Tested before the single '=', which would match a knot header as well.
                knot_header(text);
            } else if (text.starts_with("=")) {
                stitch_header(text);
            }
        }
    }

private:
    void knot_header(std::string_view text) {
        while (text.starts_with("=")) text.remove_prefix(1);
        text = skip_blanks(text);
        const std::string_view word = leading_name(text);
        // Only the whole word followed by a blank marks a function; "== functional" is a knot.
        if (word == "function" && text.size() > word.size() &&
            (text[word.size()] == ' ' || text[word.size()] == '\t')) {
            _knot.clear();  // a function has no stitches
            return;
        }
        // An empty word clears the knot, so stitches under such a header are dropped.
        _knot = std::string(word);
        add(_knot);
    }

    void stitch_header(std::string_view text) {
        const std::string_view name = leading_name(skip_blanks(text.substr(1)));
        if (_knot.empty() || name.empty()) return;
        add(_knot + "." + std::string(name));
    }

    void add(const std::string& name) {
        // emplace keeps the first name when two share a hash.
        if (!name.empty()) names.emplace(ink::runtime::runner_interface::hash_of(name.c_str()), name);
    }

    std::string _knot;  // the knot whose stitches follow; empty in a function or before any knot
    std::set<std::filesystem::path> _files;
};

}  // namespace

std::unordered_map<std::uint32_t, std::string> read_story_names(const std::string& ink_path) {
    name_reader reader;
    reader.read(ink_path);
    // A member is not moved implicitly on return, so without std::move the map would be copied.
    return std::move(reader.names);
}

}  // namespace fernhollow::tools
