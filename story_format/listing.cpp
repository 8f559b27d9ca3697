#include "story_format/listing.h"

#include <cstdio>
#include <cstring>

#include "story_format/command.h"
#include "story_format/story_sections.h"

namespace ink::story_format {

namespace {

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

}  // namespace

std::string make_listing(const std::vector<std::uint8_t>& story, const listing_annotations& notes) {
    story_sections file(story);
    const std::uint8_t* code = file.instructions();
    const std::uint8_t* end = file.end();
    std::string out;
    std::size_t next_line = 0;
    int depth = 0;
    char buffer[64];
    for (const std::uint8_t* at = code; at + instruction_header_size <= end;) {
        const auto offset = static_cast<std::uint32_t>(at - code);
        while (next_line < notes.lines.size() && notes.lines[next_line].first <= offset) {
            out += "; " + notes.lines[next_line].second + "\n";
            ++next_line;
        }
        if (!is_command(at[0])) {
            std::snprintf(buffer, sizeof buffer, "%06u  ?? %u\n", offset, at[0]);
            out += buffer;
            break;
        }
        const auto command = static_cast<Command>(at[0]);
        const std::uint8_t flags = at[1];
        std::uint32_t parameter = 0;
        const bool with_parameter = has_parameter(command);
        if (with_parameter) {
            if (at + instruction_size(command) > end) break;
            parameter = load_word(at + 2);
        }
        if (command == Command::END_CONTAINER && depth > 0) --depth;
        std::snprintf(buffer, sizeof buffer, "%06u  ", offset);
        out += buffer;
        out += std::string(static_cast<std::size_t>(depth) * 2, ' ');
        std::string name(command_name(command));
        out += name == "\n" ? "\\n" : name;
        if (with_parameter) {
            switch (command) {
                case Command::STR:
                case Command::TAG:
                    out += " " + quoted(file.string_at(parameter));
                    break;
                case Command::INT:
                    out += " " + std::to_string(static_cast<std::int32_t>(parameter));
                    break;
                case Command::FLOAT: {
                    float number;
                    std::memcpy(&number, &parameter, 4);
                    std::snprintf(buffer, sizeof buffer, " %g", static_cast<double>(number));
                    out += buffer;
                    break;
                }
                case Command::DIVERT:
                case Command::DIVERT_VAL:
                case Command::TUNNEL:
                case Command::FUNCTION:
                case Command::CHOICE:
                    std::snprintf(buffer, sizeof buffer, " -> %06u", parameter);
                    out += buffer;
                    break;
                default:
                    std::snprintf(buffer, sizeof buffer, " 0x%08x", parameter);
                    out += buffer;
                    break;
            }
        }
        if (flags != 0) out += " [" + std::to_string(flags) + "]";
        if (command == Command::START_CONTAINER) {
            auto name_of = notes.containers.find(offset);
            out += "  ; " + (name_of == notes.containers.end() ? std::string("container") : name_of->second) + " #" +
                   std::to_string(parameter);
            ++depth;
        }
        out += "\n";
        at += instruction_size(command);
    }
    return out;
}

}  // namespace ink::story_format
