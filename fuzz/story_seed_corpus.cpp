// Writes the fuzzer's seed corpus: a handful of small valid stories that
// between them use every section of the story format.
// Usage: story_seed_corpus DIRECTORY

#include <cstdio>
#include <filesystem>
#include <string>

#include "compiler/story_writer.h"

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
  return 0;
}
