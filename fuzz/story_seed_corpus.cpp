// Writes the fuzzer's seed corpus: a handful of small valid stories that
// between them use every section of the story format.
// Usage: story_seed_corpus DIRECTORY

#include <cstdio>
#include <filesystem>
#include <string>

#include "story_format/name_hash.h"
#include "story_format/story_writer.h"

namespace {

using namespace ink::story_format;

// One command and no strings, lists or containers, so this seed covers a story whose optional
// sections hold nothing.
story_writer minimal() {
    story_writer w;
    w.emit(Command::END);
    return w;
}

story_writer with_strings_and_containers() {
    story_writer w;
    w.begin_container("root", CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
    w.emit(Command::STR, w.add_string("Hello"));
    label knot = w.make_label();
    w.emit(Command::DIVERT, knot);
    w.begin_container("root.knot", CommandFlag::CONTAINER_MARKER_IS_KNOT | CommandFlag::CONTAINER_MARKER_ONLY_FIRST);
    // Placed after begin_container, so the divert lands inside the knot;
    // with_threads_shuffles_and_operators places `thread` before its container instead.
    w.place(knot);
    w.emit(Command::TAG, w.add_string("tag"));
    w.emit(Command::NEWLINE);
    w.end_container();
    w.emit(Command::END);
    w.end_container();
    return w;
}

story_writer with_lists() {
    story_writer w;
    // The values leave gaps and overlap between the lists: y and w are both 3, so a value alone
    // does not tell which flag is meant.
    w.add_list("A", {{"x", 1}, {"y", 3}});
    w.add_list("B", {{"z", 2}, {"w", 3}});
    // One initial list mixes flags of both definitions; the next holds no flag yet still names A.
    w.add_initial_list({w.flag("A", "x"), w.flag("B", "w")});
    w.add_initial_list({w.empty_of("A")});
    w.begin_container("global decl");
    w.emit(Command::START_EVAL);
    w.emit(Command::LIST, 0u);
    w.emit(Command::SET_VARIABLE, 12345u);
    w.emit(Command::END_EVAL);
    w.end_container();
    w.emit(Command::DONE);
    return w;
}

// Computing loops after a line (so the look-ahead is saved while they run):
// temporaries set and redefined, int32 arithmetic, a conditional divert back
// inside the same container, and a second loop in a container that counts
// only first visits, then a global counted up.
story_writer with_loops() {
    story_writer w;
    const std::uint32_t i = name_hash("i");
    const std::uint32_t sum = name_hash("sum");
    const std::uint32_t turns = name_hash("turns");
    w.begin_container("root", CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
    w.emit(Command::STR, w.add_string("Counting"));
    w.emit(Command::NEWLINE);
    w.emit(Command::START_EVAL);
    w.emit_int(0);
    w.emit(Command::DEFINE_TEMP, i);
    w.emit_int(0);
    w.emit(Command::DEFINE_TEMP, sum);
    // Taken after START_EVAL, so the jump back lands in evaluation that is still open. All three
    // loops rely on this, as the one END_EVAL comes after the last of them.
    const label loop = w.here_label();
    // Operands come before their operator, so this computes sum - (i * 3) % (i + 1). With i = 3
    // that takes 9 % 4 = 1 off sum. i starts at 0 and grows in this loop, so the divisor is at
    // least 1.
    w.emit(Command::PUSH_VARIABLE_VALUE, sum);
    w.emit(Command::PUSH_VARIABLE_VALUE, i);
    w.emit_int(3);
    w.emit(Command::MULTIPLY);
    w.emit(Command::PUSH_VARIABLE_VALUE, i);
    w.emit_int(1);
    w.emit(Command::ADD);
    w.emit(Command::MOD);
    w.emit(Command::SUBTRACT);
    w.emit(Command::DEFINE_TEMP, sum, CommandFlag::ASSIGNMENT_IS_REDEFINE);
    w.emit(Command::PUSH_VARIABLE_VALUE, i);
    w.emit_int(1);
    w.emit(Command::ADD);
    w.emit(Command::DEFINE_TEMP, i, CommandFlag::ASSIGNMENT_IS_REDEFINE);
    // The test follows the increment, so the body runs for i = 0 to 19 and leaves i at 20 for the
    // next loop.
    w.emit(Command::PUSH_VARIABLE_VALUE, i);
    w.emit_int(20);
    w.emit(Command::LESS_THAN);
    w.emit(Command::DIVERT, loop, CommandFlag::DIVERT_HAS_CONDITION);
    w.begin_container("root.again",
                      CommandFlag::CONTAINER_MARKER_TRACK_VISITS | CommandFlag::CONTAINER_MARKER_ONLY_FIRST);
    const label again = w.here_label();
    w.emit(Command::PUSH_VARIABLE_VALUE, i);
    w.emit_int(1);
    w.emit(Command::SUBTRACT);
    // One copy is stored in i and the other compared with 10. Starting from 20, the passes see 19
    // down to 10, ten in all; the store leaves out the redefine flag that the first loop uses.
    w.emit(Command::DUPLICATE);
    w.emit(Command::DEFINE_TEMP, i);
    w.emit_int(10);
    w.emit(Command::GREATER_THAN);
    w.emit(Command::DIVERT, again, CommandFlag::DIVERT_HAS_CONDITION);
    w.end_container();
    const label counting = w.here_label();
    // Counts the global from 0 to 5 in five passes; the 0 comes from the global decl container at
    // the end, which has to run before this.
    w.emit(Command::PUSH_VARIABLE_VALUE, turns);
    w.emit_int(1);
    w.emit(Command::ADD);
    w.emit(Command::SET_VARIABLE, turns, CommandFlag::ASSIGNMENT_IS_REDEFINE);
    w.emit(Command::PUSH_VARIABLE_VALUE, turns);
    w.emit_int(5);
    w.emit(Command::LESS_THAN);
    w.emit(Command::DIVERT, counting, CommandFlag::DIVERT_HAS_CONDITION);
    w.emit(Command::PUSH_VARIABLE_VALUE, sum);
    w.emit(Command::OUTPUT);
    w.emit(Command::END_EVAL);
    w.emit(Command::GLUE);
    w.emit(Command::STR, w.add_string(" counted"));
    w.emit(Command::NEWLINE);
    w.emit(Command::END);
    w.end_container();
    w.begin_container("global decl");
    w.emit(Command::START_EVAL);
    w.emit_int(0);
    w.emit(Command::SET_VARIABLE, turns);
    w.emit(Command::END_EVAL);
    w.emit(Command::END);
    w.end_container();
    return w;
}

// The newer behaviours: a thread whose choice follows its "done", a
// temporary read after the thread, a shuffle passed in a loop during the
// look-ahead, float and text logic, POW and FLOAT, a variable changing its
// kind, and "end" after a choice.
story_writer with_threads_shuffles_and_operators() {
    story_writer w;
    const std::uint32_t i = name_hash("i");
    const std::uint32_t x = name_hash("x");
    const label thread = w.make_label();
    const label chosen = w.make_label();
    w.begin_container("root", CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
    w.emit(Command::START_EVAL);
    w.emit_float(1.2f);
    w.emit(Command::DEFINE_TEMP, x);
    w.emit(Command::END_EVAL);
    // The divert after THREAD names where the thread starts. x is defined before it and read after
    // the loop, so the value has to outlast the thread.
    w.emit(Command::THREAD);
    w.emit(Command::DIVERT, thread);
    w.emit(Command::STR, w.add_string("Shuffled"));
    w.emit(Command::NEWLINE);
    w.emit(Command::START_EVAL);
    w.emit_int(0);
    w.emit(Command::DEFINE_TEMP, i);
    w.emit(Command::END_EVAL);
    // Taken before the container begins, so each of the nine passes enters it at its start and
    // VISIT has a new count for the three-way shuffle: three full rounds.
    const label loop = w.here_label();
    w.begin_container("root.shuffle",
                      CommandFlag::CONTAINER_MARKER_TRACK_VISITS | CommandFlag::CONTAINER_MARKER_ONLY_FIRST);
    w.emit(Command::START_EVAL);
    w.emit(Command::VISIT);
    w.emit_int(3);
    w.emit(Command::SEQUENCE);
    w.emit(Command::OUTPUT);
    w.emit(Command::END_EVAL);
    w.end_container();
    w.emit(Command::START_EVAL);
    w.emit(Command::PUSH_VARIABLE_VALUE, i);
    w.emit_int(1);
    w.emit(Command::ADD);
    w.emit(Command::DEFINE_TEMP, i, CommandFlag::ASSIGNMENT_IS_REDEFINE);
    w.emit(Command::PUSH_VARIABLE_VALUE, i);
    w.emit_int(9);
    w.emit(Command::LESS_THAN);
    w.emit(Command::END_EVAL);
    // The comparison's result has to stay on the stack past END_EVAL, unlike in with_loops, where
    // the divert comes inside the evaluation.
    w.emit(Command::DIVERT, loop, CommandFlag::DIVERT_HAS_CONDITION);
    w.emit(Command::START_EVAL);
    w.emit(Command::PUSH_VARIABLE_VALUE, x);
    w.emit_float(0.5f);
    w.emit(Command::DIVIDE);
    w.emit(Command::OUTPUT);
    // 2 to the power 10 is 1024, cast to float, and 1024 mod 3 leaves 1.0; storing it turns i from
    // an int into a float.
    w.emit_int(2);
    w.emit_int(10);
    w.emit(Command::POW);
    w.emit(Command::FLOAT_CAST);
    w.emit_float(3.0f);
    w.emit(Command::MOD);
    w.emit(Command::DEFINE_TEMP, i, CommandFlag::ASSIGNMENT_IS_REDEFINE);
    w.emit(Command::PUSH_VARIABLE_VALUE, i);
    w.emit(Command::STR, w.add_string("t"));
    w.emit(Command::AND);
    w.emit(Command::NOT);
    w.emit(Command::OUTPUT);
    w.emit(Command::END_EVAL);
    w.emit(Command::NEWLINE);
    w.emit(Command::DONE);
    // Behind DONE, so the choice made in the thread is what leads here, into the middle of root.
    w.place(chosen);
    w.emit(Command::STR, w.add_string("Chosen"));
    w.emit(Command::NEWLINE);
    w.emit(Command::END);
    w.end_container();
    w.place(thread);
    w.begin_container("thread", CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
    w.emit(Command::START_EVAL);
    w.emit(Command::START_STR);
    w.emit(Command::STR, w.add_string("Take it"));
    // A bool between the string marks makes the building of the choice's text meet a value that is
    // not a string.
    w.emit(Command::BOOL, 1u);
    w.emit(Command::END_STR);
    w.emit(Command::END_EVAL);
    w.emit(Command::CHOICE, chosen, CommandFlag::CHOICE_HAS_START_CONTENT);
    w.emit(Command::DONE);
    w.end_container();
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    std::filesystem::path directory = argv[1];
    std::filesystem::create_directories(directory);
    minimal().write_file((directory / "minimal.bin").string());
    with_strings_and_containers().write_file((directory / "containers.bin").string());
    with_lists().write_file((directory / "lists.bin").string());
    with_loops().write_file((directory / "loops.bin").string());
    with_threads_shuffles_and_operators().write_file((directory / "threads_shuffles_operators.bin").string());
    return 0;
}
