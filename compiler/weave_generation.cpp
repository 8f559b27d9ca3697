// The weave: a level is cut at its gathers; each gather and each choice's
// target is an unnamed counted container laid out after the content of the
// section that owns it, and every stretch of content ends with an explicit
// terminator, because the runtime would otherwise run on into the next
// container.

#include "compiler/code_generator.h"
#include "compiler/content_rules.h"
#include "story_format/name_hash.h"

namespace ink::compiler {

using namespace syntax;
using story_format::name_hash;

// A weave level: each section's content, its terminator, then the targets
// of the choices it offers; a gather's section is the gather's container.
void code_generator::emit_level(const weave_level& level, loose_end after, const flow* owner, position where_if_empty) {
    std::vector<label> gathers;
    for (const weave_section& section : level.sections) {
        gathers.push_back(section.gather ? label_for(section.gather) : label{});
    }
    for (std::size_t s = 0; s < level.sections.size(); ++s) {
        const weave_section& section = level.sections[s];
        loose_end next = after;
        if (s + 1 < level.sections.size()) next = loose_end{loose_end::kind::gather, gathers[s + 1]};
        if (section.gather) {
            const syntax::gather& g = *section.gather->as<syntax::gather>();
            at(section.gather->where);
            begin(section.gather, "", counted_flags,
                  g.label.empty() ? "gather " + std::to_string(++_gather_number) : "gather (" + std::string(g.label) + ")");
        }
        section_frame frame;
        frame.after = next;
        _frames.push_back(&frame);
        emit_nodes(section.nodes, frame, next, owner);
        _frames.pop_back();
        if (frame.offers_choices) {
            implied_done();  // the flow stops at the choices
        } else if (s + 1 < level.sections.size()) {
            emit(Command::DIVERT, gathers[s + 1]);
        } else {
            emit_loose_end(after, section, section.gather ? section.gather->where : where_if_empty,
                           !frame.choices.empty());
        }
        for (const weave_node* choice : frame.choices) {
            if (_shared_starts.contains(choice->it)) emit_shared_start(*choice->it);
            emit_choice_target(*choice, next, owner);
        }
        if (section.gather) _w.end_container();
    }
}

// `collected_choices`: the section offers choices from inside `{ }` blocks,
// so running out of content there offers them rather than ending the story.
void code_generator::emit_loose_end(const loose_end& after, const weave_section& section, position fallback_where,
                                    bool collected_choices) {
    switch (after.what) {
        case loose_end::kind::gather:
            emit(Command::DIVERT, after.gather);
            return;
        case loose_end::kind::function_return:
            emit(Command::START_EVAL);
            emit(Command::VOID);
            emit(Command::END_EVAL);
            emit(Command::FUNCTION_RETURN);
            return;
        case loose_end::kind::done_with_warning: {
            const item* last = section.nodes.empty() ? nullptr : section.nodes.back().it;
            // A deeper level at the end of the section has ended its own content.
            const bool ends_nested = !section.nodes.empty() && section.nodes.back().nested;
            if (!collected_choices && !ends_nested && (!last || !always_diverts(*last))) {
                position where = last ? last->where : fallback_where;
                if (where.line != 0) {
                    _sources.warning(
                        where, "the story can run out of content here: add '-> DONE', '-> END', a choice or a divert");
                }
            }
            implied_done();
            return;
        }
        case loose_end::kind::done:
            implied_done();
            return;
    }
}

void code_generator::emit_nodes(const std::vector<weave_node>& nodes, section_frame& frame,
                                const loose_end& nested_after, const flow* owner) {
    for (const weave_node& node : nodes) {
        if (node.nested && node.nested->sections.size() == 1) {
            // A deeper level without gathers: its choices join this section's,
            // and the section's content runs on after them.
            emit_nodes(node.nested->sections.front().nodes, frame, nested_after, owner);
        } else if (node.nested) {
            emit_level(*node.nested, nested_after, owner);
        } else if (node.it->as<choice>()) {
            emit_choice_point(node, frame);
        } else {
            emit_item(*node.it, frame);
        }
    }
}

void code_generator::emit_item(const item& it, section_frame& frame) {
    at(it.where);
    if (const auto* text = it.as<text_line>()) {
        emit_pieces(text->pieces);
        if (!ends_in_divert(text->pieces) && prints_something(text->pieces)) emit(Command::NEWLINE);
    } else if (const auto* logic = it.as<logic_statement>()) {
        emit_logic(*logic, it.where);
    } else if (const auto* block = it.as<conditional_block>()) {
        emit_conditional_block(*block, frame);
    } else if (const auto* alternatives = it.as<alternative_block>()) {
        emit_alternative(alternatives->alternative, alternatives->branches.size(),
                         [&](std::size_t k) { emit_branch_items(alternatives->branches[k].items, frame); });
    } else if (const auto* thread = it.as<thread_start>()) {
        emit_thread(thread->target, it.where);
    }
}

// Content of a branch of a multiline conditional or alternative. Choices
// there join the enclosing section's choices without ending it: the flow
// runs on past the block (and through the gathers after it) and offers them
// where it really stops. Gathers are not allowed. Each branch begins on a
// line of its own, so text printed before the block (by the line it opened
// on, or a function called in its condition) ends its line; glue before the
// block still joins it.
void code_generator::emit_branch_items(const item_list& items, section_frame& frame) {
    // The level outlives this call: its choices are laid out with the section.
    _branch_levels.push_back(build_weave(items, _sources, true));
    const weave_level& level = _branch_levels.back();
    if (level.sections.empty()) return;
    emit(Command::NEWLINE);
    const bool section_offered = frame.offers_choices;
    emit_nodes(level.sections.front().nodes, frame, frame.after, nullptr);
    frame.offers_choices = section_offered;
}

void code_generator::emit_choice_point(const weave_node& node, section_frame& frame) {
    const item& it = *node.it;
    const choice& c = *it.as<choice>();
    at(it.where);
    if (_scope.function) {
        _sources.error(it.where, "a function cannot offer choices");
        return;
    }
    frame.offers_choices = true;
    frame.choices.push_back(&node);
    emit(Command::START_EVAL);
    std::uint8_t flags = emit_choice_start(it);
    if (has_content(c.choice_only)) {
        flags |= bits(CommandFlag::CHOICE_HAS_CHOICE_ONLY_CONTENT);
        if (only_text(c.choice_only)) {
            emit(Command::STR, _w.add_string(joined_text(c.choice_only)));
        } else {
            emit(Command::START_STR);
            emit_text_value(c.choice_only);
            emit(Command::END_STR);
        }
    }
    // The condition goes last: the choice pops it first.
    if (!c.conditions.empty()) {
        flags |= bits(CommandFlag::CHOICE_HAS_CONDITION);
        for (std::size_t k = 0; k < c.conditions.size(); ++k) {
            emit_expression(*c.conditions[k]);
            if (k > 0) emit(Command::AND);
        }
    }
    emit(Command::END_EVAL);
    for (const piece& tag : c.start_tags) emit_tag(*tag.as<tag_piece>());
    for (const piece& tag : c.menu_tags) emit_tag(*tag.as<tag_piece>());
    if (!c.sticky) flags |= bits(CommandFlag::CHOICE_IS_ONCE_ONLY);
    if (c.fallback) flags |= bits(CommandFlag::CHOICE_IS_INVISIBLE_DEFAULT);
    emit(Command::CHOICE, label_for(&it), flags);
}

// The menu text's start content (before `[`); its flag when there is any.
std::uint8_t code_generator::emit_choice_start(const item& it) {
    const choice& c = *it.as<choice>();
    if (!has_content(c.start)) return bits(CommandFlag::NO_FLAGS);
    if (only_text(c.start)) {
        emit(Command::STR, _w.add_string(joined_text(c.start)));
        return bits(CommandFlag::CHOICE_HAS_START_CONTENT);
    }
    // Start content with logic is produced by one shared piece of code for
    // the menu and for the printed line, entered with a return address in
    // a temporary: a call would start a new frame and hide the temporaries.
    label shared = _w.make_label();
    if (auto [start, added] = _shared_starts.try_emplace(&it); added) *start = shared;
    label back = _w.make_label();
    emit(Command::DIVERT_VAL, back);
    emit(Command::DEFINE_TEMP, name_hash(hidden::return_address));
    emit(Command::START_STR);
    emit(Command::DIVERT, shared);
    place(back);
    emit(Command::END_STR);
    return bits(CommandFlag::CHOICE_HAS_START_CONTENT);
}

void code_generator::emit_shared_start(const item& it) {
    place(_shared_starts.at(&it));
    if (_listing) _notes.containers.emplace(_w.here(), "choice start");
    _w.begin_container("", plain_container);
    emit_text_value(it.as<choice>()->start);
    emit(Command::DIVERT_TO_VARIABLE, name_hash(hidden::return_address));
    _w.end_container();
}

void code_generator::emit_choice_target(const weave_node& node, const loose_end& after, const flow* owner) {
    const item& it = *node.it;
    const choice& c = *it.as<choice>();
    at(it.where);
    std::string name = c.label.empty() ? "choice " + std::to_string(++_choice_number) : "choice (" + std::string(c.label) + ")";
    begin(&it, "", counted_flags, name);
    if (has_content(c.start)) {
        if (only_text(c.start)) {
            emit(Command::STR, _w.add_string(joined_text(c.start)));
        } else {
            label back = _w.make_label();
            emit(Command::START_EVAL);
            emit(Command::DIVERT_VAL, back);
            emit(Command::END_EVAL);
            emit(Command::DEFINE_TEMP, name_hash(hidden::return_address));
            emit(Command::DIVERT, _shared_starts.at(&it));
            place(back);
        }
    }
    for (const piece& tag : c.start_tags) emit_tag(*tag.as<tag_piece>());
    emit_pieces(c.output);
    bool printed = has_content(c.start) || has_content(c.output);
    if (!ends_in_divert(c.output) && printed) emit(Command::NEWLINE);
    // After a divert on the choice line nothing below it runs.
    loose_end body_after = ends_in_divert(c.output) ? loose_end{} : after;
    emit_level(*node.body, body_after, owner, it.where);
    _w.end_container();
}

}  // namespace ink::compiler
