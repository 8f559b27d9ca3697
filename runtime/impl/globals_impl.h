#pragma once
// `globals_impl`: the state every runner of one story shares.
//
// It holds the story's global variables, one visit count per container id,
// the turn counter, and the two tables of things made at run time: the
// string table (texts) and the list table (list instances). Values elsewhere
// (in runners' stacks and streams, in variables) only refer into those
// tables; the store frees what nobody refers to any more with a
// mark-and-sweep collection after each line (`collect_garbage`), asking every
// registered runner (see registered_runner.h) and its own variables to mark
// what they hold.
//
// Variables live in a `basic_stack` used as a flat table of (name hash,
// value) entries without frames. While a runner looks ahead the table is
// saved: an assignment then pushes a new entry over the old one, so that a
// restore brings the old value back. `_index` maps each name to the slot of
// its live entry, so that a read is one probe instead of a walk of the
// table; `_displaced` remembers, for each entry pushed since the save, the
// slot its name had before (or none), which is what restore puts back into
// the index and what forget folds the newer value into, so the table holds
// one entry per variable however many look-aheads assigned it. Visit counts
// are saved by copying the whole array into `_saved_visits`. The turn
// counter and the observers are not part of the saved state.
//
// The store is filled in two stages: its constructor builds the list table,
// the story's initial lists and one variable per named list flag; the first
// runner made on it runs the story's "global decl" container, which declares
// and sets the story's global variables (`initialize`).

#include <cstdint>
#include <forward_list>
#include <memory>
#include <optional>

#include "runtime/globals_interface.h"
#include "runtime/impl/array.h"
#include "runtime/impl/host_call_guard.h"
#include "runtime/impl/list_table.h"
#include "runtime/impl/name_index.h"
#include "runtime/impl/registered_runner.h"
#include "runtime/impl/snapshot_record.h"
#include "runtime/impl/stack.h"
#include "runtime/impl/story_file.h"
#include "runtime/impl/string_table.h"
#include "runtime/impl/value.h"

namespace ink::runtime::internal {

// One more of a count, wrapping around at the top like the story's own
// integers: counts come from saved states too, and must never overflow.
constexpr std::int32_t one_more(std::int32_t count) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(count) + 1u);
}

// Visits of one container.
struct visit_count {
    std::int32_t visits = 0;  // times the container was entered (and counted)
    std::int32_t turns = -1;  // choices made since the last counted visit; -1: never visited
};

class globals_impl final : public ink::runtime::globals_interface {
public:
    // Starting sizes; each table grows on demand.
    static constexpr std::uint32_t initial_strings = 100;
    static constexpr std::uint32_t initial_variables = 50;
    static constexpr std::uint32_t initial_observers = 10;

    explicit globals_impl(const story_file& story);
    globals_impl(const globals_impl&) = delete;
    globals_impl& operator=(const globals_impl&) = delete;
    ~globals_impl() override = default;

    globals_statistics statistics() const override;
    std::unique_ptr<snapshot> create_snapshot() const override;

    // ---- Runners ----
    void add_runner(registered_runner& runner);
    void remove_runner(const registered_runner& runner);
    // Lets `runner` run the "global decl" container unless the store is
    // initialised already.
    void initialize(registered_runner& runner);
    bool initialized() const { return _initialized; }

    // ---- Visit and turn counts ----
    // Counts a visit of container `id` unless the container counts only visits
    // at its start and this one is not. Inline: entering a container that
    // counts visits, in a loop, comes here every time.
    void visit(std::uint32_t id, bool at_start) {
        const std::uint8_t flags = _story.container_flags(id);
        if (has_flag(flags, CommandFlag::CONTAINER_MARKER_ONLY_FIRST) && !at_start) return;
        if (id >= _visits.size()) [[unlikely]]
            refuse_container_id();
        visit_count& count = _visits[id];
        count.visits = one_more(count.visits);
        count.turns = 0;
    }
    void new_turn();
    std::int32_t visits_of(std::uint32_t id) const;
    std::int32_t turns_since(std::uint32_t id) const;
    std::int32_t turn_count() const { return _turn_count; }

    // ---- Variables ----
    // The global `name_hash`, or null. One probe of the index: the step loop
    // reads globals through this.
    const value* find_variable(std::uint32_t name_hash) const {
        const std::uint32_t at = _index.find(name_hash);
        return at == name_index::none ? nullptr : &_variables.slot(at).data;
    }
    // The global `name_hash` where an assignment may simply overwrite it: it
    // exists, nobody observes any variable, and no look-ahead needs its old
    // value (the table is not saved, or the entry was made since the save).
    // Null otherwise; then `assign_variable` does the whole work. The pointer
    // stays valid until a variable gets a new entry (an assignment this
    // refused, `set_variable`) or the next `save`, `restore` or `forget`, so
    // an interpreter loop may keep it through a run of instructions that only
    // compute and write through it.
    value* variable_slot(std::uint32_t name_hash) {
        if (_observers.size() != 0) return nullptr;
        const std::uint32_t at = _index.find(name_hash);
        if (at == name_index::none || at < _kept_below) return nullptr;
        return &_variables.slot(at).data;
    }
    // The interpreter's assignment: stores (or defines) the variable and tells
    // its observers.
    void assign_variable(std::uint32_t name_hash, const value& new_value) {
        if (value* in_place = variable_slot(name_hash)) [[likely]] {
            *in_place = new_value;
            return;
        }
        assign_and_notify(name_hash, new_value);
    }
    // Whether any variable has an observer (then assignments call host code).
    bool observed() const { return _observers.size() != 0; }

    using globals_interface::get_variable;
    using globals_interface::observe;
    using globals_interface::set_variable;
    using globals_interface::visit_count_of;
    std::optional<interface_value> get_variable(std::uint32_t name_hash) const override;
    bool set_variable(std::uint32_t name_hash, const interface_value& new_value) override;
    void observe(std::uint32_t name_hash, std::unique_ptr<variable_observer> observer) override;
    std::optional<std::int32_t> visit_count_of(std::uint32_t name_hash) const override;

    // ---- Collection and look-ahead ----
    void collect_garbage();
    void save();
    void restore();
    void forget();

    // ---- Saved states (globals_snapshot.cpp) ----
    // The store's record: whether it is initialised, the turn count, the
    // visit counts, the string table, the list table and the variables.
    // Observers are host code and stay out. Taken only while no look-ahead
    // is in effect.
    void snap(record_writer& out) const;
    // Reads the record into a store just made for the same story.
    void snap_load(record_reader& in);
    bool saved() const { return _variables.is_saved(); }
    // An observer is being told of a change (the story may be mid-step).
    bool notifying() const { return _notifying != 0; }

    string_table& strings() { return _strings; }
    list_table& lists() { return _lists; }
    const list_table& lists() const { return _lists; }

private:
    // One observer of one variable. Shared so that the observer array can copy
    // its records when it grows.
    struct Callback {
        std::uint32_t name_hash = 0;
        std::shared_ptr<variable_observer> operation;
    };

    std::int32_t visits_slot(std::uint32_t id, std::int32_t visit_count::*field) const;
    [[noreturn]] static void refuse_container_id();
    void define_list_flag_variables();
    void notify(std::uint32_t name_hash, const value& new_value, const std::optional<value>& previous);
    void assign_and_notify(std::uint32_t name_hash, const value& new_value);
    // Stores `data` as the variable's value: in place when a restore does not
    // need the old one, else in a new entry.
    void store(std::uint32_t name_hash, const value& data);
    void roll_back_index();
    void fold_since_save(std::uint32_t first_new);
    bool store_string(std::uint32_t name_hash, const value& current, const char* text);
    value_codec record_values() const;

    std::uint32_t _container_slots;               // container ids run 0 .. this - 1
    std::int32_t _turn_count = 0;                 // choices made
    managed_array<visit_count, 1> _visits;        // by container id
    managed_array<visit_count, 1> _saved_visits;  // the copy taken by save()
    const story_file& _story;
    std::forward_list<registered_runner*> _runners;  // newest first; not owned
    string_table _strings;
    mutable list_table _lists;            // mutable: reading a list hands out a handle it owns
    stack<initial_variables> _variables;  // (name hash, value), no frames
    name_index _index;                    // name hash -> slot of its live entry in _variables
    std::uint32_t _kept_below = 0;        // entries below this slot belong to the save point (0: not saved)
    managed_array<std::uint32_t, initial_variables>
        _displaced;  // per entry pushed since the save: its name's slot before, or none
    managed_array<Callback, initial_observers> _observers;
    bool _initialized = false;     // "global decl" has run
    std::uint32_t _notifying = 0;  // observers running (see host_call_guard)
};

}  // namespace ink::runtime::internal
