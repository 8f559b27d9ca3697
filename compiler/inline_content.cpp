// Inline content: text pieces, glue, printed values, tags, inline and
// multiline conditionals, and alternatives (sequences, cycles, once-only
// and shuffles), inline or as blocks.

#include "compiler/code_generator.h"
#include "compiler/content_rules.h"

namespace ink::compiler {

using namespace syntax;

// Spaces inside a line are the author's and print (the runtime shows a run
// of them as one); the parser has already dropped those at a line's end.
void code_generator::emit_pieces(const std::vector<piece>& pieces) {
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const piece& p = pieces[k];
        // Nothing after a divert that does not come back runs.
        const auto* before = k > 0 ? pieces[k - 1].as<divert_piece>() : nullptr;
        if (before && !before->chain.ends_with_tunnel && is_blank_piece(p)) continue;
        if (const auto* t = p.as<text_piece>()) {
            std::string& text = _text_buffer;
            tidy_into(t->text, text);
            if (!text.empty()) emit(Command::STR, _w.add_string(text));
        } else {
            emit_piece(p);
        }
    }
}

void code_generator::emit_text_value(const std::vector<piece>& pieces) {
    ++_text_value_depth;
    emit_pieces(pieces);
    --_text_value_depth;
}

void code_generator::emit_tag(const tag_piece& tag) {
    if (only_text(tag.content)) {
        emit(Command::TAG, _w.add_string(joined_text(tag.content)));
    } else {
        emit(Command::START_TAG);
        emit_text_value(tag.content);
        emit(Command::END_TAG);
    }
}

void code_generator::emit_piece(const piece& p) {
    at(p.where);
    visit_node(overloaded{
                   [](const text_piece&) {},  // emit_pieces tidies and emits text itself
                   [&](const glue_piece&) { emit(Command::GLUE); },
                   [&](const value_piece& v) {
                       emit(Command::START_EVAL);
                       emit_expression(*v.value);
                       emit(Command::OUTPUT);
                       emit(Command::END_EVAL);
                   },
                   [&](const conditional_piece& c) { emit_inline_conditional(c); },
                   [&](const alternative_piece& a) {
                       emit_alternative(a.kind, a.elements.size(), [&](std::size_t k) { emit_pieces(a.elements[k]); });
                   },
                   [&](const divert_piece& d) { emit_divert(d.chain, p.where); },
                   [&](const thread_piece& t) {
                       if (_text_value_depth > 0) {
                           _sources.error(p.where, "a thread cannot start inside a string, a tag or a choice's text");
                       } else if (!t.target.empty()) {
                           emit_thread(t.target.front(), p.where);
                       }
                   },
                   [&](const tag_piece& t) { emit_tag(t); },
               },
               p.node);
}

void code_generator::emit_inline_conditional(const conditional_piece& c) {
    const bool no_else = c.branches.size() < 2 || !prints_something(c.branches[1]);
    if (const target_info* target = no_else ? plain_jump(c.branches[0]) : nullptr) {
        // `{ cond: -> label }` within the knot: one conditional jump.
        emit(Command::START_EVAL);
        emit_expression(*c.condition);
        emit(Command::END_EVAL);
        emit(Command::DIVERT, label_for(target->node), divert_if_true);
        return;
    }
    label yes = _w.make_label();
    label end = _w.make_label();
    emit(Command::START_EVAL);
    emit_expression(*c.condition);
    emit(Command::END_EVAL);
    emit(Command::DIVERT, yes, divert_if_true);
    if (c.branches.size() > 1) emit_pieces(c.branches[1]);
    emit(Command::DIVERT, end);
    place(yes);
    emit_pieces(c.branches[0]);
    emit(Command::DIVERT, end);
    place(end);
}

// An alternative counts its own visits in a container of its own; `visit`
// reads that count, and the element index comes from it. Every element pops
// the index first, because its content may call, offer choices or divert.
void code_generator::emit_alternative(alternative_kind kind, std::size_t count,
                                      const std::function<void(std::size_t)>& element) {
    if (count == 0) return;
    const auto n = static_cast<std::uint32_t>(count);
    if (_listing) _notes.containers.emplace(_w.here(), "alternative");
    _w.begin_container("", counted_flags);
    label end = _w.make_label();
    label dispatch = _w.make_label();
    emit_element_index(kind, n, dispatch);
    emit(Command::END_EVAL);
    place(dispatch);
    std::vector<label> elements;
    for (std::uint32_t k = 0; k < n; ++k) {
        elements.push_back(_w.make_label());
        emit(Command::START_EVAL);
        emit(Command::DUPLICATE);
        emit(Command::INT, k);
        emit(Command::IS_EQUAL);
        emit(Command::END_EVAL);
        emit(Command::DIVERT, elements.back(), divert_if_true);
    }
    emit(Command::START_EVAL);
    emit(Command::POP);
    emit(Command::END_EVAL);
    emit(Command::DIVERT, end);
    for (std::uint32_t k = 0; k < n; ++k) {
        place(elements[k]);
        emit(Command::START_EVAL);
        emit(Command::POP);
        emit(Command::END_EVAL);
        element(k);
        emit(Command::DIVERT, end);
    }
    place(end);
    _w.end_container();
}

// Leaves the index of the element to show on the evaluation stack (one past
// the last for none), from the alternative's own visit count.
void code_generator::emit_element_index(alternative_kind kind, std::uint32_t n, label dispatch) {
    emit(Command::START_EVAL);
    switch (kind) {
        case alternative_kind::sequence:
            emit(Command::VISIT);
            emit(Command::INT, n - 1);
            emit(Command::MIN);
            break;
        case alternative_kind::cycle:
            emit(Command::VISIT);
            emit(Command::INT, n);
            emit(Command::MOD);
            break;
        case alternative_kind::once:
            emit(Command::VISIT);
            emit(Command::INT, n);
            emit(Command::MIN);
            break;
        case alternative_kind::shuffle:
            emit(Command::VISIT);
            emit(Command::INT, n);
            emit(Command::SEQUENCE);
            break;
        case alternative_kind::shuffle_once:
        case alternative_kind::shuffle_stopping: {
            // Shuffled while the first round lasts; afterwards nothing (once) or
            // the last element (stopping), which the shuffle leaves out.
            const std::uint32_t shuffled = kind == alternative_kind::shuffle_once ? n : n - 1;
            label draw = _w.make_label();
            emit(Command::VISIT);
            emit(Command::INT, shuffled);
            emit(Command::LESS_THAN);
            emit(Command::END_EVAL);
            emit(Command::DIVERT, draw, divert_if_true);
            emit(Command::START_EVAL);
            emit(Command::INT, shuffled);
            emit(Command::END_EVAL);
            emit(Command::DIVERT, dispatch);
            place(draw);
            emit(Command::START_EVAL);
            emit(Command::VISIT);
            emit(Command::INT, shuffled);
            emit(Command::SEQUENCE);
            break;
        }
    }
}

void code_generator::emit_conditional_block(const conditional_block& block, section_frame& frame) {
    label end = _w.make_label();
    std::vector<label> targets;
    const branch* otherwise = nullptr;
    if (block.subject) {
        emit(Command::START_EVAL);
        emit_expression(*block.subject);
        emit(Command::END_EVAL);
    }
    for (const branch& b : block.branches) {
        if (!b.condition) {
            if (!otherwise) otherwise = &b;
            targets.push_back({});
            continue;
        }
        targets.push_back(_w.make_label());
        emit(Command::START_EVAL);
        if (block.subject) {
            emit(Command::DUPLICATE);
            emit_expression(*b.condition);
            emit(Command::IS_EQUAL);
        } else {
            emit_expression(*b.condition);
        }
        emit(Command::END_EVAL);
        emit(Command::DIVERT, targets.back(), divert_if_true);
    }
    auto drop_subject = [&] {
        if (!block.subject) return;
        emit(Command::START_EVAL);
        emit(Command::POP);
        emit(Command::END_EVAL);
    };
    drop_subject();
    if (otherwise) emit_branch_items(otherwise->items, frame);
    emit(Command::DIVERT, end);
    for (std::size_t k = 0; k < block.branches.size(); ++k) {
        if (!block.branches[k].condition) continue;
        place(targets[k]);
        drop_subject();
        emit_branch_items(block.branches[k].items, frame);
        emit(Command::DIVERT, end);
    }
    place(end);
}

}  // namespace ink::compiler
