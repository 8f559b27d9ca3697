// Fuzz target: any byte string that loads as a story can be played without
// reading or writing outside its buffers. The harness plays up to a bounded
// number of lines and steps, taking the first choice whenever choices are
// offered; every failure must be a std::runtime_error.
//
// Each story is played twice, once with the instruction trace attached.
// Tracing makes every instruction go one at a time to its command's complete
// handling, so the two plays tell whether the interpreter loop's shortcuts
// (in a step and in the plain run between line checks) ever do something
// the complete handling would not: their transcripts must be equal.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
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

// What the play showed: lines, tags, knots, choices and how it ended.
std::string play(runner_impl& runner) {
    std::string shown;
    try {
        for (int lines = 0; lines < line_limit; ++lines) {
            if (runner.can_continue()) {
                shown += runner.getline();
                for (std::uint32_t i = 0; i < runner.num_tags(); ++i) (shown += '#') += runner.get_tag(i);
                shown += '@' + std::to_string(runner.get_current_knot()) + '\n';
            } else if (runner.num_choices() > 0) {
                (shown += '?') += runner.get_choice(0)->text;
                runner.choose(0);
            } else {
                return shown + "(end)";
            }
        }
    } catch (const std::runtime_error& error) {
        shown += std::string("error: ") + error.what();
    }
    return shown;
}

std::string play_story(story_impl& story, std::ostream* trace) {
    ink::runtime::globals store = story.make_globals();
    runner_impl runner(story, store, step_limit);
    runner.set_rng_seed(1);
    runner.set_trace(trace);
    return play(runner);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        story_impl story(std::vector<std::uint8_t>(data, data + size));
        std::ostream discarded(nullptr);
        if (play_story(story, nullptr) != play_story(story, &discarded)) __builtin_trap();
    } catch (const std::runtime_error&) {}
    return 0;
}
