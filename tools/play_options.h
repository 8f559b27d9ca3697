#pragma once
// The command line of fernhollow-play:
//
//   fernhollow-play STORY.bin [--seed N] [--knot NAME] [--save FILE]
//   fernhollow-play --explore STORY.bin [--max-depth N] [--max-runs N]
//                   [--max-lines N] [--font FILE] [--dictionary FILE] [--seed N] [--knot NAME]
//
// STORY.bin is a compiled story file (or STORY.ink, ink source compiled in
// memory); --seed fixes the random numbers (an
// unsigned 32-bit decimal number) so that a transcript replays exactly;
// --knot starts at the named knot instead of the story's beginning. Options
// may also be written --seed=N and --knot=NAME, in any order around the
// story path. --help asks for the usage lines.
//
// --save FILE keeps the reading in FILE (see saves/saved_game.h): an
// existing FILE is resumed at start, its passage shown again with its
// choices (--seed and --knot then have nothing to do), and FILE is written
// whenever the story stops for a choice, the first stop included. A FILE that cannot be used is
// reported, kept as FILE.unusable, and the story starts at the beginning.
//
// --explore plays every path of choices instead of reading choices (see
// explorer.h): --max-depth bounds the choices on one path, --max-runs the
// number of replays, and --max-lines reports passages taller than N lines of
// the player's text column, measured with the TrueType --font and the
// hyphenation --dictionary when given. These options need --explore; their
// numbers run from 1 to 4294967295.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace fernhollow::tools {

// A command line that cannot be followed; the message says what is wrong.
class usage_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct play_options {
    std::string story_path;
    std::optional<std::uint32_t> seed;  // unset: the runner seeds itself from the clock
    std::optional<std::string> knot;    // unset: start at the story's first instruction
    std::optional<std::string> save;    // unset: the reading is not kept
    bool help = false;                  // --help: print the usage lines and stop

    bool explore = false;                    // --explore: play every path and report
    std::optional<std::uint32_t> max_depth;  // unset: the explorer's own limit
    std::optional<std::uint32_t> max_runs;   // unset: the explorer's own limit
    std::optional<std::uint32_t> max_lines;  // unset: passages are not measured
    std::optional<std::string> font;         // unset: an even-width stand-in
    std::optional<std::string> dictionary;   // unset: no hyphenation
};

inline constexpr const char* play_usage =
    "usage: fernhollow-play STORY.bin [--seed N] [--knot NAME] [--save FILE]\n"
    "       fernhollow-play --explore STORY.bin [--max-depth N] [--max-runs N] [--max-lines N]\n"
    "                       [--font FILE] [--dictionary FILE] [--seed N] [--knot NAME]";

// Reads the arguments after the program name. Throws usage_error.
play_options parse_play_options(std::span<const char* const> arguments);

}  // namespace fernhollow::tools
