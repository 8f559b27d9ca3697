// The runner's record in a saved state (see saved_state.h).
//
// Layout, no padding, little-endian:
//  1. the positions `_ip` and `_done_ip`, each one byte (1: set, 0: none)
//     followed by its 64-bit offset from the start of the instruction section
//     (a flag of its own because offset 0, the story's first instruction, is
//     a position like any other);
//  2. uint32 `_rng`, uint32 `_shuffle_seed`; one byte each `_evaluation_mode`
//     and `_is_falling`;
//  3. the records of the output stream, `_stack`, `_ref_stack`, the
//     evaluation stack and `_tag_bounds`;
//  4. uint32 number of tags, then each tag's text (text_codec);
//  5. one byte `_entered_global`, uint32 `_entered_knot`, uint32
//     `_current_knot`;
//  6. the records of the container stack (16 bytes an entry: id, 4 bytes of
//     padding, offset) and of the thread list;
//  7. one byte saying whether the fallback choice is set, then its choice
//     record if so; uint32 number of choices and their records;
//  8. uint32 number of open strings and tags in the output.
// A choice record: int32 index, uint32 path, uint32 thread, uint32 first and
// end of its tags, its text (text_codec).
//
// The save-point copies (`_backup_ip` and the like) are not written: a state
// is taken only when no look-ahead is in effect, and one that claims a
// look-ahead is refused when read.

#include <stdexcept>

#include "runtime/impl/globals_impl.h"
#include "runtime/impl/runner_impl.h"
#include "runtime/impl/story_impl.h"

namespace ink::runtime::internal {

namespace {

// Container stack entries, checked against the story when read.
struct container_codec {
    std::uint32_t container_slots;
    std::uint64_t instructions_length;

    std::size_t size() const { return 16; }
    void write(record_writer& out, const ContainerData& entry) const {
        out.put(entry.id);
        out.put(std::uint32_t{0});
        out.put(entry.offset);
    }
    ContainerData read(record_reader& in) const {
        ContainerData entry;
        entry.id = in.get<std::uint32_t>();
        in.get<std::uint32_t>();
        entry.offset = in.get<std::uint64_t>();
        if (entry == null_container) return entry;
        if (entry.id >= container_slots || entry.offset >= instructions_length)
            throw std::runtime_error("Snapshot record holds a container outside the story");
        return entry;
    }
};

void refuse_look_ahead(bool saved) {
    if (saved) throw std::runtime_error("Snapshot record holds a runner in a look-ahead");
}

}  // namespace

value_codec runner_impl::record_values() const {
    return value_codec{strings(), _story.strings(), _story.strings_length()};
}

text_codec runner_impl::record_texts() const {
    return text_codec{strings(), _story.strings(), _story.strings_length()};
}

address_codec runner_impl::record_addresses() const {
    return address_codec{_story.instructions(), _end};
}

void runner_impl::put_position(record_writer& out, ip_t position) const {
    out.put(static_cast<std::uint8_t>(position != nullptr));
    out.put(position == nullptr ? std::uint64_t{0} : static_cast<std::uint64_t>(position - _story.instructions()));
}

ip_t runner_impl::take_position(record_reader& in) const {
    const bool set = in.get<std::uint8_t>() != 0;
    const auto offset = in.get<std::uint64_t>();
    if (!set) return nullptr;
    if (offset > static_cast<std::uint64_t>(_end - _story.instructions()))
        throw std::runtime_error("Snapshot record holds a position outside the story");
    return _story.instructions() + offset;
}

void runner_impl::put_choice(record_writer& out, const snap_choice& choice) const {
    out.put(choice.index);
    out.put(choice.path);
    out.put(choice.thread);
    out.put(choice.tags.first);
    out.put(choice.tags.end);
    record_texts().write(out, choice.text);
}

snap_choice runner_impl::take_choice(record_reader& in) const {
    snap_choice choice;
    choice.index = in.get<std::int32_t>();
    choice.path = in.get<std::uint32_t>();
    choice.thread = in.get<std::uint32_t>();
    choice.tags.first = in.get<std::uint32_t>();
    choice.tags.end = in.get<std::uint32_t>();
    choice.text = record_texts().read(in);
    if (choice.tags.first > choice.tags.end || choice.tags.end > _tags.size())
        throw std::runtime_error("Snapshot record holds a choice with tags outside the tag list");
    return choice;
}

void runner_impl::snap(record_writer& out) const {
    if (_saved) throw std::runtime_error("A saved state cannot be taken while the runner looks ahead");
    const value_codec values = record_values();
    put_position(out, _ip);
    put_position(out, _done_ip);
    out.put(_rng);
    out.put(_shuffle_seed);
    out.put(static_cast<std::uint8_t>(_evaluation_mode));
    out.put(static_cast<std::uint8_t>(_is_falling));
    put_record(out, [&](unsigned char* at) { return _output.snap(at, values); });
    put_record(out, [&](unsigned char* at) { return _stack.snap(at, values); });
    put_record(out, [&](unsigned char* at) { return _ref_stack.snap(at, values); });
    put_record(out, [&](unsigned char* at) { return _eval_stack.snap(at, values); });
    put_record(out, [&](unsigned char* at) { return _tag_bounds.snap(at, number_codec<std::int32_t>{}); });
    out.put(_tags.size());
    const text_codec texts = record_texts();
    for (snap_tag tag : _tags) texts.write(out, tag);
    out.put(static_cast<std::uint8_t>(_entered_global));
    out.put(_entered_knot);
    out.put(_current_knot);
    const container_codec containers{_story.container_slots(),
                                     static_cast<std::uint64_t>(_end - _story.instructions())};
    put_record(out, [&](unsigned char* at) { return _container_stack.snap(at, containers); });
    put_record(out, [&](unsigned char* at) { return _threads.snap(at, record_addresses()); });
    out.put(static_cast<std::uint8_t>(_fallback_choice_set));
    if (_fallback_choice_set) put_choice(out, _fallback_choice);
    out.put(_choices.size());
    for (const snap_choice& choice : _choices) put_choice(out, choice);
    out.put(_open_texts);
}

// The tags, then the bounds of their regions checked against them: the
// getters index the tag array by those bounds unchecked.
void runner_impl::take_tags(record_reader& in) {
    const auto count = in.get<std::uint32_t>();
    const text_codec texts = record_texts();
    in.require(std::size_t{count} * texts.size());
    _tags.clear();
    for (std::uint32_t i = 0; i < count; ++i) _tags.push_back(texts.read(in));
    std::int32_t below = 0;
    for (std::uint32_t level = 0; level < 6; ++level) {
        const std::int32_t start = _tag_bounds.get(level);
        if (start < below || start > static_cast<std::int32_t>(count) || (level == 0 && start != 0))
            throw std::runtime_error("Snapshot record holds tag regions that do not fit its tags");
        below = start;
    }
    if (below != static_cast<std::int32_t>(count))
        throw std::runtime_error("Snapshot record holds tag regions that do not fit its tags");
}

void runner_impl::snap_load(record_reader& in) {
    const value_codec values = record_values();
    _ip = take_position(in);
    _done_ip = take_position(in);
    _rng = in.get<std::uint32_t>();
    _shuffle_seed = in.get<std::uint32_t>();
    _evaluation_mode = in.get<std::uint8_t>() != 0;
    _is_falling = in.get<std::uint8_t>() != 0;
    take_record(in,
                [&](const unsigned char* at, const unsigned char* end) { return _output.snap_load(at, end, values); });
    take_record(in,
                [&](const unsigned char* at, const unsigned char* end) { return _stack.snap_load(at, end, values); });
    take_record(
        in, [&](const unsigned char* at, const unsigned char* end) { return _ref_stack.snap_load(at, end, values); });
    take_record(
        in, [&](const unsigned char* at, const unsigned char* end) { return _eval_stack.snap_load(at, end, values); });
    take_record(in, [&](const unsigned char* at, const unsigned char* end) {
        return _tag_bounds.snap_load(at, end, number_codec<std::int32_t>{});
    });
    refuse_look_ahead(_output.is_saved() || _stack.is_saved() || _ref_stack.is_saved() || _eval_stack.is_saved() ||
                      _tag_bounds.is_saved());
    take_tags(in);
    _entered_global = in.get<std::uint8_t>() != 0;
    _entered_knot = in.get<std::uint32_t>();
    _current_knot = in.get<std::uint32_t>();
    if (_current_knot != none && _current_knot >= _story.container_slots())
        throw std::runtime_error("Snapshot record holds a knot outside the story");
    const container_codec containers{_story.container_slots(),
                                     static_cast<std::uint64_t>(_end - _story.instructions())};
    take_record(in, [&](const unsigned char* at, const unsigned char* end) {
        return _container_stack.snap_load(at, end, containers);
    });
    take_record(in, [&](const unsigned char* at, const unsigned char* end) {
        return _threads.snap_load(at, end, record_addresses());
    });
    refuse_look_ahead(_container_stack.is_saved() || _threads.is_saved());
    _fallback_choice_set = in.get<std::uint8_t>() != 0;
    _fallback_choice = _fallback_choice_set ? take_choice(in) : snap_choice{};
    const auto choices = in.get<std::uint32_t>();
    in.require(std::size_t{choices} * 25);  // a choice record's length
    _choices.clear();
    for (std::uint32_t i = 0; i < choices; ++i) _choices.push_back(take_choice(in));
    _open_texts = in.get<std::uint32_t>();
    _saved = false;
    _backup_ip = nullptr;
    _backup_current_knot = none;
}

}  // namespace ink::runtime::internal
