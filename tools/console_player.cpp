/*
 * Alternates between draining the runner's lines into the current passage and asking for one
 * choice, until no choice is left or the input ends. The passage and its told flag link the steps:
 * new lines or a choice clear the flag, and reporting or showing a saved passage sets it, so no
 * passage is reported twice. A saved passage must be shown before play starts, because showing it
 * replaces the lines held.
 */
#include "tools/console_player.h"

#include "runtime/runner_interface.h"

#include <charconv>
#include <istream>
#include <ostream>
#include <string_view>

namespace fernhollow::tools {
namespace {

std::string_view trim(std::string_view text) {
    constexpr std::string_view space = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(space);
    // Blank text must leave here: substr would throw on a start of npos.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// The number a reader typed, when the whole line (white space aside) is one.
std::optional<std::uint32_t> number_in(std::string_view line) {
    line = trim(line);
    std::uint32_t number = 0;
    // from_chars takes no sign and reports overflow, and the end check refuses trailing text: "2"
    // passes, but "+2", "2x" and "2 3" do not.
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), number);
    if (line.empty() || error != std::errc{} || end != line.data() + line.size()) return std::nullopt;
    return number;
}

}  // namespace

console_player::console_player(ink::runtime::runner_interface& runner, std::istream& input, std::ostream& output,
                               std::ostream& errors)
    : _runner(runner),
      _input(input),
      _output(output),
      _errors(errors) {
}

void console_player::show_again(std::vector<fernhollow::saves::saved_line> passage) {
    _passage = std::move(passage);
    for (const fernhollow::saves::saved_line& line : _passage) print_line(line);
    _passage_told = true;
}

void console_player::play() {
    for (;;) {
        while (_runner.can_continue()) {
            fernhollow::saves::saved_line line = fernhollow::saves::next_line(_runner);
            print_line(line);
            // Moved only after printing, since the move empties the line.
            _passage.push_back(std::move(line));
            _passage_told = false;
        }
        // Runs before the prompt, so input that ends there loses no passage. After show_again with
        // nothing to continue, the flag is still set and the listener is skipped.
        if (_on_stop && !_passage_told) _on_stop(_passage);
        _passage_told = true;
        if (_runner.num_choices() == 0) return;
        print_choices();
        const std::optional<std::uint32_t> choice = read_choice();
        if (!choice) return;
        _runner.choose(*choice);
        // The old lines go only once the choice is made; if choose throws, they are kept.
        _passage.clear();
        _passage_told = false;
    }
}

void console_player::print_line(const fernhollow::saves::saved_line& line) {
    // A stretch of story that printed nothing (it only ran logic, or stopped
    // at its choices) hands back an empty text: no line at all, not an
    // empty one.
    if (!line.text.empty()) {
        _output << line.text;
        if (line.text.back() != '\n') _output << '\n';
    }
    if (line.tags.empty()) return;
    _output << "# tags: ";
    for (std::size_t i = 0; i < line.tags.size(); ++i) _output << (i == 0 ? "" : ", ") << line.tags[i];
    _output << '\n';
}

void console_player::print_choices() {
    _output << '\n';
    for (std::uint32_t i = 0; i < _runner.num_choices(); ++i) {
        const char* text = _runner.get_choice(i)->text;
        _output << i + 1 << ": " << (text == nullptr ? "" : text) << '\n';
    }
}

std::optional<std::uint32_t> console_player::read_choice() {
    const std::uint32_t offered = _runner.num_choices();
    for (;;) {
        // Flushed so that the prompt shows before the read blocks.
        _output << "?> " << std::flush;
        std::string line;
        if (!std::getline(_input, line)) return std::nullopt;
        const std::optional<std::uint32_t> number = number_in(line);
        // Checking for 1 first keeps 0 from wrapping around in the subtraction. With 3 offered,
        // "3" gives index 2, while "0" and "4" ask again.
        if (number && *number >= 1 && *number <= offered) return *number - 1;
        _errors << "Please choose a number from 1 to " << offered << ".\n";
    }
}

}  // namespace fernhollow::tools
