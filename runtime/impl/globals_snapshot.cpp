// The global store's record in a saved state (see saved_state.h).
//
// Layout: byte initialised; int32 turn count; uint32 number of containers,
// then per container int32 visits and int32 turns; the string table's
// record; the list table's record; the variable table's record (one table
// entry per variable, since no look-ahead is in effect). The variables'
// index is not stored: it follows from the table.

#include <stdexcept>

#include "runtime/impl/globals_impl.h"

namespace ink::runtime::internal {

value_codec globals_impl::record_values() const {
    return value_codec{_strings, _story.strings(), _story.strings_length()};
}

void globals_impl::snap(record_writer& out) const {
    if (saved()) throw std::runtime_error("A saved state cannot be taken while the runner looks ahead");
    out.put(static_cast<std::uint8_t>(_initialized));
    out.put(_turn_count);
    out.put(_visits.size());
    for (std::uint32_t id = 0; id < _visits.size(); ++id) {
        out.put(_visits[id].visits);
        out.put(_visits[id].turns);
    }
    put_record(out, [this](unsigned char* at) { return _strings.snap(at); });
    put_record(out, [this](unsigned char* at) { return _lists.snap(at); });
    const value_codec values = record_values();
    put_record(out, [&](unsigned char* at) { return _variables.snap(at, values); });
}

void globals_impl::snap_load(record_reader& in) {
    const bool initialized = in.get<std::uint8_t>() != 0;
    _turn_count = in.get<std::int32_t>();
    if (in.get<std::uint32_t>() != _container_slots)
        throw std::runtime_error("Snapshot record does not fit the story's containers");
    in.require(std::size_t{_container_slots} * 2 * sizeof(std::int32_t));
    for (std::uint32_t id = 0; id < _container_slots; ++id) {
        _visits[id].visits = in.get<std::int32_t>();
        _visits[id].turns = in.get<std::int32_t>();
        if (_visits[id].visits < 0 || _visits[id].turns < -1)
            throw std::runtime_error("Snapshot record holds a negative visit count");
    }
    take_record(in, [this](const unsigned char* at, const unsigned char* end) { return _strings.snap_load(at, end); });
    take_record(in, [this](const unsigned char* at, const unsigned char* end) { return _lists.snap_load(at, end); });
    const value_codec values = record_values();
    take_record(
        in, [&](const unsigned char* at, const unsigned char* end) { return _variables.snap_load(at, end, values); });
    if (_variables.is_saved()) throw std::runtime_error("Snapshot record holds variables in a look-ahead");
    _index.clear();
    for (std::uint32_t slot = 0; slot < _variables.pos(); ++slot) {
        const entry& variable = _variables.slot(slot);
        if (variable.removed()) continue;
        if (variable.is_marker()) throw std::runtime_error("Snapshot record holds a frame among the variables");
        _index.put(variable.name, slot);
    }
    _kept_below = 0;
    _displaced.clear();
    _initialized = initialized;
}

}  // namespace ink::runtime::internal
