/*
 * Reads the arguments from left to right into a PreviewOptions and throws at the first one that
 * does not fit. Whether a story was given is checked only after the loop, since --knot may stand
 * on either side of it and --help makes it unnecessary.
 */
#include "preview/preview_options.h"

#include <string_view>

namespace preview {

PreviewOptions parse_preview_options(std::span<const char* const> arguments) {
    PreviewOptions options;
    bool have_story = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--knot") {
            if (i + 1 == arguments.size()) throw UsageError("--knot needs the name of a knot");
            if (options.knot) throw UsageError("--knot is given twice");
            // The increment consumes the name, so the loop does not take it for the story.
            options.knot = arguments[++i];
            if (options.knot->empty()) throw UsageError("--knot needs the name of a knot");
        } else if (argument.starts_with("-") && argument != "-") {
            throw UsageError("unknown option " + std::string(argument));
        } else {
            if (have_story) throw UsageError("only one story can be previewed");
            options.story = std::string(argument);
            have_story = true;
        }
    }
    if (!have_story && !options.help) throw UsageError("no story given");
    return options;
}

}  // namespace preview
