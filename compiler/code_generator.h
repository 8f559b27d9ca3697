#pragma once
// The code generator: lays the syntax tree out as containers and
// instructions on the story-file writer, asking the symbol table what each
// name means.
//
// One class, its methods grouped by concept in files of their own:
//   code_generator.cpp     the run: declarations, flows in order, patches, the listing;
//   flow_generation.cpp    the root, knots, stitches, functions, the global declarations;
//   weave_generation.cpp   weave levels, their sections, choices and loose ends;
//   inline_content.cpp     text pieces, tags, alternatives, conditionals;
//   divert_generation.cpp  diverts, tunnels and threads, arguments;
//   knot_entry.cpp         the hidden entry of a stitch or label through its knot;
//   statements.cpp         logic lines: temporaries, assignments, calls, returns;
//   expressions.cpp        expressions, names and calls;
//   builtins.cpp           the built-in functions, as one table.
// What a line's content looks like (blank, only tags, ends in a divert) is
// asked through content_rules.h.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "compiler/listing.h"
#include "compiler/node_map.h"
#include "compiler/source_set.h"
#include "compiler/symbols.h"
#include "compiler/syntax.h"
#include "compiler/weave.h"
#include "story_format/position_table.h"
#include "story_format/story_writer.h"

namespace ink::compiler {

using story_format::Command;
using story_format::CommandFlag;
using story_format::flag_word;
using story_format::label;
using story_format::story_writer;

// A single flag as a flag byte.
constexpr std::uint8_t bits(CommandFlag flag) {
    return static_cast<std::uint8_t>(flag);
}

// Knots: counted, counted at their start only (entering a stitch from the
// outside goes through the knot's start), marked as knots.
inline constexpr std::uint8_t knot_flags = CommandFlag::CONTAINER_MARKER_TRACK_VISITS |
                                           CommandFlag::CONTAINER_MARKER_ONLY_FIRST |
                                           CommandFlag::CONTAINER_MARKER_IS_KNOT;
// Gathers, choice targets, alternatives and functions: counted each time the
// story reaches their start, also when it comes back from inside them.
inline constexpr std::uint8_t counted_flags =
    CommandFlag::CONTAINER_MARKER_TRACK_VISITS | CommandFlag::CONTAINER_MARKER_ONLY_FIRST;
// Stitches: counted when the story enters them from outside, as knots are,
// so a stitch that diverts to itself is not counted again. Every way in
// from outside lands on the stitch's start (a label inside it is reached
// through that start), so counting at the start only is not needed.
inline constexpr std::uint8_t stitch_flags = bits(CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
inline constexpr std::uint8_t plain_container = bits(CommandFlag::NO_FLAGS);
inline constexpr std::uint8_t divert_if_true = bits(CommandFlag::DIVERT_HAS_CONDITION);
inline constexpr std::uint32_t unknown_id = 0xFFFFFFFFu;

// Where content that runs out goes on.
struct loose_end {
    enum class kind { gather, done, done_with_warning, function_return } what = kind::done;
    label gather;
};

// A section of a weave being emitted: the choices it offers (their target
// containers come after its terminator) and where their bodies continue.
struct section_frame {
    std::vector<const weave_node*> choices;  // its own and those collected from `{ }` blocks
    bool offers_choices = false;             // choices of its own level: the flow stops after the section
    loose_end after;
};

// What laying a story out leaves for making its file: the instructions and
// tables in the writer, and the notes for the listing and the positions.
struct laid_out_story {
    story_writer writer;
    listing_notes notes;
    // Where the instructions from each offset on came from, in rising offset order.
    std::vector<std::pair<std::uint32_t, syntax::position>> position_notes;
};

class code_generator {
public:
    code_generator(source_set& sources, syntax::story& story, bool listing, bool positions)
        : _sources(sources),
          _story(story),
          _symbols(sources, story),
          _listing(listing),
          _positions(positions) {}
    // Lays the whole story out; false when it has errors. Then the writer
    // and the notes can be taken, and the generator with its tables let go
    // before the story file is put together.
    bool lay_out();
    laid_out_story take_laid_out();

private:
    // Names, asked of the symbol table from the current scope.
    const target_info* resolve_target(std::string_view path, syntax::position where, bool report) const {
        return _symbols.resolve_target(path, _scope, where, report);
    }
    bool is_temp(std::string_view name) const { return _symbols.is_temp(name, _scope); }
    bool is_global(std::string_view name) const { return _symbols.is_global(name); }
    // A plain name of a temporary or global: a divert through it goes where it points.
    bool is_variable_path(std::string_view path) const {
        return path.find('.') == std::string_view::npos && (is_temp(path) || is_global(path));
    }
    const syntax::parameter* find_parameter(std::string_view name) const {
        return _symbols.find_parameter(name, _scope);
    }
    std::string suggestion_for(std::string_view name) const;
    bool find_item(std::string_view name, syntax::position where, flag_word& word, bool report);
    std::int32_t list_instance(std::vector<flag_word> words);

    // Layout (code_generator.cpp).
    // What is kept about a node that has a label: the label, and the id of
    // the container it starts, once begun.
    struct node_marks {
        label start;
        std::uint32_t id = unknown_id;
    };
    node_marks& marks_for(const void* node);
    label label_for(const void* node) { return marks_for(node).start; }
    void begin(const void* node, std::string_view hash_name, std::uint8_t flags, std::string listing_name);
    void at(syntax::position where);
    void note_position(syntax::position where);
    void implied_done();
    void add_lists();
    void emit_flows();

    // Flows (flow_generation.cpp).
    void emit_root();
    void emit_knot(const syntax::flow& knot);
    void emit_own_content(const syntax::flow& f, loose_end after);
    void emit_stitch(const syntax::flow& parent, const syntax::flow& stitch);
    void emit_function(const syntax::flow& function);
    void emit_parameters(const syntax::flow& f);
    void emit_global_declarations();
    void emit_list_initial_values();
    void emit_hidden_initial_values();
    void emit_constant_value(const syntax::expression& e, std::string_view variable);

    // The weave (weave_generation.cpp).
    void emit_level(const weave_level& level, loose_end after, const syntax::flow* owner,
                    syntax::position where_if_empty = {});
    void emit_loose_end(const loose_end& after, const weave_section& section, syntax::position fallback_where,
                        bool collected_choices);
    void emit_nodes(const std::vector<weave_node>& nodes, section_frame& frame, const loose_end& nested_after,
                    const syntax::flow* owner);
    void emit_item(const syntax::item& it, section_frame& frame);
    void emit_branch_items(const syntax::item_list& items, section_frame& frame);
    void emit_choice_point(const weave_node& node, section_frame& frame);
    std::uint8_t emit_choice_start(const syntax::item& it);
    void emit_choice_target(const weave_node& node, const loose_end& after, const syntax::flow* owner);
    void emit_shared_start(const syntax::item& it);

    // Inline content (inline_content.cpp).
    void emit_pieces(const std::vector<syntax::piece>& pieces);
    // Pieces that make a value (a string, a tag, a choice's menu text) rather
    // than story output: a thread cannot start there.
    void emit_text_value(const std::vector<syntax::piece>& pieces);
    void emit_piece(const syntax::piece& p);
    void emit_tag(const syntax::tag_piece& tag);
    void emit_inline_conditional(const syntax::conditional_piece& c);
    void emit_alternative(syntax::alternative_kind kind, std::size_t count,
                          const std::function<void(std::size_t)>& element);
    void emit_element_index(syntax::alternative_kind kind, std::uint32_t count, label dispatch);
    void emit_conditional_block(const syntax::conditional_block& block, section_frame& frame);

    // Diverts, tunnels and threads (divert_generation.cpp).
    void emit_divert(const syntax::divert_chain& chain, syntax::position where);
    void emit_divert_step(const syntax::divert_step& step, bool tunnel);
    void emit_tunnel_return(const syntax::divert_chain& chain);
    // `<- name(arguments)`, on a line of its own or inside inline logic.
    void emit_thread(const syntax::divert_step& step, syntax::position where);
    void emit_through_variable(const syntax::divert_step& step, Command command);
    void emit_enter(const target_info& target, Command command);
    void emit_arguments(const std::vector<syntax::expression_ptr>& arguments,
                        const std::vector<syntax::parameter>* parameters, std::string_view callee,
                        syntax::position where);
    bool emit_argument(const syntax::expression& argument, const syntax::parameter* parameter);
    static const std::vector<syntax::parameter>* parameters_of(const target_info& target);
    const target_info* plain_jump(const std::vector<syntax::piece>& pieces) const;

    // Knot entry (knot_entry.cpp).
    label prepare_entry(const target_info& target);
    void emit_set_flag(std::string_view flag, bool value);
    void emit_entry_request(std::string_view flag, std::string_view target_variable, const void* node);
    void emit_jump_if_equal(std::string_view variable, const void* node, label destination);
    void emit_jump_if_set(std::string_view flag, label destination);
    void emit_forward(label here, std::string_view flag, std::string_view target_variable);
    bool prepare_variable_entry(std::string_view variable);
    void emit_variable_entry();
    void emit_stored_entry(const target_info& target);
    void note_stored_entry(const target_info& target);

    // Statements (statements.cpp).
    void emit_logic(const syntax::logic_statement& logic, syntax::position where);
    void emit_statement(const syntax::logic_statement& logic, syntax::position where);
    bool may_print(const syntax::expression& e) const;
    void emit_update(const syntax::logic_statement& logic);
    void emit_return(const syntax::logic_statement& logic, syntax::position where);
    void emit_assignment(std::string_view name, syntax::position where, value_kind kind);

    // Expressions (expressions.cpp, builtins.cpp).
    value_kind emit_expression(const syntax::expression& e);
    value_kind emit_string(const syntax::string_literal& s);
    value_kind emit_unary(const syntax::unary_expression& e, syntax::position where);
    value_kind emit_list_literal(const syntax::list_literal& list, syntax::position where);
    value_kind emit_name(std::string_view name, syntax::position where);
    value_kind emit_call(const syntax::call_expression& c, syntax::position where);
    value_kind emit_call_through_variable(const syntax::call_expression& c);
    value_kind emit_external_call(const syntax::call_expression& c, syntax::position where,
                                  const syntax::external_declaration& external);
    bool emit_builtin(const syntax::call_expression& c, syntax::position where, value_kind& result);
    value_kind emit_count_builtin(const syntax::call_expression& c, syntax::position where);
    value_kind emit_list_call(const syntax::call_expression& c, syntax::position where);
    value_kind emit_binary(const syntax::binary_expression& e, syntax::position where);
    value_kind emit_divert_value(std::string_view path, syntax::position where);
    value_kind emit_read_count(const target_info& target);
    void check_argument_count(const syntax::call_expression& c, syntax::position where, std::size_t expected);

    void emit(Command c, std::uint8_t flags = 0) {
        // Statements each evaluate on their own; back to back, the end of one
        // evaluation and the start of the next cancel out.
        if (c == Command::START_EVAL && _w.retract(Command::END_EVAL)) return;
        _w.emit(c, flags);
    }
    void emit(Command c, std::uint32_t parameter, std::uint8_t flags = 0) { _w.emit(c, parameter, flags); }
    void emit(Command c, label target, std::uint8_t flags = 0) { _w.emit(c, target, flags); }
    // Places a label, dropping a jump to it just before: the flow gets there
    // by running on.
    void place(label l) {
        _w.retract_jump(l);
        _w.place(l);
    }

    source_set& _sources;
    syntax::story& _story;
    symbols _symbols;
    story_writer _w;
    const bool _listing;  // notes for the listing are kept only when one is wanted
    listing_notes _notes;
    const bool _positions;  // source positions are kept only when they are wanted
    // Where the instructions from each offset on came from, in rising offset order.
    std::vector<std::pair<std::uint32_t, syntax::position>> _position_notes;

    std::map<std::vector<std::pair<std::int16_t, std::int16_t>>, std::int32_t> _list_instances;
    node_map<node_marks> _marks;                                     // node -> its label and container id
    std::vector<std::pair<std::uint32_t, const void*>> _id_patches;  // read counts waiting for a container id
    node_map<label> _shared_starts;                                  // choice -> its shared start content
    std::vector<section_frame*> _frames;
    std::deque<weave_level> _branch_levels;
    std::string _text_buffer;  // a text piece being tidied, kept for the next one
    scope _scope;
    label _end_of_data;
    int _choice_number = 0;
    int _gather_number = 0;
    int _constant_depth = 0;
    int _text_value_depth = 0;  // emit_text_value calls open around the pieces being made
    // Stitches and labels of knots taken as divert values, in first-use order,
    // and the shared way in for diverts through variables (made on first use).
    std::vector<const target_info*> _stored_entries;
    std::set<const void*> _stored_entry_nodes;
    label _variable_entry;
    bool _uses_variable_entry = false;
    bool _uses_thread_target = false;  // hidden::thread_target is set before a thread
};

}  // namespace ink::compiler
