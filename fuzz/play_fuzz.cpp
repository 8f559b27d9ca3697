// Fuzz target: any byte string that loads as a story can be played without
// reading or writing outside its buffers. The harness plays up to a bounded
// number of lines and steps, taking the first choice whenever choices are
// offered; every failure must be a std::runtime_error.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "runtime/globals_interface.h"
#include "runtime/impl/runner_impl.h"
#include "runtime/impl/story_impl.h"

namespace {

using namespace ink::runtime::internal;

// Enough to reach deep into small stories, small enough to keep each input
// fast; stories that loop for ever stop at the limit.
constexpr std::uint64_t step_limit = 20000;
constexpr int line_limit = 200;

void play(runner_impl& runner) {
  for (int lines = 0; lines < line_limit; ++lines) {
    if (runner.can_continue()) {
      (void)runner.getline();
      for (std::uint32_t i = 0; i < runner.num_tags(); ++i) (void)runner.get_tag(i);
      (void)runner.get_current_knot();
    } else if (runner.num_choices() > 0) {
      (void)runner.get_choice(0)->text;
      runner.choose(0);
    } else {
      return;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    story_impl story(std::vector<std::uint8_t>(data, data + size));
    ink::runtime::globals store = story.make_globals();
    runner_impl runner(story, store, step_limit);
    runner.set_rng_seed(1);
    play(runner);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
