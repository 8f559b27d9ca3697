// Lines, the look-ahead that decides where a line ends, tags, choosing and
// moving to a named container.

#include <algorithm>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "runtime/impl/globals_impl.h"
#include "runtime/impl/runner_impl.h"
#include "runtime/impl/story_impl.h"
#include "runtime/impl/text_tidy.h"

namespace ink::runtime::internal {

// ---- Lines ----

// Runs to the end of a line and takes its text from the output with `take`;
// every form of `getline` is this one with its own way of taking. A line of
// nothing but white space prints nothing, so it is no line: the next one is
// taken in its place, unless the blank line carries tags (they would be
// lost) or the story stops after it.
template <typename Take>
auto runner_impl::take_line(Take take) {
    for (;;) {
        advance_line();
        auto text = take();
        recount_open_texts();
        // A passage that offers only its invisible default goes on at once.
        if (_choices.empty() && _fallback_choice_set) choose(0);
        if (_output.size() != 0) throw std::runtime_error("Output should be empty after getline!");
        if (has_visible_text(text) || has_tags() || !can_continue()) return text;
    }
}

std::string runner_impl::getline() {
    return take_line([this] { return _output.get(); });
}

// Written straight from the output's buffer: no string is made for it.
void runner_impl::getline(std::ostream& out) {
    out << take_line([this] { return _output.get_view(); });
}

const char* runner_impl::getline_alloc() {
    return take_line([this] { return _output.get_alloc(strings(), &lists(), final_space::drop); });
}

std::string runner_impl::getall() {
    std::string text;
    while (can_continue()) text += getline();
    if (_output.size() != 0) throw std::runtime_error("Output should be empty after getall!");
    return text;
}

void runner_impl::getall(std::ostream& out) {
    while (can_continue()) getline(out);
    if (_output.size() != 0) throw std::runtime_error("Output should be empty after getall!");
}

void runner_impl::advance_line() {
    clear_tags(tag_clear::line);
    while (_ip != nullptr) {
        if (line_step()) break;
        // The line was checked just now; what only computes cannot change that.
        run_plain();
    }
    if (_saved) restore();
    store().collect_garbage();
    if (_output.is_saved()) {
        _output.restore();
        recount_open_texts();
    }
}

// One step of a line; true once the line is known to be complete.
bool runner_impl::line_step() {
    if (_ip == _story.instructions()) {
        _entered_global = true;
        _current_knot = none;
        _entered_knot = 0;
    }
    const std::uint32_t output_before = _output.size();
    step();
    attach_tags(output_before);
    if (collecting_text()) return false;  // a string, tag or choice text is being collected
    if (_saved && !has_choices() && resolve_lookahead()) return true;
    return at_newline();
}

// Gives the pending tags of the story's first line, or of a knot's first
// line, their levels once that line has content.
void runner_impl::attach_tags(std::uint32_t output_before) {
    const bool printed = _output.size() > output_before && !collecting_text() && !_evaluation_mode && !_saved;
    if (printed && _entered_global) {
        assign_tags({tag_level::line, tag_level::global});
        _entered_global = false;
    } else if (printed && _entered_knot != 0) {
        if (tag_count(tag_level::knot) != 0) clear_tags(tag_clear::knot);
        assign_tags({tag_level::line, tag_level::knot});
        _entered_knot = 0;
    } else if (!printed && _entered_knot != 0 && _entered_global) {
        assign_tags({tag_level::line, tag_level::global});
        _entered_global = false;
    }
}

// While looking past a newline: true when the line ended at that newline
// (the runner is then back at it); forgets the save when glue removed it.
bool runner_impl::resolve_lookahead() {
    if (!_output.is_saved()) throw std::runtime_error("Cannot detect changes in non-saved stream.");
    const bool newline_kept = _output.ends_with(value_type::newline, _output.save_point());
    const bool new_tags = _tags.size() > _tags.saved_size() && !choice_may_claim_tags();
    const bool changed = _output.text_past_save() || new_tags;
    if (newline_kept && changed) {
        restore();
        assign_tags({tag_level::line});
        return true;
    }
    if (!newline_kept) forget();
    return false;
}

// A choice's tags are pending from its content's evaluation until its
// CHOICE takes them, and they are no line's: while a choice is being
// evaluated, or the next instruction is another tag or the CHOICE, new tags
// do not yet say that a line has begun after the newline.
bool runner_impl::choice_may_claim_tags() const {
    if (_evaluation_mode) return true;
    if (_ip == nullptr || _end - _ip < instruction_header_size || !is_command(_ip[0])) return false;
    const auto next = static_cast<Command>(_ip[0]);
    return next == Command::TAG || next == Command::CHOICE;
}

// At a newline with the story going on, starts looking ahead; at the end of
// the content, settles the save. Never completes the line itself.
bool runner_impl::at_newline() {
    if (!_output.ends_with(value_type::newline)) return false;
    if (_ip != nullptr) {
        if (_saved) return false;
        assign_tags({tag_level::line});
        save();
        return false;
    }
    if (!has_choices())
        forget();
    else
        _output.forget();
    return false;
}

void runner_impl::recount_open_texts() {
    _open_texts = 0;
    for (std::uint32_t at = _output.find_first(value_type::marker); at != basic_stream::npos;
         at = _output.find_first(value_type::marker, at + 1))
        ++_open_texts;
}

// ---- Save, restore, forget ----

// The output stream is not in the list: a runner restored with its output
// already settled keeps that output (see at_newline).
void runner_impl::save() {
    if (_saved) throw std::runtime_error("Runner state already saved");
    _saved = true;
    _output.save();
    for_each_restorable([](auto& collection) { collection.save(); });
    _backup_ip = _ip;
    _saved_evaluation_mode = _evaluation_mode;
    _saved_open_texts = _open_texts;
    _backup_current_knot = _current_knot;
    _backup_rng = _rng;
    _backup_shuffle_seed = _shuffle_seed;
}

void runner_impl::restore() {
    if (!_saved) throw std::runtime_error("Can't restore. No runner state saved.");
    if (_output.is_saved()) {
        _output.restore();
        _open_texts = _saved_open_texts;
        // The draws behind the dropped output are made again when it is redone.
        _rng = _backup_rng;
        _shuffle_seed = _backup_shuffle_seed;
    } else {
        // The output kept what came after the save, and the draws that made it
        // stand: that text is never run again.
        recount_open_texts();
    }
    for_each_restorable([](auto& collection) { collection.restore(); });
    _ip = _backup_ip;
    _evaluation_mode = _saved_evaluation_mode;
    _current_knot = _backup_current_knot;
    _backup_current_knot = none;
    _saved = false;
}

void runner_impl::forget() {
    if (!_saved) return;
    _output.forget();
    for_each_restorable([](auto& collection) { collection.forget(); });
    _backup_current_knot = none;
    _saved = false;
}

// ---- Tags ----

void runner_impl::raise_bounds(std::uint32_t from, std::int32_t by) {
    for (std::uint32_t i = from; i < 6; ++i) _tag_bounds.set(i, _tag_bounds.get(i) + by);
}

void runner_impl::add_tag(tag_level level, snap_tag text) {
    const auto after = static_cast<std::uint32_t>(level) + 1;
    _tags.insert(static_cast<std::uint32_t>(_tag_bounds.get(after))) = text;
    raise_bounds(after, 1);
}

// Copies the pending tags to the end of each of `levels`, then drops them.
void runner_impl::assign_tags(std::initializer_list<tag_level> levels) {
    const std::int32_t count = _tag_bounds.get(5) - bound(tag_level::pending);
    if (count == 0) return;
    const std::uint32_t size_before = _tags.size();
    for (tag_level level : levels) {
        const auto after = static_cast<std::uint32_t>(level) + 1;
        for (std::int32_t i = 0; i < count; ++i) {
            const snap_tag text = _tags[static_cast<std::uint32_t>(bound(tag_level::pending) + i)];
            _tags.insert(static_cast<std::uint32_t>(_tag_bounds.get(after))) = text;
            raise_bounds(after, 1);
        }
        if (_tag_bounds.get(5) - bound(tag_level::pending) != count)
            throw std::runtime_error("Same size in each iteration");
    }
    _tag_bounds.set(5, bound(tag_level::pending));
    _tags.resize(static_cast<std::uint32_t>(bound(tag_level::pending)));
    const auto expected =
        size_before + static_cast<std::uint32_t>(count) * (static_cast<std::uint32_t>(levels.size()) - 1);
    if (_tags.size() != expected) throw std::runtime_error("Expected to preserve size!");
}

void runner_impl::clear_tags(tag_clear kind) {
    switch (kind) {
        case tag_clear::all:
            _tags.clear();
            for (std::uint32_t i = 0; i < 6; ++i) _tag_bounds.set(i, 0);
            break;
        case tag_clear::knot: {
            const std::int32_t first = bound(tag_level::knot);
            _tags.remove(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(bound(tag_level::pending)));
            for (std::uint32_t i = 1; i < 5; ++i) _tag_bounds.set(i, first);
            _tag_bounds.set(5, static_cast<std::int32_t>(_tags.size()));
            break;
        }
        case tag_clear::line: {
            const std::int32_t first = bound(tag_level::line);
            _tags.resize(static_cast<std::uint32_t>(first));
            for (std::uint32_t i = 3; i < 6; ++i) _tag_bounds.set(i, first);
            break;
        }
        default:
            throw std::runtime_error("Unhandeld clear type " + std::to_string(static_cast<int>(kind)) + " for tags.");
    }
}

std::uint32_t runner_impl::tag_count(tag_level level) const {
    const auto at = static_cast<std::uint32_t>(level);
    return static_cast<std::uint32_t>(_tag_bounds.get(at + 1) - _tag_bounds.get(at));
}

const char* runner_impl::tag_at(tag_level level, std::uint32_t index) const {
    if (index >= tag_count(level)) return nullptr;
    return _tags[static_cast<std::uint32_t>(bound(level)) + index];
}

const char* runner_impl::get_choice_tag(const snap_choice& choice, std::uint32_t index) const {
    if (index >= choice.tags.end - choice.tags.first) return nullptr;
    const std::uint32_t at = choice.tags.first + index;
    return at < _tags.size() ? _tags[at] : nullptr;
}

// ---- Choosing and moving ----

const snap_choice& runner_impl::choice_to_take(std::uint32_t index) const {
    if (_choices.empty()) {
        if (!_fallback_choice_set) throw std::runtime_error("No choice and no Fallbackchoice!! can not choose");
        return _fallback_choice;
    }
    if (index >= _choices.size()) throw std::runtime_error("Choice index out of range");
    return _choices[index];
}

void runner_impl::choose(std::uint32_t index) {
    const snap_choice chosen = choice_to_take(index);
    store().new_turn();
    const ip_t done_position = chosen.thread == none ? _done_ip : _threads.done_position(chosen.thread);
    if (done_position == nullptr) throw std::runtime_error("No 'done' point recorded before finishing choice output");
    const ip_t destination = address_of(chosen.path, "Diverting past end of story data!");
    // Back to where the choice's thread finished, then drop what the other
    // threads left behind. When the chosen branch starts right there (a
    // choice's content container directly after the "done"), resuming would
    // already enter that container and the jump to it would then count no
    // visit: go to the branch straight from here instead.
    if (done_position != destination) jump(done_position, record_visits::no, track_knot::no);
    _done_ip = nullptr;
    _stack.collapse_to_thread(chosen.thread);
    _ref_stack.collapse_to_thread(chosen.thread);
    _stack.drop_removed_entries();
    _ref_stack.drop_removed_entries();
    _threads.reset();
    _eval_stack.clear();
    jump(destination, record_visits::yes, track_knot::no);
    _fallback_choice_set = false;
    _choices.clear();
    _entered_knot = 0;
}

bool runner_impl::move_to(std::uint32_t name_hash) {
    const ip_t destination = _story.find_container(name_hash);
    if (destination == nullptr) return false;
    reset();
    // The choices offered where the runner was are gone with the reset; so is
    // their fallback, which the next line would otherwise take.
    _fallback_choice_set = false;
    _ip = _story.instructions();
    // Moving there is going there: the visit counts as a divert's would, so
    // read counts and turns since are right from the first line.
    jump(destination, record_visits::yes, track_knot::yes);
    return true;
}

}  // namespace ink::runtime::internal
