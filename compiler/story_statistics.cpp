#include "compiler/story_statistics.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "compiler/content_rules.h"

namespace ink::compiler {

using namespace syntax;

namespace {

// Words of one stretch of text, which may arrive in several pieces.
class word_counter {
public:
    void add(std::string_view text) {
        for (std::size_t k = 0; k < text.size(); ++k) {
            const auto byte = static_cast<unsigned char>(text[k]);
            if (byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r') {
                end_word();
                continue;
            }
            _in_word = true;
            if (is_general_punctuation(text, k)) {
                k += 2;  // the rest of its three bytes
                continue;
            }
            _has_letter = _has_letter || byte >= 0x80 || (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
                          (byte >= 'A' && byte <= 'Z');
        }
    }
    // The words counted so far, the one being read included; starts afresh.
    std::size_t take() {
        end_word();
        return std::exchange(_count, 0);
    }

private:
    // U+2000 to U+207F, encoded E2 80..81 xx: dashes, curly quotes, the
    // ellipsis. Other non-ASCII characters are taken for letters.
    static bool is_general_punctuation(std::string_view text, std::size_t k) {
        return k + 2 < text.size() && static_cast<unsigned char>(text[k]) == 0xE2 &&
               (static_cast<unsigned char>(text[k + 1]) & 0xFE) == 0x80;
    }

    void end_word() {
        if (_in_word && _has_letter) ++_count;
        _in_word = _has_letter = false;
    }

    std::size_t _count = 0;
    bool _in_word = false;
    bool _has_letter = false;
};

// How the branches of a conditional or alternative add up: all of them (the
// words written) or only the longest (the words a reader can see at once).
enum class branches { all, longest };

std::size_t count_words(const std::vector<piece>& pieces, branches how) {
    std::size_t total = 0;
    word_counter stretch;
    for (const piece& p : pieces) {
        if (const auto* text = p.as<text_piece>()) {
            stretch.add(text->text);
            continue;
        }
        if (p.is<glue_piece>()) continue;
        total += stretch.take();
        const std::vector<std::vector<piece>>* branched = nullptr;
        if (const auto* c = p.as<conditional_piece>()) branched = &c->branches;
        if (const auto* a = p.as<alternative_piece>()) branched = &a->elements;
        if (!branched) continue;
        std::size_t of_branches = 0;
        for (const std::vector<piece>& branch : *branched) {
            const std::size_t words = count_words(branch, how);
            of_branches = how == branches::all ? of_branches + words : std::max(of_branches, words);
        }
        total += of_branches;
    }
    return total + stretch.take();
}

class statistics_counter {
public:
    story_statistics count(const story& story);

private:
    struct passage {
        std::size_t words = 0;
        position where;
        std::string flow;
        bool diverted = false;  // it left with a divert: nothing after it adds to it
    };

    void count_flow(const flow& flow, std::string_view name, bool makes_passages);
    void count_items(const item_list& items);
    void count_item(const item& it);
    void count_branches(const std::vector<branch>& branches);
    void count_prose(const std::vector<piece>& pieces);
    void begin_passage(position where);
    void end_passage();

    story_statistics _stats;
    passage _open;          // the passage being counted
    std::string _flow;      // the knot or stitch being counted, as "knot.stitch"
    bool _passages = true;  // false in functions: their text is their callers'
};

story_statistics statistics_counter::count(const story& story) {
    for (const variable_declaration& v : story.variables) {
        if (!v.constant) ++_stats.variables;
    }
    count_flow(story.root, "", true);
    for (const auto& stitch : story.root.stitches) {
        ++_stats.stitches;
        count_flow(*stitch, stitch->name, true);
    }
    for (const auto& knot : story.knots) {
        if (knot->kind == flow_kind::function) {
            ++_stats.functions;
            count_flow(*knot, knot->name, false);
            continue;
        }
        ++_stats.knots;
        count_flow(*knot, knot->name, true);
        for (const auto& stitch : knot->stitches) {
            ++_stats.stitches;
            count_flow(*stitch, std::string(knot->name) + "." + std::string(stitch->name), true);
        }
    }
    return _stats;
}

void statistics_counter::count_flow(const flow& flow, std::string_view name, bool makes_passages) {
    _flow = name;
    _passages = makes_passages;
    // The top level's passage starts where its content does.
    begin_passage(flow.kind == flow_kind::root && !flow.items.empty() ? flow.items.front().where : flow.where);
    count_items(flow.items);
    end_passage();
}

void statistics_counter::count_items(const item_list& items) {
    for (const item& it : items) {
        count_item(it);
        if (!it.as<choice>() && always_diverts(it)) {
            end_passage();
            _open = passage{0, it.where, _flow, true};
        }
    }
}

void statistics_counter::count_item(const item& it) {
    if (const auto* text = it.as<text_line>()) {
        count_prose(text->pieces);
    } else if (const auto* c = it.as<choice>()) {
        ++_stats.choices;
        _stats.words += count_words(c->choice_only, branches::all);
        begin_passage(it.where);
        count_prose(c->start);
        count_prose(c->output);
    } else if (it.as<gather>()) {
        ++_stats.gathers;
        begin_passage(it.where);
    } else {
        // Conditional and alternative blocks; logic lines and threads have none.
        count_branches(it.branches());
    }
}

// Each branch goes on from the passage before the block; after it, the
// passage is the longest a branch left without diverting away.
void statistics_counter::count_branches(const std::vector<branch>& branches) {
    const passage before = _open;
    passage longest = before;
    bool any_goes_on = false;
    for (const branch& b : branches) {
        _open = before;
        count_items(b.items);
        if (_open.diverted) {
            end_passage();
        } else if (!any_goes_on || _open.words > longest.words) {
            longest = _open;
            any_goes_on = true;
        }
    }
    _open = longest;
}

void statistics_counter::count_prose(const std::vector<piece>& pieces) {
    _stats.words += count_words(pieces, branches::all);
    _open.words += count_words(pieces, branches::longest);
}

void statistics_counter::begin_passage(position where) {
    end_passage();
    _open = passage{0, where, _flow};
}

void statistics_counter::end_passage() {
    if (!_passages || _open.words <= _stats.longest_passage_words) return;
    _stats.longest_passage_words = _open.words;
    _stats.longest_passage_where = _open.where;
    _stats.longest_passage_flow = _open.flow;
}

}  // namespace

std::string story_statistics::to_string() const {
    std::string out;
    auto line = [&](std::string_view name, std::size_t value) {
        out += std::string(name) + ": " + std::to_string(value) + "\n";
    };
    line("words", words);
    line("knots", knots);
    line("stitches", stitches);
    line("functions", functions);
    line("choices", choices);
    line("gathers", gathers);
    line("variables", variables);
    out +=
        "longest passage: " + std::to_string(longest_passage_words) + (longest_passage_words == 1 ? " word" : " words");
    if (longest_passage_words > 0) {
        out += " at " + longest_passage_file + ":" + std::to_string(longest_passage_where.line) + " (" +
               (longest_passage_flow.empty() ? "top level" : longest_passage_flow) + ")";
    }
    return out + "\n";
}

story_statistics count_statistics(const story& story) {
    return statistics_counter().count(story);
}

}  // namespace ink::compiler
