// fernhollow-play: plays a compiled story on the console.
//
// A story path ending in ".ink" is ink source: it is compiled in memory
// first, and its diagnostics go to standard error (errors stop it).
// With --explore it plays every path instead and prints a report (see
// explore_command.h for its exit status). With --save FILE the reading is
// resumed from FILE and kept there (play_options.h).
//
// Exit status 0 when the story ends or the input runs out; 1 after a bad
// command line (with the usage line), a story file that cannot be read, ink
// source with compile errors, or a runtime error of the story ("error: " and
// its message on standard error; see runtime/failure_report.h for how it
// names the ink line when the story's source positions are known: always
// for ink source, and for a story file that has them next to it).

// The runner handle of make_runner releases a globals handle, whose object
// must be complete where that happens.
#include "compiler/compilation.h"
#include "compiler/compiler.h"
#include "runtime/failure_report.h"
#include "runtime/globals_interface.h"
#include "runtime/runner_interface.h"
#include "runtime/story.h"
#include "runtime/story_failure.h"
#include "saves/saved_game.h"
#include "tools/console_player.h"
#include "tools/explore_command.h"
#include "tools/play_options.h"

#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace {

// Thrown after compile errors were printed: nothing more to say.
struct compile_failed {};

// A story and, for ink source, the source positions it was compiled with.
struct loaded_story {
    std::unique_ptr<ink::runtime::story> story;
    std::optional<ink::story_format::position_table> positions;
};

loaded_story load(const std::string& path) {
    if (!path.ends_with(".ink")) return {ink::runtime::story::load_file(path.c_str()), std::nullopt};
    ink::compiler::compilation compiled = ink::compiler::compile_for_play(path, std::cerr);
    if (!compiled.result.ok()) throw compile_failed{};
    return {ink::runtime::story::load_bytes(std::move(compiled.result.story)), std::move(compiled.positions)};
}

// The exit status.
int play_story(ink::runtime::story& story, const fernhollow::tools::play_options& options) {
    if (options.explore) return fernhollow::tools::explore_command(story, options, std::cout);
    std::optional<fernhollow::saves::resumed_game> resumed;
    if (options.save) resumed = fernhollow::saves::resume_saved_game(story, *options.save, std::cerr);
    ink::runtime::runner runner = resumed ? resumed->loaded.reader : story.make_runner();
    if (!resumed) {
        if (options.seed) runner->set_rng_seed(*options.seed);
        if (options.knot && !runner->move_to(options.knot->c_str())) {
            throw std::runtime_error("the story has no knot named \"" + *options.knot + "\"");
        }
    }
    fernhollow::tools::console_player player(*runner, std::cin, std::cout, std::cerr);
    if (options.save) {
        player.on_stop([&](const std::vector<fernhollow::saves::saved_line>& passage) {
            fernhollow::saves::write_saved_game(*options.save, {passage, runner->create_snapshot()->bytes()});
        });
    }
    if (resumed) player.show_again(std::move(resumed->passage));
    player.play();
    return 0;
}

// The exit status. A runtime error of the story is reported with the ink
// line it happened on, where the positions are known.
int play(const fernhollow::tools::play_options& options) {
    const loaded_story loaded = load(options.story_path);
    try {
        return play_story(*loaded.story, options);
    } catch (const ink::runtime::story_failure& failure) {
        std::cout.flush();
        std::cerr << (loaded.positions ? ink::runtime::failure_report(failure, &*loaded.positions)
                                       : ink::runtime::failure_report(failure, options.story_path))
                  << '\n';
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    using fernhollow::tools::play_usage;
    try {
        const auto options = fernhollow::tools::parse_play_options(
            std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)));
        if (options.help) {
            std::cout << play_usage << '\n';
            return 0;
        }
        return play(options);
    } catch (const compile_failed&) {
    } catch (const fernhollow::tools::usage_error& e) {
        std::cerr << "fernhollow-play: " << e.what() << '\n' << play_usage << '\n';
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "error: " << e.what() << '\n';
    }
    return 1;
}
