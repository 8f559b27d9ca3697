#pragma once
// Source positions of a compiled story: which ink line, and where in it,
// each stretch of instructions came from. Runtime errors use it to name the
// ink line that was running; nothing else reads it, and a story plays the
// same with or without one.
//
// It lives in a file of its own next to the story file (STORY.bin gets
// STORY.bin.positions, see `positions_path`), not in a section of the story
// file. The story file's layout has no room for an optional section: its
// instruction section runs to the end of the file and no section carries a
// length, so an added section would be read as instructions by every loader
// that does not know it. As a side file, the story file comes out byte for
// byte the same whether positions were asked for or not, the shipped story
// carries no authoring data, and the table can be thrown away or made again
// without touching the story. That it may go stale is answered by the story
// hash it carries: a table is only used with the very file it was made for.
//
// Layout (little-endian numbers, no padding):
//   offset  size  field
//        0     4  the letters FHPT
//        4     4  format version (`position_table_version`)
//        8     8  `content_hash` of the story file the table belongs to
//       16     4  number of source files, then each file's name, zero-terminated
//        -     4  number of source lines, then each: uint32 file index, uint32
//                 line number (from 1), the line's text without its end,
//                 zero-terminated
//        -     4  number of entries, then each 12 bytes: uint32 instruction
//                 offset (from the start of the instruction section), uint32
//                 source line index, uint32 column (from 1, in bytes)
// Entries rise strictly by offset; an entry holds for its instruction and
// every one after it up to the next entry. The source lines are kept in the
// table so that an error shows the line as it was compiled, even once the
// source has been edited or is not at hand.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ink::story_format {

inline constexpr std::uint32_t position_table_version = 1;

// One place in the ink source.
struct source_point {
    std::string_view file;         // as the compiler named it
    std::uint32_t line = 0;        // from 1
    std::uint32_t column = 0;      // from 1, in bytes
    std::string_view source_line;  // the whole line, without its end
};

class position_table {
public:
    position_table() = default;
    // Reads a table's bytes. Throws std::runtime_error when they are not a
    // table of this version, or are truncated or corrupt; nothing is read
    // outside `bytes`.
    static position_table read(std::span<const std::uint8_t> bytes);

    // Building, in rising offset order: the instructions from `offset` on
    // came from `column` of line `line` of `file`, whose text is `source_line`.
    // Throws std::logic_error when the offset does not rise.
    void add(std::uint32_t offset, std::string_view file, std::uint32_t line, std::uint32_t column,
             std::string_view source_line);
    void set_story_hash(std::uint64_t hash) { _story_hash = hash; }
    std::vector<std::uint8_t> bytes() const;

    std::uint64_t story_hash() const { return _story_hash; }
    std::size_t size() const { return _entries.size(); }
    // Where the instruction at `offset` came from; none before the first entry.
    std::optional<source_point> find(std::uint32_t offset) const;

private:
    struct line_record {
        std::uint32_t file = 0;
        std::uint32_t line = 0;
        std::string text;
    };
    struct entry {
        std::uint32_t offset = 0;
        std::uint32_t line = 0;  // index into _lines
        std::uint32_t column = 0;
    };

    std::uint64_t _story_hash = 0;
    std::vector<std::string> _files;
    std::vector<line_record> _lines;
    std::vector<entry> _entries;
    // Building only: indices of the files and lines already added.
    std::map<std::string, std::uint32_t, std::less<>> _file_index;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> _line_index;
};

// Where the positions of the story file at `story_path` are kept.
std::filesystem::path positions_path(const std::filesystem::path& story_path);

}  // namespace ink::story_format
