// Writes the fuzzer's seed corpus: a handful of small valid stories that
// between them use every section of the story format.
// Usage: story_seed_corpus DIRECTORY

#include <cstdio>
#include <filesystem>
#include <string>

#include "compiler/story_writer.h"
#include "runtime/impl/value.h"

namespace {

using namespace ink::compiler;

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
  w.add_list("A", {{"x", 1}, {"y", 3}});
  w.add_list("B", {{"z", 2}, {"w", 3}});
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
  const std::uint32_t i = ink::runtime::internal::name_hash("i");
  const std::uint32_t sum = ink::runtime::internal::name_hash("sum");
  const std::uint32_t turns = ink::runtime::internal::name_hash("turns");
  w.begin_container("root", CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
  w.emit(Command::STR, w.add_string("Counting"));
  w.emit(Command::NEWLINE);
  w.emit(Command::START_EVAL);
  w.emit_int(0);
  w.emit(Command::DEFINE_TEMP, i);
  w.emit_int(0);
  w.emit(Command::DEFINE_TEMP, sum);
  const label loop = w.here_label();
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
  w.emit(Command::PUSH_VARIABLE_VALUE, i);
  w.emit_int(20);
  w.emit(Command::LESS_THAN);
  w.emit(Command::DIVERT, loop, CommandFlag::DIVERT_HAS_CONDITION);
  w.begin_container("root.again", CommandFlag::CONTAINER_MARKER_TRACK_VISITS | CommandFlag::CONTAINER_MARKER_ONLY_FIRST);
  const label again = w.here_label();
  w.emit(Command::PUSH_VARIABLE_VALUE, i);
  w.emit_int(1);
  w.emit(Command::SUBTRACT);
  w.emit(Command::DUPLICATE);
  w.emit(Command::DEFINE_TEMP, i);
  w.emit_int(10);
  w.emit(Command::GREATER_THAN);
  w.emit(Command::DIVERT, again, CommandFlag::DIVERT_HAS_CONDITION);
  w.end_container();
  const label counting = w.here_label();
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
  return 0;
}
