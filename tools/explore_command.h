#pragma once
// fernhollow-play --explore: sets the explorer up from the command line,
// explores and prints the report on `out`.

#include <iosfwd>

namespace ink::runtime {
class story;
}

namespace fernhollow::tools {

struct play_options;

// Exit status: 0 when every path was played to its end with no runtime error,
// every knot and stitch was reached and every measured passage fits; 1
// otherwise. Throws std::runtime_error when the font or dictionary cannot be
// read, and std::invalid_argument for a start knot the story lacks.
int explore_command(ink::runtime::story& story, const play_options& options, std::ostream& out);

}  // namespace fernhollow::tools
