/*
 * Renders a story file as text, one line per instruction. The writer splits its copy of the bytes
 * into sections, then walks the instructions once from front to back: the notes due at an offset
 * come first, then the instruction's own line, then a step by the size its command calls for. The
 * output, the index of the next note and the container depth carry over from one instruction to
 * the next, so a writer serves for a single listing.
 */
#include "story_format/listing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "story_format/command.h"
#include "story_format/little_endian.h"
#include "story_format/story_sections.h"

namespace ink::story_format {

namespace {

// A text parameter as the listing shows it: in double quotes, with line
// ends, quotes and backslashes escaped.
std::string quoted(const char* text) {
    std::string out = "\"";
    for (const char* c = text; *c; ++c) {
        if (*c == '\n') {
            out += "\\n";
        } else if (*c == '"' || *c == '\\') {
            out += '\\';
            out += *c;
        } else {
            out += *c;
        }
    }
    return out + "\"";
}

// Writes the listing of one story, instruction by instruction.
class listing_writer {
public:
    listing_writer(const std::vector<std::uint8_t>& story, const listing_annotations& notes)
        : _file(story),
          _notes(notes) {}

    std::string write();

private:
    void write_notes_before(std::uint32_t offset);
    // False when the instructions end here: an unknown command, or a
    // parameter cut off by the end of the file.
    bool write_instruction(const std::uint8_t* at, std::uint32_t offset);
    void write_parameter(Command command, std::uint32_t parameter);
    void write_container_name(std::uint32_t offset, std::uint32_t id);
    // `format` applied to `value`, appended.
    template <typename Value>
    void write_formatted(const char* format, Value value);

    story_sections _file;
    const listing_annotations& _notes;
    std::string _out;
    std::size_t _next_note = 0;  // the first comment line not yet written
    int _depth = 0;              // containers open around the instruction being written
};

std::string listing_writer::write() {
    const std::uint8_t* code = _file.instructions();
    const std::uint8_t* end = _file.end();
    for (const std::uint8_t* at = code; at + instruction_header_size <= end;) {
        const auto offset = static_cast<std::uint32_t>(at - code);
        write_notes_before(offset);
        if (!write_instruction(at, offset)) break;
        // A true result means the command is known and its parameter, if it has one, lies inside
        // the file, so this step cannot pass the end.
        at += instruction_size(static_cast<Command>(at[0]));
    }
    return std::move(_out);
}

void listing_writer::write_notes_before(std::uint32_t offset) {
    // The index only moves forward, which is why the notes must be in offset order. A note between
    // two instructions waits for the later one: with instructions at 0 and 6, a note at 4 comes
    // out before 6.
    for (; _next_note < _notes.lines.size() && _notes.lines[_next_note].first <= offset; ++_next_note) {
        _out += "; ";
        _out += _notes.lines[_next_note].second;
        _out += '\n';
    }
}

bool listing_writer::write_instruction(const std::uint8_t* at, std::uint32_t offset) {
    // An unknown command has no known size, so there is no way to find the next instruction; the
    // raw byte is shown and the listing ends.
    if (!is_command(at[0])) {
        write_formatted("%06u  ?? ", offset);
        _out += std::to_string(at[0]) + "\n";
        return false;
    }
    const auto command = static_cast<Command>(at[0]);
    const std::uint8_t flags = at[1];
    const bool with_parameter = has_parameter(command);
    // Tested before anything is appended, so a cut-off instruction leaves no half-written line.
    if (with_parameter && at + instruction_size(command) > _file.end()) return false;
    const std::uint32_t parameter = with_parameter ? load_word(at + instruction_header_size) : 0;
    // An end steps out before its line is indented and a start steps in after its own, so the two
    // stand in the same column. An end without a start stays at depth 0; a negative depth would
    // become a huge indent in the cast below.
    if (command == Command::END_CONTAINER && _depth > 0) --_depth;
    write_formatted("%06u  ", offset);
    _out.append(static_cast<std::size_t>(_depth) * 2, ' ');
    const std::string_view name = command_name(command);
    // A command named by a line break is spelled out, or it would split its own line in two.
    _out += name == "\n" ? "\\n" : name;
    if (with_parameter) write_parameter(command, parameter);
    if (flags != 0) _out += " [" + std::to_string(flags) + "]";
    if (command == Command::START_CONTAINER) {
        write_container_name(offset, parameter);
        ++_depth;
    }
    _out += '\n';
    return true;
}

void listing_writer::write_parameter(Command command, std::uint32_t parameter) {
    switch (command) {
        case Command::STR:
        case Command::TAG:
            // The parameter is a byte offset into the string section; string_at throws when it
            // lies outside.
            _out += " " + quoted(_file.string_at(parameter));
            break;
        case Command::INT:
            _out += " " + std::to_string(static_cast<std::int32_t>(parameter));
            break;
        case Command::FLOAT: {
            float number;
            // The word holds the bits of the float, so they are copied and not converted:
            // 0x3F800000 is listed as 1.
            std::memcpy(&number, &parameter, sizeof number);
            write_formatted(" %g", static_cast<double>(number));
            break;
        }
        case Command::DIVERT:
        case Command::DIVERT_VAL:
        case Command::TUNNEL:
        case Command::FUNCTION:
        case Command::CHOICE:
            write_formatted(" -> %06u", parameter);
            break;
        default:
            write_formatted(" 0x%08x", parameter);
            break;
    }
}

void listing_writer::write_container_name(std::uint32_t offset, std::uint32_t id) {
    auto name = _notes.containers.find(offset);
    _out += "  ; ";
    _out += name == _notes.containers.end() ? std::string_view("container") : std::string_view(name->second);
    _out += " #" + std::to_string(id);
}

template <typename Value>
void listing_writer::write_formatted(const char* format, Value value) {
    char buffer[32];  // the longest format here, " -> " and ten digits, fits many times
    // snprintf returns the length the whole text needs, without its zero, or a negative number on
    // failure. The cap keeps the append within the 31 characters the buffer can hold.
    const int length = std::snprintf(buffer, sizeof buffer, format, value);
    if (length > 0) _out.append(buffer, std::min(static_cast<std::size_t>(length), sizeof buffer - 1));
}

}  // namespace

std::string make_listing(const std::vector<std::uint8_t>& story, const listing_annotations& notes) {
    return listing_writer(story, notes).write();
}

}  // namespace ink::story_format
