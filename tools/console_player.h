#pragma once
// Plays a story runner on text streams, in the transcript layout that ink's
// command-line players share:
//
// - each line the runner returns is printed as it is, with a line end added
//   when it has none; an empty text (a stretch that printed nothing) prints
//   nothing, so a story without text and choices prints nothing at all;
// - a line with tags is followed by "# tags: a, b" on a line of its own;
// - when choices are offered: an empty line, then "N: text" for each choice
//   numbered from 1, then the prompt "?> " without a line end;
// - one choice number is read per input line; a line that is not the number
//   of an offered choice gets a short message on the error stream and the
//   prompt again;
// - play stops when the story ends or the input runs out.
//
// Each time the story stops (choices offered, or the end) after new lines,
// the stop listener, when set, is given the passage: the lines shown since
// the last choice with their tags (what a saved game keeps). A passage
// shown again from a saved game counts as shown: the listener is next told
// after the following choice.
//
// Runtime errors of the story propagate to the caller unchanged.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "saves/saved_game.h"

namespace ink::runtime {
class runner_interface;
}

namespace fernhollow::tools {

class console_player {
public:
    // All four must outlive the player.
    console_player(ink::runtime::runner_interface& runner, std::istream& input, std::ostream& output,
                   std::ostream& errors);

    using stop_listener = std::function<void(const std::vector<fernhollow::saves::saved_line>& passage)>;
    void on_stop(stop_listener listener) { _on_stop = std::move(listener); }

    // Prints a passage saved earlier as its lines were printed then; `play`
    // goes on from there.
    void show_again(std::vector<fernhollow::saves::saved_line> passage);

    // Plays until the story ends or the input runs out.
    void play();

private:
    void print_line(const fernhollow::saves::saved_line& line);
    void print_choices();
    // The 0-based index of the choice the reader picks, or none when the
    // input runs out first.
    std::optional<std::uint32_t> read_choice();

    ink::runtime::runner_interface& _runner;
    std::istream& _input;
    std::ostream& _output;
    std::ostream& _errors;
    std::vector<fernhollow::saves::saved_line> _passage;  // lines since the last choice
    bool _passage_told = false;                           // the listener has (or needs not get) this passage
    stop_listener _on_stop;
};

}  // namespace fernhollow::tools
