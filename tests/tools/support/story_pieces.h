#pragma once
// Pieces of the writer-made stories the console tools are tested on: a line
// of text, and a choice with its text as start content.

#include <string_view>

#include "story_format/command.h"
#include "story_format/story_writer.h"

namespace tools_test {

inline void line(ink::story_format::story_writer& w, std::string_view text) {
    using ink::story_format::Command;
    w.emit(Command::STR, w.add_string(text));
    w.emit(Command::NEWLINE);
}

// A choice whose text is `text`, continuing at `target`.
inline void choice(ink::story_format::story_writer& w, std::string_view text, ink::story_format::label target) {
    using ink::story_format::Command;
    using ink::story_format::CommandFlag;
    w.emit(Command::START_EVAL);
    w.emit(Command::START_STR);
    w.emit(Command::STR, w.add_string(text));
    w.emit(Command::END_STR);
    w.emit(Command::END_EVAL);
    w.emit(Command::CHOICE, target, CommandFlag::CHOICE_HAS_START_CONTENT);
}

}  // namespace tools_test
