#pragma once
// Playing small stories in runner tests: load a story the writer built,
// make its globals and one runner, and read the whole play as a transcript.
//
// Transcript layout, one entry per line:
//   the text of each line (a line feed added when it has none),
//   "# tags: a, b" after a line with line tags,
//   when choices are offered: "?" then one "N: text" per choice (numbered
//   from 1), then "> N" for the choice taken from `choices`;
// it stops when the story ends, or when choices are offered and `choices`
// is used up (then the last entry is "?" and the choices).

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/impl/globals_impl.h"
#include "runtime/impl/runner_impl.h"
#include "runtime/story.h"
#include "support/story_fixture.h"

namespace ink::test {

using ink::story_format::label;

struct played_story {
    std::unique_ptr<runtime::internal::story_impl> story;
    runtime::globals store;
    runtime::runner handle;

    runtime::internal::runner_impl& runner() const { return static_cast<runtime::internal::runner_impl&>(*handle); }
    runtime::internal::globals_impl& globals() const { return static_cast<runtime::internal::globals_impl&>(*store); }
};

inline played_story load_played(const story_writer& writer, std::uint32_t seed = 1) {
    played_story result;
    result.story = load_story(writer);
    result.store = result.story->make_globals();
    result.handle = result.story->make_runner(result.store);
    result.handle->set_rng_seed(seed);
    return result;
}

inline std::string tag_line(const runtime::runner_interface& runner) {
    std::string line = "# tags: ";
    for (std::uint32_t i = 0; i < runner.num_tags(); ++i) {
        if (i > 0) line += ", ";
        line += runner.get_tag(i);
    }
    return line + "\n";
}

inline std::string transcript(runtime::runner_interface& runner, std::vector<std::uint32_t> choices = {}) {
    std::string out;
    std::size_t next_choice = 0;
    for (;;) {
        while (runner.can_continue()) {
            std::string line = runner.getline();
            if (line.empty() || line.back() != '\n') line += '\n';
            out += line;
            if (runner.has_tags()) out += tag_line(runner);
        }
        if (runner.num_choices() == 0) return out;
        out += "?\n";
        for (std::uint32_t i = 0; i < runner.num_choices(); ++i)
            out += std::to_string(i + 1) + ": " + runner.get_choice(i)->text + "\n";
        if (next_choice == choices.size()) return out;
        const std::uint32_t taken = choices[next_choice++];
        out += "> " + std::to_string(taken) + "\n";
        runner.choose(taken - 1);
    }
}

// ---- Writing fixtures ----

using runtime::internal::Command;
using runtime::internal::CommandFlag;

// A story whose instructions `body` writes inside a root container.
template <typename Body>
story_writer story_of(Body body) {
    story_writer w;
    w.begin_container("root", CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
    body(w);
    w.end_container();
    return w;
}

// A root container that only diverts to `target`, written elsewhere.
inline void root_diverting_to(story_writer& w, label target) {
    w.begin_container("root");
    w.emit(Command::DIVERT, target);
    w.end_container();
}

inline void text(story_writer& w, const char* s) {
    w.emit(Command::STR, w.add_string(s));
}
inline void line(story_writer& w, const char* s) {
    text(w, s);
    w.emit(Command::NEWLINE);
}
// The line `s`, then the end of the story.
inline void last_line(story_writer& w, const char* s) {
    line(w, s);
    w.emit(Command::END);
}
inline void tag(story_writer& w, const char* s) {
    w.emit(Command::TAG, w.add_string(s));
}
// Pushes a string evaluated in string mode, as a choice's content.
inline void push_text(story_writer& w, const char* s) {
    w.emit(Command::START_EVAL);
    w.emit(Command::START_STR);
    text(w, s);
    w.emit(Command::END_STR);
    w.emit(Command::END_EVAL);
}
// A choice showing `s` that continues at `target`.
inline void choice(story_writer& w, const char* s, label target, std::uint8_t flags = 0) {
    push_text(w, s);
    w.emit(Command::CHOICE, target, flags | CommandFlag::CHOICE_HAS_START_CONTENT);
}
inline void push_int(story_writer& w, std::int32_t n) {
    w.emit(Command::START_EVAL);
    w.emit_int(n);
    w.emit(Command::END_EVAL);
}
// Defines temporary `name` as `n`, from outside evaluation.
inline void define_temp(story_writer& w, std::uint32_t name, std::int32_t n) {
    push_int(w, n);
    w.emit(Command::DEFINE_TEMP, name);
}
// The story's "global decl" container: global `name` = `n`, assigned from
// outside evaluation, then the end of the declarations.
inline void declare_global(story_writer& w, std::uint32_t name, std::int32_t n) {
    w.begin_container("global decl");
    push_int(w, n);
    w.emit(Command::SET_VARIABLE, name);
    w.emit(Command::END);
    w.end_container();
}
// In evaluation mode: temporary `name` += `n` (`flags` as DEFINE_TEMP's,
// ASSIGNMENT_IS_REDEFINE or none).
inline void add_to_temp(story_writer& w, std::uint32_t name, std::int32_t n, std::uint8_t flags = 0) {
    w.emit(Command::PUSH_VARIABLE_VALUE, name);
    w.emit_int(n);
    w.emit(Command::ADD);
    w.emit(Command::DEFINE_TEMP, name, flags);
}
inline void add_to_temp(story_writer& w, std::uint32_t name, std::int32_t n, CommandFlag flag) {
    add_to_temp(w, name, n, static_cast<std::uint8_t>(flag));
}
// `name` = `name` + 1 as compiled ink writes an assignment: the sum is
// evaluated, then stored (a redefinition) outside evaluation.
inline void assign_plus_one(story_writer& w, std::uint32_t name) {
    w.emit(Command::START_EVAL);
    w.emit(Command::PUSH_VARIABLE_VALUE, name);
    w.emit_int(1);
    w.emit(Command::ADD);
    w.emit(Command::END_EVAL);
    w.emit(Command::SET_VARIABLE, name, CommandFlag::ASSIGNMENT_IS_REDEFINE);
}
// Back to `target` while `name` < `bound`, as compiled ink writes a loop's
// test: the condition is evaluated on its own, then a conditional divert.
inline void divert_while_below(story_writer& w, std::uint32_t name, std::int32_t bound, label target) {
    w.emit(Command::START_EVAL);
    w.emit(Command::PUSH_VARIABLE_VALUE, name);
    w.emit_int(bound);
    w.emit(Command::LESS_THAN);
    w.emit(Command::END_EVAL);
    w.emit(Command::DIVERT, target, CommandFlag::DIVERT_HAS_CONDITION);
}
// Prints how often container `id` was visited.
inline void print_visits(story_writer& w, std::uint32_t id) {
    w.emit(Command::START_EVAL);
    w.emit(Command::READ_COUNT, id);
    w.emit(Command::OUTPUT);
    w.emit(Command::END_EVAL);
}
// Ends the line, then the story.
inline void newline_and_end(story_writer& w) {
    w.emit(Command::NEWLINE);
    w.emit(Command::END);
}
// In evaluation mode: prints the value on top of the evaluation stack,
// leaves evaluation, and ends both the line and the story.
inline void print_and_end(story_writer& w) {
    w.emit(Command::OUTPUT);
    w.emit(Command::END_EVAL);
    newline_and_end(w);
}

// The message of the error that taking the next line raises, or "" when it
// raises none; a failed step must also leave the runner without a position.
inline std::string failure_of_getline(runtime::runner_interface& runner) {
    try {
        runner.getline();
    } catch (const std::runtime_error& e) {
        if (runner.can_continue()) return std::string("runner not reset after: ") + e.what();
        return e.what();
    }
    return "";
}

inline std::string play(const story_writer& writer, std::vector<std::uint32_t> choices = {}) {
    played_story played = load_played(writer);
    return transcript(*played.handle, std::move(choices));
}

}  // namespace ink::test
