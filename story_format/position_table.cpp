/*
 * Reads, builds, writes and searches the table that leads from an instruction offset back to an
 * ink source line. Entries index into the lines and lines index into the files, so a line shared
 * by many instructions is stored once. Reading checks those indexes and the rising offsets, and
 * building keeps both by construction, which lets the lookup use a binary search and index without
 * further checks. The maps that recognise repeated files and lines are filled while building only;
 * a table that was read has them empty.
 */
#include "story_format/position_table.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "story_format/little_endian.h"

namespace ink::story_format {

namespace {

constexpr char magic[4] = {'F', 'H', 'P', 'T'};
constexpr std::size_t entry_size = 12;  // bytes: offset, line index, column

[[noreturn]] void corrupt() {
    throw std::runtime_error("Position table is truncated or corrupt");
}

// Reads the table front to back, refusing to step past its end.
class table_reader {
public:
    explicit table_reader(std::span<const std::uint8_t> bytes) : _at(bytes.data()), _end(bytes.data() + bytes.size()) {}

    std::size_t left() const { return static_cast<std::size_t>(_end - _at); }
    bool done() const { return _at == _end; }
    std::uint32_t word() {
        if (left() < 4) corrupt();
        const std::uint32_t value = load_word(_at);
        _at += 4;
        return value;
    }
    std::uint64_t double_word() {
        // The low word is stored first. It is read in a statement of its own because the operands
        // of | have no fixed order of evaluation.
        const std::uint64_t low = word();
        return low | static_cast<std::uint64_t>(word()) << 32;
    }
    std::string text() {
        const auto* zero = static_cast<const std::uint8_t*>(std::memchr(_at, 0, left()));
        if (zero == nullptr) corrupt();
        std::string value(reinterpret_cast<const char*>(_at), static_cast<std::size_t>(zero - _at));
        _at = zero + 1;
        return value;
    }
    // A count of records at least `record_size` bytes each: more than the
    // bytes left can hold is corrupt, so no count sizes a huge allocation.
    std::uint32_t count(std::size_t record_size) {
        const std::uint32_t value = word();
        // Dividing the bytes left, where multiplying the count might overflow, keeps the test
        // exact: with 30 bytes left and records of 12, a count of 2 passes and 3 is refused.
        if (value > left() / record_size) corrupt();
        return value;
    }
    bool starts_with(std::span<const char> letters) const {
        return left() >= letters.size() && std::memcmp(_at, letters.data(), letters.size()) == 0;
    }
    void skip(std::size_t bytes) { _at += bytes; }

private:
    const std::uint8_t* _at;
    const std::uint8_t* _end;
};

}  // namespace

position_table position_table::read(std::span<const std::uint8_t> bytes) {
    table_reader in(bytes);
    if (!in.starts_with(magic)) throw std::runtime_error("Not a position table");
    in.skip(sizeof magic);
    if (in.word() != position_table_version) throw std::runtime_error("Position table of another format version");
    position_table table;
    table._story_hash = in.double_word();
    // The shortest file record is one byte, the zero of an empty name.
    const std::uint32_t files = in.count(1);
    for (std::uint32_t i = 0; i < files; ++i) table._files.push_back(in.text());
    // The shortest line record is 9 bytes: two words and the zero of an empty text.
    const std::uint32_t lines = in.count(9);
    for (std::uint32_t i = 0; i < lines; ++i) {
        line_record record;
        record.file = in.word();
        record.line = in.word();
        record.text = in.text();
        if (record.file >= files) corrupt();
        table._lines.push_back(std::move(record));
    }
    const std::uint32_t entries = in.count(entry_size);
    table._entries.reserve(entries);
    for (std::uint32_t i = 0; i < entries; ++i) {
        // Initialisers in braces are evaluated from left to right, so the three words land in the
        // order they are stored.
        entry e{in.word(), in.word(), in.word()};
        if (e.line >= lines) corrupt();
        // An equal offset is refused as well, since find relies on strictly rising ones.
        if (!table._entries.empty() && e.offset <= table._entries.back().offset) corrupt();
        table._entries.push_back(e);
    }
    // The last entry must end the table; bytes left over count as corruption.
    if (!in.done()) corrupt();
    return table;
}

void position_table::add(std::uint32_t offset, std::string_view file, std::uint32_t line, std::uint32_t column,
                         std::string_view source_line) {
    // Checked before anything changes, so a refused call leaves the table as it was.
    if (!_entries.empty() && offset <= _entries.back().offset)
        throw std::logic_error("position table entries must rise by offset");
    auto known_file = _file_index.find(file);
    if (known_file == _file_index.end()) {
        known_file = _file_index.emplace(std::string(file), static_cast<std::uint32_t>(_files.size())).first;
        _files.emplace_back(file);
    }
    const std::uint32_t file_index = known_file->second;
    // Lines are recognised by file and number alone, so the text given with the first call is the
    // one kept. The new index is the size before the line is appended, which is where it will
    // stand.
    auto [known_line, added] = _line_index.try_emplace({file_index, line}, static_cast<std::uint32_t>(_lines.size()));
    if (added) _lines.push_back({file_index, line, std::string(source_line)});
    _entries.push_back({offset, known_line->second, column});
}

std::vector<std::uint8_t> position_table::bytes() const {
    std::vector<std::uint8_t> out(magic, magic + sizeof magic);
    append_word(out, position_table_version);
    // Low half first, the order in which double_word puts it together again.
    append_word(out, static_cast<std::uint32_t>(_story_hash));
    append_word(out, static_cast<std::uint32_t>(_story_hash >> 32));
    append_word(out, static_cast<std::uint32_t>(_files.size()));
    for (const std::string& file : _files) append_text(out, file);
    append_word(out, static_cast<std::uint32_t>(_lines.size()));
    for (const line_record& record : _lines) {
        append_word(out, record.file);
        append_word(out, record.line);
        append_text(out, record.text);
    }
    append_word(out, static_cast<std::uint32_t>(_entries.size()));
    for (const entry& e : _entries) {
        append_word(out, e.offset);
        append_word(out, e.line);
        append_word(out, e.column);
    }
    return out;
}

std::optional<source_point> position_table::find(std::uint32_t offset) const {
    // Finds the first entry above the offset; the one before it covers the offset. With entries at
    // 4, 12 and 30, offset 20 stops at 30 and takes 12, offset 30 takes 30 itself, and offset 2
    // has none.
    auto after = std::upper_bound(_entries.begin(), _entries.end(), offset,
                                  [](std::uint32_t wanted, const entry& e) { return wanted < e.offset; });
    if (after == _entries.begin()) return std::nullopt;
    const entry& found = *(after - 1);
    const line_record& record = _lines[found.line];
    // The file name and the line text are views into this table, so the result must not outlive it
    // or be kept across a later add.
    return source_point{_files[record.file], record.line, found.column, record.text};
}

std::filesystem::path positions_path(const std::filesystem::path& story_path) {
    std::filesystem::path path = story_path;
    path += ".positions";
    return path;
}

}  // namespace ink::story_format
