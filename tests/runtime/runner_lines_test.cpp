// Lines, the look-ahead that decides where a line ends, tags at their levels.

#include <gtest/gtest.h>

#include "runner_play.h"

namespace ink::test {
namespace {

using runtime::internal::Command;
using runtime::internal::CommandFlag;

// The usual frame of a fixture: a root container around `body`.
template <typename Body>
story_writer story_of(Body body) {
  story_writer w;
  w.begin_container("root", CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
  body(w);
  w.end_container();
  return w;
}

void text(story_writer& w, const char* s) { w.emit(Command::STR, w.add_string(s)); }

TEST(RunnerLines, OneLineAndEnd) {
  auto w = story_of([](story_writer& w) {
    text(w, "Hello");
    w.emit(Command::NEWLINE);
    w.emit(Command::END);
  });
  EXPECT_EQ(play(w), "Hello\n");
}

}  // namespace
}  // namespace ink::test
