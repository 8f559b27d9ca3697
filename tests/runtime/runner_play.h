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
#include <string>
#include <vector>

#include "runtime/impl/globals_impl.h"
#include "runtime/impl/runner_impl.h"
#include "runtime/story.h"
#include "support/story_fixture.h"

namespace ink::test {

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

inline std::string play(const story_writer& writer, std::vector<std::uint32_t> choices = {}) {
  played_story played = load_played(writer);
  return transcript(*played.handle, std::move(choices));
}

}  // namespace ink::test
