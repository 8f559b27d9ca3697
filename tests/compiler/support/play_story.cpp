/*
 * Plays a story from its bytes with a fixed list of picks and returns the transcript, stopping
 * when no choices are offered or the picks run out, in which case the text ends with the prompt.
 */
#include "support/play_story.h"

#include "runtime/globals_interface.h"
#include "runtime/impl/story_impl.h"
#include "runtime/runner_interface.h"

namespace ink::compiler::test {

std::string play_story(std::vector<std::uint8_t> story, const std::vector<int>& picks) {
    runtime::internal::story_impl loaded(std::move(story));
    runtime::runner runner = loaded.make_runner();
    std::string out;
    std::size_t next = 0;
    for (;;) {
        while (runner->can_continue()) {
            std::string line = runner->getline();
            out += line;
            if (line.empty() || line.back() != '\n') out += '\n';
        }
        if (runner->num_choices() == 0) return out;
        out += '\n';
        for (std::uint32_t i = 0; i < runner->num_choices(); ++i) {
            out += std::to_string(i + 1) + ": " + runner->get_choice(i)->text + "\n";
        }
        out += "?> ";
        if (next == picks.size()) return out;
        // Picks count from 1, like the printed numbers, and the runner counts from 0.
        runner->choose(static_cast<std::uint32_t>(picks[next++] - 1));
    }
}

}  // namespace ink::compiler::test
