// Fuzz target: the ink compiler on any source text. It must never crash,
// hang or touch memory outside its buffers; it either reports diagnostics
// (and then no story), or writes a story that the runtime's loader accepts
// and that plays for a bounded number of lines without anything but the
// runtime's own errors.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "compiler/compilation.h"
#include "compiler/compiler.h"
#include "runtime/globals_interface.h"
#include "runtime/impl/runner_impl.h"
#include "runtime/impl/story_impl.h"

namespace {

using namespace ink::runtime::internal;

constexpr std::uint64_t step_limit = 20000;
constexpr int line_limit = 100;

void play(story_impl& story) {
    ink::runtime::globals store = story.make_globals();
    runner_impl runner(story, store, step_limit);
    runner.set_rng_seed(1);
    try {
        for (int lines = 0; lines < line_limit; ++lines) {
            if (runner.can_continue()) {
                runner.getline();
            } else if (runner.num_choices() > 0) {
                runner.choose(0);
            } else {
                return;
            }
        }
    } catch (const std::runtime_error&) {
        // The story may fail at run time (an unbound external, a type error the
        // compiler could not see); only the way it fails matters here.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Sources are text; the fuzzer's mutations of them need not be.
    std::string_view source(reinterpret_cast<const char*>(data), size);
    ink::compiler::compile_result result = ink::compiler::compile_source(source, "fuzz.ink");
    if (!result.ok()) {
        if (!result.story.empty()) __builtin_trap();
        for (const ink::compiler::diagnostic& d : result.diagnostics) {
            if (d.message.rfind(ink::compiler::internal_error_prefix, 0) == 0) __builtin_trap();
        }
        return 0;
    }
    std::unique_ptr<story_impl> story;
    try {
        story = std::make_unique<story_impl>(std::move(result.story));
    } catch (const std::runtime_error&) {
        __builtin_trap();  // the compiler wrote a story the loader rejects
    }
    play(*story);
    return 0;
}
