// Every story of the transcript corpus, compiled and played twice on the
// runtime: once as the player runs it, once with the instruction trace
// attached, which sends every instruction through the runner's full step.
// The two plays must show the same lines, tags, choices and ending: the
// runner's fast path for plain instructions must not behave differently on
// what the compiler lays out.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "compiler/compiler.h"
#include "corpus_case.h"
#include "runtime/globals_interface.h"
#include "runtime/impl/runner_impl.h"
#include "runtime/impl/story_impl.h"

namespace {

namespace fs = std::filesystem;
using ink::runtime::internal::runner_impl;
using ink::runtime::internal::story_impl;

// Enough for every corpus story; a story that loops for ever stops here.
constexpr std::uint64_t step_limit = 1'000'000;

std::string play(story_impl& story, const std::string& input, std::ostream* trace) {
    ink::runtime::globals store = story.make_globals();
    runner_impl runner(story, store, step_limit);
    runner.set_rng_seed(3);
    runner.set_trace(trace);
    std::istringstream picks(input);
    std::string shown;
    try {
        for (;;) {
            while (runner.can_continue()) {
                shown += runner.getline();
                for (std::uint32_t i = 0; i < runner.num_tags(); ++i) (shown += '#') += runner.get_tag(i);
                shown += '\n';
            }
            if (runner.num_choices() == 0) return shown + "(end)";
            for (std::uint32_t i = 0; i < runner.num_choices(); ++i) (shown += '?') += runner.get_choice(i)->text;
            std::uint32_t pick = 0;
            if (!(picks >> pick) || pick < 1 || pick > runner.num_choices()) return shown + "(input ran out)";
            runner.choose(pick - 1);
        }
    } catch (const std::runtime_error& error) {
        return shown + "error: " + error.what();
    }
}

TEST(traced_play, every_corpus_story_plays_the_same_traced) {
    int played = 0;
    for (const auto& entry : fs::directory_iterator(FERNHOLLOW_CORPUS_DIR)) {
        if (entry.path().extension() != ".cases") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        std::vector<std::string> problems;
        for (const auto& c : fernhollow::test::parse_corpus(text.str(), entry.path().filename().string(),
                                                            entry.path().stem().string(), problems)) {
            fs::path folder = fs::temp_directory_path() / ("traced_play_" + c.name);
            fs::create_directories(folder);
            for (const auto& [name, source] : c.files) {
                fs::create_directories((folder / name).parent_path());
                std::ofstream(folder / name, std::ios::binary) << source;
            }
            ink::compiler::compile_result result = ink::compiler::compile_file(folder / "main.ink");
            fs::remove_all(folder);
            if (!result.ok()) continue;  // cases about compile errors
            story_impl story(std::move(result.story));
            std::ostream discarded(nullptr);
            EXPECT_EQ(play(story, c.input, nullptr), play(story, c.input, &discarded))
                << c.name << " (" << c.origin << ")";
            ++played;
        }
    }
    EXPECT_GT(played, 100);
}

}  // namespace
