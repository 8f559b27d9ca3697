#pragma once
// Plays a story down every path of choices, for its author.
//
// Without save points the explorer replays: each run starts a fresh runner on
// fresh globals, follows a recorded prefix of choice indices, then keeps
// taking the first choice and remembers every other choice it passes as the
// prefix of a later run. So every run ends somewhere new, and one run is
// played per path through the story. Random numbers are seeded the same for
// every run, so a prefix replays exactly; branches taken at random are
// therefore explored for that one seed only.
//
// Each run ends at an ending of the story (no text and no choice left), at a
// runtime error, or at the depth limit (that many choices taken). The run
// limit caps the number of runs; stories that loop on choices have endless
// paths, so both limits are reported when hit.
//
// Along the way it collects:
// - the endings, told apart by the story's last line, each with how many
//   paths lead there and the first such path;
// - runtime errors, by message, with the first path that raises each;
// - knots and stitches that no run entered: the containers that the story
//   file names in its hash table and that count visits, judged by their visit
//   counts at the end of every run (the file knows their names only as
//   hashes, so the caller supplies names, read from the ink sources);
// - passages (the lines since the last choice, and the choices offered) taller
//   than a number of lines, as the player stacks them in its text column, or
//   with a line wider than the column (a word too long for it).

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ink::runtime {
class story;
}

namespace fernhollow::tools {

struct explore_limits {
    std::uint32_t max_depth = 200;    // choices taken on one path
    std::uint32_t max_runs = 100000;  // replays of the story from its start
};

// The size of one passage in the player's text column.
struct passage_size {
    std::uint32_t lines = 0;  // height in lines
    bool too_wide = false;    // some line runs past the column's right edge
};

// Measures a passage, given its story lines and the texts of its choices.
using passage_height =
    std::function<passage_size(const std::vector<std::string>& lines, const std::vector<std::string>& choices)>;

struct explore_settings {
    explore_limits limits;
    std::uint32_t seed = 0;                  // random numbers of every run
    std::optional<std::string> start_knot;   // unset: the story's first instruction
    std::optional<std::uint32_t> max_lines;  // unset: passages are not measured
    passage_height measure;                  // needed when max_lines is set
    // Names of knots and stitches ("knot", "knot.stitch") by name hash; a
    // name the story file only knows by hash is shown as its hash.
    std::unordered_map<std::uint32_t, std::string> names;
};

// A path is the texts of the choices taken, in order.
using choice_path = std::vector<std::string>;

struct explore_report {
    struct ending {
        std::string last_line;  // the story's last line, empty when the passage had none
        std::uint32_t paths = 0;
        choice_path first_path;
    };
    struct error {
        std::string message;
        std::uint32_t paths = 0;
        choice_path first_path;
    };
    struct unreached {
        bool knot = false;  // a knot, else a stitch
        std::string name;
    };
    struct tall_passage {
        std::uint32_t lines = 0;
        bool too_wide = false;
        std::string first_line;  // the start of the passage's first line (or first choice's text when it has none)
        choice_path path;        // the first path that shows it
    };

    std::uint32_t runs = 0;
    std::uint32_t depth_cut_paths = 0;  // paths stopped at the depth limit
    bool run_limit_hit = false;         // some paths were never played
    explore_limits limits;
    std::optional<std::uint32_t> max_lines;
    std::vector<ending> endings;           // in the order first reached
    std::vector<error> errors;             // in the order first raised
    std::vector<unreached> never_reached;  // in story order
    std::vector<tall_passage> tall_passages;

    // True when every path was played to its end with no error, every knot
    // and stitch was reached and every passage fits.
    bool clean() const;
};

// Explores `story`. Throws std::invalid_argument when the start knot does not
// exist or passages are to be measured without a measure.
explore_report explore(ink::runtime::story& story, const explore_settings& settings);

// Writes the report in the layout documented in explorer.cpp.
void print_report(const explore_report& report, std::ostream& out);

}  // namespace fernhollow::tools
