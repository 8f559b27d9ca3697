/*
 * Turns the command line into a play_options value in two stages. The loop sorts the arguments
 * into slots and rejects unknown options, missing values and slots filled twice. Once it has seen
 * every argument, the code after it parses the numbers and checks which options go together, so
 * "--font F --explore" and "--explore --font F" mean the same. Values are copied into strings, so
 * the result does not depend on the argument array. Bad input is reported by throwing usage_error.
 */
#include "tools/play_options.h"

#include <charconv>
#include <string_view>

namespace fernhollow::tools {
namespace {

std::uint32_t parse_seed(std::string_view text) {
    std::uint32_t seed = 0;
    // from_chars accepts no plus sign or leading space and reports 4294967296 as out of range. It
    // stops without an error at the first character that is not a digit, so "12x" yields 12 and
    // only the comparison with the end of the text rejects it.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        throw usage_error("--seed needs a whole number from 0 to 4294967295, not \"" + std::string(text) + "\"");
    }
    return seed;
}

std::uint32_t parse_count(std::string_view text, std::string_view name) {
    std::uint32_t count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    // The same checks as for a seed, and zero is refused as well.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || count == 0) {
        throw usage_error(std::string(name) + " needs a whole number from 1 to 4294967295, not \"" + std::string(text) +
                          "\"");
    }
    return count;
}

// Splits "--name=value" into its two halves; a bare "--name" has no value.
struct option_word {
    std::string_view name;
    std::optional<std::string_view> value;
};

// Splits at the first '=' only: "--knot=a=b" has the value "a=b". "--knot=" has an empty value,
// which still counts as given, so the next argument is not taken.
option_word split_option(std::string_view word) {
    const std::size_t equals = word.find('=');
    if (equals == std::string_view::npos) return {word, std::nullopt};
    return {word.substr(0, equals), word.substr(equals + 1)};
}

// The option's value: after its '=' or else the next argument.
std::string_view option_value(const option_word& option, std::span<const char* const> arguments, std::size_t& at) {
    if (option.value) return *option.value;
    if (at + 1 >= arguments.size()) {
        throw usage_error(std::string(option.name) + " needs a value");
    }
    // Moves the caller's index onto the value, so that the loop does not read it again as an
    // option. The word is taken as it stands: "--knot --explore" asks for a knot named
    // "--explore".
    return arguments[++at];
}

void set_once(std::optional<std::string>& slot, std::string_view value, std::string_view name) {
    if (slot) throw usage_error(std::string(name) + " given twice");
    slot = std::string(value);
}

}  // namespace

play_options parse_play_options(std::span<const char* const> arguments) {
    play_options options;
    std::optional<std::string> story;
    std::optional<std::string> seed;
    std::optional<std::string> max_depth;
    std::optional<std::string> max_runs;
    std::optional<std::string> max_lines;
    std::optional<std::string> explore_only;  // the first option given that needs --explore
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string_view word = arguments[at];
        const option_word option = split_option(word);
        // The whole word is compared, not the name before '=', so "--help=yes" ends up among the
        // unknown options, as "--explore=yes" does.
        if (word == "--help" || word == "-h") {
            options.help = true;
        } else if (option.name == "--seed") {
            set_once(seed, option_value(option, arguments, at), "--seed");
        } else if (option.name == "--knot") {
            set_once(options.knot, option_value(option, arguments, at), "--knot");
        } else if (option.name == "--save") {
            set_once(options.save, option_value(option, arguments, at), "--save");
        } else if (word == "--explore") {
            options.explore = true;
        } else if (option.name == "--max-depth" || option.name == "--max-runs" || option.name == "--max-lines" ||
                   option.name == "--font" || option.name == "--dictionary") {
            // A reference, so that set_once fills the chosen variable itself; --dictionary is the
            // one name left for the last case.
            std::optional<std::string>& slot = option.name == "--max-depth"   ? max_depth
                                               : option.name == "--max-runs"  ? max_runs
                                               : option.name == "--max-lines" ? max_lines
                                               : option.name == "--font"      ? options.font
                                                                              : options.dictionary;
            set_once(slot, option_value(option, arguments, at), option.name);
            if (!explore_only) explore_only = std::string(option.name);
        } else if (word.size() > 1 && word.front() == '-') {
            throw usage_error("unknown option " + std::string(word));
        } else {
            // A lone "-" and an empty argument also get here and count as the story path.
            if (story) throw usage_error("one story file only, but also got " + std::string(word));
            story = std::string(word);
        }
    }
    // Help wins over a missing story, a malformed number or a wrong combination, but an unknown
    // option has already thrown in the loop.
    if (options.help) return options;
    if (!story) throw usage_error("no story file given");
    options.story_path = *story;
    if (seed) options.seed = parse_seed(*seed);
    if (explore_only && !options.explore) throw usage_error(*explore_only + " needs --explore");
    if (options.save && options.explore) throw usage_error("--save plays one reading, not with --explore");
    if (options.save && options.save->empty()) throw usage_error("--save needs a file name");
    if (max_depth) options.max_depth = parse_count(*max_depth, "--max-depth");
    if (max_runs) options.max_runs = parse_count(*max_runs, "--max-runs");
    if (max_lines) options.max_lines = parse_count(*max_lines, "--max-lines");
    return options;
}

}  // namespace fernhollow::tools
