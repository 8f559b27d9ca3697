#include "compiler/code_generator.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>

#include "compiler/generator.h"
#include "compiler/reference_check.h"
#include "story_format/content_hash.h"

namespace ink::compiler {

using namespace syntax;

bool code_generator::lay_out() {
    // Lines that did not parse are not in the tree; the rest is still
    // declared and laid out, so that one compile reports every unknown name
    // along with the syntax errors. No story file comes of it then.
    const int syntax_errors = _sources.error_count();
    _end_of_data = _w.make_label();
    _symbols.declare();
    if (_sources.error_count() > syntax_errors) return false;
    reference_check references(_sources, _story, _symbols);
    if (syntax_errors == 0) references.run();
    add_lists();
    begin(nullptr, "", plain_container, "root");
    emit_root();
    emit_flows();
    emit_global_declarations();
    emit_variable_entry();
    _w.end_container();
    place(_end_of_data);
    if (_sources.error_count() > 0) return false;
    references.report();
    for (const auto& [offset, node] : _id_patches) {
        const node_marks* marks = _marks.find(node);
        if (!marks || marks->id == unknown_id) throw std::logic_error("a read count names a container never laid out");
        _w.set_parameter(offset, marks->id);
    }
    return true;
}

laid_out_story code_generator::take_laid_out() {
    return laid_out_story{std::move(_w), std::move(_notes), std::move(_position_notes)};
}

// The runtime prints the items of a list value by value, and items of equal
// value in the order of their lists in the story file; ink prints those in
// the alphabetical order of the lists' names, so the lists go into the file
// in that order (letters compared without case first, then as written).
void code_generator::add_lists() {
    std::vector<const list_definition*> lists;
    for (const list_definition& list : _symbols.lists()) lists.push_back(&list);
    auto folded = [](const std::string& name) {
        std::string out = name;
        std::transform(out.begin(), out.end(), out.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return out;
    };
    std::stable_sort(lists.begin(), lists.end(), [&](const list_definition* a, const list_definition* b) {
        const std::string fa = folded(a->name);
        const std::string fb = folded(b->name);
        return fa != fb ? fa < fb : a->name < b->name;
    });
    for (const list_definition* list : lists) _w.add_list(list->name, list->items);
}

void code_generator::emit_flows() {
    for (std::size_t k = 0; k < _story.knots.size(); ++k) {
        flow& knot = *_story.knots[k];
        if (knot.kind == flow_kind::function) {
            emit_function(knot);
        } else {
            emit_knot(knot);
        }
        // Nothing refers to a laid-out knot's content any more: labels and ids
        // are keyed by node addresses, and no node is made after parsing.
        // Knots were parsed in this order, after the root's content, so what
        // lies before the next knot's nodes has all been laid out.
        _branch_levels.clear();
        item_list().swap(knot.items);
        for (auto& stitch : knot.stitches) item_list().swap(stitch->items);
        if (k + 1 < _story.knots.size()) _story.nodes.release_before(_story.knots[k + 1]->first_block);
    }
}

code_generator::node_marks& code_generator::marks_for(const void* node) {
    auto [marks, added] = _marks.try_emplace(node);
    if (added) marks->start = _w.make_label();
    return *marks;
}

void code_generator::begin(const void* node, std::string_view hash_name, std::uint8_t flags, std::string listing_name) {
    node_marks* marks = node ? &marks_for(node) : nullptr;
    if (marks) place(marks->start);
    if (_listing) _notes.containers.emplace(_w.here(), std::move(listing_name));
    std::uint32_t id = _w.begin_container(hash_name, flags);
    if (marks) marks->id = id;
}

void code_generator::at(position where) {
    note_position(where);
    if (!_listing || where.line == 0) return;
    if (!_notes.lines.empty() && _notes.lines.back().second.file == where.file &&
        _notes.lines.back().second.line == where.line) {
        return;
    }
    _notes.lines.emplace_back(_w.here(), where);
}

// The instructions emitted from here on came from `where`, until the next
// note. Notes past `here()` are of code retracted since (an evaluation's
// end, a jump to what follows), and two notes at one offset leave the later,
// more precise one.
void code_generator::note_position(position where) {
    if (!_positions || where.line == 0) return;
    const std::uint32_t here = _w.here();
    while (!_position_notes.empty() && _position_notes.back().first > here) _position_notes.pop_back();
    if (!_position_notes.empty() && _position_notes.back().first == here) {
        _position_notes.back().second = where;
        return;
    }
    if (!_position_notes.empty()) {
        const position& last = _position_notes.back().second;
        if (last.file == where.file && last.line == where.line && last.column == where.column) return;
    }
    _position_notes.emplace_back(here, where);
}

// Content that has run out: a fall-through divert to the end of the story
// data records where a choice taken later resumes, and ends the thread,
// function or turn.
void code_generator::implied_done() {
    emit(Command::DIVERT, _end_of_data, bits(CommandFlag::DIVERT_IS_FALLTHROUGH));
}

std::string code_generator::suggestion_for(std::string_view name) const {
    std::string suggestion = nearest_name(name, _symbols.known_names(_scope));
    return suggestion.empty() ? std::string() : ": did you mean '" + suggestion + "'?";
}

bool code_generator::find_item(std::string_view name, position where, flag_word& word, bool report) {
    std::optional<list_item_reference> found = _symbols.find_item(name, where, report);
    if (!found) return false;
    word = _w.flag(found->list, found->item);
    return true;
}

std::int32_t code_generator::list_instance(std::vector<flag_word> words) {
    std::vector<std::pair<std::int16_t, std::int16_t>> key;
    for (const flag_word& w : words) key.push_back({w.list_index, w.value});
    std::sort(key.begin(), key.end());
    key.erase(std::unique(key.begin(), key.end()), key.end());
    auto it = _list_instances.find(key);
    if (it != _list_instances.end()) return it->second;
    std::vector<flag_word> sorted;
    for (const auto& [list, value] : key) sorted.push_back({list, value});
    std::int32_t id = _w.add_initial_list(sorted);
    _list_instances.emplace(key, id);
    return id;
}

namespace {

void fill_positions(story_format::position_table& table, const laid_out_story& laid_out, const source_set& sources,
                    const std::vector<std::uint8_t>& bytes) {
    table = story_format::position_table();
    table.set_story_hash(story_format::content_hash(bytes));
    for (const auto& [offset, where] : laid_out.position_notes) {
        const source_file& source = sources.file(where.file);
        table.add(offset, source.name, static_cast<std::uint32_t>(where.line), static_cast<std::uint32_t>(where.column),
                  source.line(where.line));
    }
}

}  // namespace

std::vector<std::uint8_t> generate_story(source_set& sources, story& story, std::string* listing,
                                         story_format::position_table* positions) {
    std::optional<laid_out_story> laid_out;
    {
        code_generator generator(sources, story, listing != nullptr, positions != nullptr);
        if (generator.lay_out()) laid_out = generator.take_laid_out();
    }  // its symbols and node tables go before the file is put together
    if (!laid_out) return {};
    std::vector<std::uint8_t> bytes = laid_out->writer.release_bytes();
    if (listing) *listing = make_listing(bytes, laid_out->notes, sources);
    if (positions) fill_positions(*positions, *laid_out, sources, bytes);
    return bytes;
}

}  // namespace ink::compiler
