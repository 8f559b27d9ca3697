#include "tools/explorer.h"

// The handles of make_runner and make_globals release objects that must be
// complete where that happens.
#include "runtime/globals_interface.h"
#include "runtime/runner_interface.h"
#include "runtime/story.h"

#include <cstdio>
#include <ostream>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

namespace fernhollow::tools {
namespace {

// A passage is named in the report by the start of its first line: enough to
// find it in the sources, short enough to keep the report one line an entry.
constexpr std::size_t named_length = 60;

std::string name_of_passage(std::string_view first_line) {
    if (first_line.size() <= named_length) return std::string(first_line);
    return std::string(first_line.substr(0, named_length - 3)) + "...";
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

class explorer {
public:
    explorer(ink::runtime::story& story, const explore_settings& settings)
        : _story(story),
          _settings(settings),
          _named(story.counted_containers()) {
        if (_settings.max_lines && !_settings.measure) {
            throw std::invalid_argument("passages cannot be measured without a measure");
        }
        if (_settings.start_knot) {
            _start = ink::runtime::runner_interface::hash_of(_settings.start_knot->c_str());
            ink::runtime::runner probe = _story.make_runner();
            if (!probe->move_to(*_start)) {
                throw std::invalid_argument("the story has no knot named \"" + *_settings.start_knot + "\"");
            }
        }
        _reached.assign(_named.size(), false);
        _report.limits = _settings.limits;
        _report.max_lines = _settings.max_lines;
    }

    explore_report run() {
        _pending.push_back({});
        while (!_pending.empty()) {
            if (_report.runs == _settings.limits.max_runs) {
                _report.run_limit_hit = true;
                break;
            }
            const std::vector<std::uint32_t> prefix = std::move(_pending.back());
            _pending.pop_back();
            ++_report.runs;
            play(prefix);
        }
        for (std::size_t i = 0; i < _named.size(); ++i) {
            if (!_reached[i]) _report.never_reached.push_back({_named[i].knot, name_of(_named[i].name_hash)});
        }
        return std::move(_report);
    }

private:
    // One run: replays `prefix`, then takes first choices to an end.
    void play(const std::vector<std::uint32_t>& prefix) {
        ink::runtime::globals store = _story.make_globals();
        ink::runtime::runner runner = _story.make_runner(store);
        runner->set_rng_seed(_settings.seed);
        if (_start) runner->move_to(*_start);
        std::vector<std::uint32_t> taken;
        choice_path path;
        try {
            for (;;) {
                std::vector<std::string> lines;
                while (runner->can_continue()) lines.push_back(runner->getline());
                std::vector<std::string> choices;
                for (std::uint32_t i = 0; i < runner->num_choices(); ++i) {
                    choices.emplace_back(trimmed(runner->get_choice(i)->text));
                }
                // Passages on the prefix were seen by the run that left it.
                if (taken.size() >= prefix.size()) check_passage(lines, choices, path);
                if (choices.empty()) {
                    record_ending(lines, path);
                    break;
                }
                if (taken.size() == _settings.limits.max_depth) {
                    ++_report.depth_cut_paths;
                    break;
                }
                std::uint32_t pick = 0;
                if (taken.size() < prefix.size()) {
                    pick = prefix[taken.size()];
                    if (pick >= choices.size()) throw std::runtime_error("the story did not replay the same way");
                } else {
                    for (auto other = static_cast<std::uint32_t>(choices.size()) - 1; other > 0; --other) {
                        std::vector<std::uint32_t> next = taken;
                        next.push_back(other);
                        _pending.push_back(std::move(next));
                    }
                }
                taken.push_back(pick);
                path.push_back(choices[pick]);
                runner->choose(pick);
            }
        } catch (const std::runtime_error& failure) {
            record_error(failure.what(), path);
        }
        note_visits(*store);
    }

    void check_passage(const std::vector<std::string>& lines, const std::vector<std::string>& choices,
                       const choice_path& path) {
        if (!_settings.max_lines) return;
        std::string key;
        for (const std::string& line : lines) key.append(line).push_back('\n');
        key.push_back('\0');
        for (const std::string& choice : choices) key.append(choice).push_back('\n');
        if (!_measured.insert(std::move(key)).second) return;
        const passage_size size = _settings.measure(lines, choices);
        if (size.lines <= *_settings.max_lines && !size.too_wide) return;
        const std::string first = name_of_passage(
            lines.empty() ? (choices.empty() ? std::string_view() : choices.front()) : trimmed(lines.front()));
        _report.tall_passages.push_back({size.lines, size.too_wide, first, path});
    }

    void record_ending(const std::vector<std::string>& lines, const choice_path& path) {
        std::string last = lines.empty() ? std::string() : std::string(trimmed(lines.back()));
        const auto [at, added] = _ending_index.emplace(last, _report.endings.size());
        if (added) _report.endings.push_back({last, 0, path});
        ++_report.endings[at->second].paths;
    }

    void record_error(const std::string& message, const choice_path& path) {
        const auto [at, added] = _error_index.emplace(message, _report.errors.size());
        if (added) _report.errors.push_back({message, 0, path});
        ++_report.errors[at->second].paths;
    }

    void note_visits(const ink::runtime::globals_interface& store) {
        for (std::size_t i = 0; i < _named.size(); ++i) {
            if (!_reached[i] && store.visit_count_of(_named[i].name_hash).value_or(0) > 0) _reached[i] = true;
        }
    }

    std::string name_of(std::uint32_t hash) const {
        if (hash == 0) return {};
        const auto name = _settings.names.find(hash);
        if (name != _settings.names.end()) return name->second;
        char text[16];
        std::snprintf(text, sizeof text, "#%08x", static_cast<unsigned>(hash));
        return text;
    }

    ink::runtime::story& _story;
    const explore_settings& _settings;
    // The knots and stitches whose visits tell whether they were reached.
    std::vector<ink::runtime::counted_container> _named;
    std::optional<std::uint32_t> _start;               // name hash of the start knot
    std::vector<bool> _reached;                        // by index in _named
    std::vector<std::vector<std::uint32_t>> _pending;  // prefixes still to play, last first
    std::unordered_set<std::string> _measured;         // passages already measured
    std::unordered_map<std::string, std::size_t> _ending_index;
    std::unordered_map<std::string, std::size_t> _error_index;
    explore_report _report;
};

std::string paths_phrase(std::uint32_t count) {
    return std::to_string(count) + (count == 1 ? " path" : " paths");
}

void print_path(const choice_path& path, std::ostream& out) {
    if (path.empty()) out << "    (no choice)\n";
    for (const std::string& choice : path) out << "    " << choice << '\n';
}

}  // namespace

bool explore_report::clean() const {
    return depth_cut_paths == 0 && !run_limit_hit && errors.empty() && never_reached.empty() && tall_passages.empty();
}

explore_report explore(ink::runtime::story& story, const explore_settings& settings) {
    return explorer(story, settings).run();
}

// The report, each section a heading with its count and then its entries:
//
//   runs: 4 (depth limit 200, run limit 100000)
//   depth limit reached on 1 path                  (only when it was)
//   run limit reached: not every path was played   (only when it was)
//   endings: 2
//     "The mill.", 1 path:
//       Go left
//     "The sea.", 2 paths, the first:
//       Go right
//       Swim
//   never reached: 1
//     knot cellar
//   runtime errors: 1
//     "Division by zero", 1 path:
//       (no choice)
//   passages that do not fit in 14 lines: 2      (only with a line limit)
//     16 lines, "You reach a crossroads.", first after:
//       Go left
//     3 lines with a line too wide, "Aaaaaaaaaaaaaaaaaaaah!", first after:
//       (no choice)
//
// An ending whose passage printed nothing shows (no text) instead of its
// last line.
void print_report(const explore_report& report, std::ostream& out) {
    out << "runs: " << report.runs << " (depth limit " << report.limits.max_depth << ", run limit "
        << report.limits.max_runs << ")\n";
    if (report.depth_cut_paths > 0) out << "depth limit reached on " << paths_phrase(report.depth_cut_paths) << '\n';
    if (report.run_limit_hit) out << "run limit reached: not every path was played\n";

    out << "endings: " << report.endings.size() << '\n';
    for (const explore_report::ending& ending : report.endings) {
        out << "  ";
        if (ending.last_line.empty())
            out << "(no text)";
        else
            out << '"' << ending.last_line << '"';
        out << ", " << paths_phrase(ending.paths) << (ending.paths > 1 ? ", the first:\n" : ":\n");
        print_path(ending.first_path, out);
    }

    out << "never reached: " << report.never_reached.size() << '\n';
    for (const explore_report::unreached& place : report.never_reached) {
        out << "  " << (place.knot ? "knot " : "stitch ") << place.name << '\n';
    }

    out << "runtime errors: " << report.errors.size() << '\n';
    for (const explore_report::error& error : report.errors) {
        out << "  \"" << error.message << "\", " << paths_phrase(error.paths)
            << (error.paths > 1 ? ", the first:\n" : ":\n");
        print_path(error.first_path, out);
    }

    if (report.max_lines) {
        out << "passages that do not fit in " << *report.max_lines << " lines: " << report.tall_passages.size() << '\n';
        for (const explore_report::tall_passage& passage : report.tall_passages) {
            out << "  " << passage.lines << " lines" << (passage.too_wide ? " with a line too wide" : "") << ", \""
                << passage.first_line << "\", first after:\n";
            print_path(passage.path, out);
        }
    }
}

}  // namespace fernhollow::tools
