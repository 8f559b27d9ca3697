/*
 * Turns the parsed options into explorer settings, explores and prints the report. Limits left out
 * keep the explorer's defaults, and the seed falls back to 0. The line limit alone switches
 * measuring on; without it, font and dictionary are never read.
 */
#include "tools/explore_command.h"

#include "tools/explorer.h"
#include "tools/passage_measure.h"
#include "tools/play_options.h"
#include "tools/story_names.h"
#include "typeset/HyphenDictionary.h"

#include <ostream>

namespace fernhollow::tools {

int explore_command(ink::runtime::story& story, const play_options& options, std::ostream& out) {
    explore_settings settings;
    if (options.max_depth) settings.limits.max_depth = *options.max_depth;
    if (options.max_runs) settings.limits.max_runs = *options.max_runs;
    settings.seed = options.seed.value_or(0);
    settings.start_knot = options.knot;
    // Any other story file leaves the names empty, so unreached places are reported by hash.
    if (options.story_path.ends_with(".ink")) settings.names = read_story_names(options.story_path);
    if (options.max_lines) {
        settings.max_lines = options.max_lines;
        auto measure =
            std::make_shared<passage_measure>(options.font ? load_measuring_font(*options.font) : make_even_font(),
                                              options.dictionary ? typeset::read_hyphen_dictionary(*options.dictionary)
                                                                 : typeset::SharedHyphenDictionary{});
        // The function outlives this block and must be copyable, so its copies share one measure.
        settings.measure = [measure](const std::vector<std::string>& lines, const std::vector<std::string>& choices) {
            return measure->size(lines, choices);
        };
    }
    const explore_report report = explore(story, settings);
    print_report(report, out);
    // Hitting either limit also gives 1, even without errors.
    return report.clean() ? 0 : 1;
}

}  // namespace fernhollow::tools
