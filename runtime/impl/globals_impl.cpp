#include "runtime/impl/globals_impl.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "runtime/impl/story_file.h"
#include "runtime/impl/story_format.h"

namespace ink::runtime::internal {

namespace {

void fill_visits(managed_array<visit_count, 1>& counts, std::uint32_t slots) {
    counts.resize(slots);
    std::fill(counts.begin(), counts.end(), visit_count{});
}

}  // namespace

globals_impl::globals_impl(const story_file& story)
    : _container_slots(story.container_slots()),
      _story(story),
      _strings(initial_strings),
      _lists(story.list_definitions()) {
    fill_visits(_visits, _container_slots);
    fill_visits(_saved_visits, _container_slots);
    if (!_lists.valid()) return;
    _lists.load_initial_lists(story.list_instances(), story.list_instances_end());
    define_list_flag_variables();
}

void globals_impl::define_list_flag_variables() {
    _lists.for_each_named_flag(
        [this](list_flag flag, const char* name) { assign_variable(name_hash(name), value(flag)); });
}

globals_statistics globals_impl::statistics() const {
    globals_statistics figures;
    figures.visits = {_visits.capacity(), _visits.size()};
    figures.variables = {_variables.capacity(), _variables.size()};
    figures.observers = {_observers.capacity(), _observers.size()};
    figures.strings = {_strings.capacity(), _strings.size()};
    const list_table_statistics lists = _lists.statistics();
    figures.lists = {lists.instances.capacity, lists.instances.size};
    return figures;
}

std::unique_ptr<snapshot> globals_impl::create_snapshot() const {
    throw std::runtime_error("A saved state holds a runner with its globals: take it from the runner");
}

// ---- Runners ----

void globals_impl::add_runner(registered_runner& runner) {
    _runners.push_front(&runner);
}

void globals_impl::remove_runner(const registered_runner& runner) {
    auto before = _runners.before_begin();
    for (auto at = _runners.begin(); at != _runners.end(); before = at++) {
        if (*at != &runner) continue;
        _runners.erase_after(before);
        return;
    }
}

void globals_impl::initialize(registered_runner& runner) {
    if (_initialized) return;
    _initialized = runner.run_global_decl();
}

// ---- Visit and turn counts ----

void globals_impl::refuse_container_id() {
    throw std::runtime_error("Container id out of range!");
}

void globals_impl::new_turn() {
    _turn_count = one_more(_turn_count);
    for (auto& count : _visits)
        if (count.turns != -1) count.turns = one_more(count.turns);
}

std::int32_t globals_impl::visits_slot(std::uint32_t id, std::int32_t visit_count::*field) const {
    if (id >= _visits.size()) refuse_container_id();
    return _visits[id].*field;
}

std::int32_t globals_impl::visits_of(std::uint32_t id) const {
    return visits_slot(id, &visit_count::visits);
}

std::optional<std::int32_t> globals_impl::visit_count_of(std::uint32_t name_hash) const {
    const std::uint8_t* start = _story.find_container(name_hash);
    std::uint32_t id = 0;
    // A name may also mark a place that starts no container.
    if (start == nullptr || !_story.container_at(start, id) ||
        start[0] != static_cast<std::uint8_t>(Command::START_CONTAINER))
        return std::nullopt;
    return visits_of(id);
}

std::int32_t globals_impl::turns_since(std::uint32_t id) const {
    return visits_slot(id, &visit_count::turns);
}

// ---- Variables ----

void globals_impl::assign_and_notify(std::uint32_t name_hash, const value& new_value) {
    std::optional<value> previous;
    if (const value* old = find_variable(name_hash)) previous = *old;
    store(name_hash, new_value);
    notify(name_hash, new_value, previous);
}

void globals_impl::store(std::uint32_t name_hash, const value& data) {
    const std::uint32_t at = _index.find(name_hash);
    if (at != name_index::none && at >= _kept_below) {
        _variables.slot(at).data = data;
        return;
    }
    // Nothing is ever popped from the table, so a push lands at `pos`.
    const std::uint32_t slot = _variables.pos();
    _variables.push(entry{name_hash, data});
    if (_variables.is_saved()) _displaced.push_back(at);
    _index.put(name_hash, slot);
}

// Observers are told in the order they were added. Values are converted only
// when someone observes them: not every kind has a host form.
void globals_impl::notify(std::uint32_t name_hash, const value& new_value, const std::optional<value>& previous) {
    for (std::uint32_t i = 0; i < _observers.size(); ++i) {
        if (_observers[i].name_hash != name_hash) continue;
        std::optional<interface_value> before;
        if (previous) before = previous->to_interface_value(_lists);
        // Copy the pointer: an observer may add observers, which can move the array.
        const std::shared_ptr<variable_observer> observer = _observers[i].operation;
        const host_call_guard in_host_code(_notifying);
        observer->changed(new_value.to_interface_value(_lists), before);
    }
}

std::optional<interface_value> globals_impl::get_variable(std::uint32_t name_hash) const {
    const value* current = find_variable(name_hash);
    if (current == nullptr) return std::nullopt;
    return current->to_interface_value(_lists);
}

bool globals_impl::set_variable(std::uint32_t name_hash, const interface_value& new_value) {
    const value* found = find_variable(name_hash);
    if (found == nullptr) return false;
    const value previous = *found;
    if (new_value.type() == interface_type::string) {
        if (!store_string(name_hash, previous, new_value.get_string())) return false;
    } else {
        if (new_value.type() == interface_type::list && new_value.get_list() == nullptr) return false;
        value replacement = previous;
        if (!replacement.from_interface_value(new_value)) return false;
        if (replacement.type() == value_type::list && !_lists.is_instance(replacement.get_list())) return false;
        store(name_hash, replacement);
    }
    notify(name_hash, *find_variable(name_hash), previous);
    return true;
}

// Host text is copied into a new run-time string, marked in use.
bool globals_impl::store_string(std::uint32_t name_hash, const value& current, const char* text) {
    if (current.type() != value_type::none && current.type() != value_type::string) return false;
    if (text == nullptr) return false;
    const char* copy = _strings.duplicate(text);
    store(name_hash, value(copy, string_origin::allocated));
    return true;
}

void globals_impl::observe(std::uint32_t name_hash, std::unique_ptr<variable_observer> observer) {
    std::shared_ptr<variable_observer> shared = std::move(observer);
    _observers.push_back(Callback{name_hash, shared});
    if (!_initialized) return;
    const value* current = find_variable(name_hash);
    if (current == nullptr)
        throw std::runtime_error(
            "Global variable to observe does not exists after initiliazation. This variable will therofe not get any "
            "value.");
    shared->changed(current->to_interface_value(_lists), std::nullopt);
}

// ---- Collection and look-ahead ----

void globals_impl::collect_garbage() {
    _strings.clear_marks();
    _lists.clear_usage();
    for (const registered_runner* runner : _runners) runner->mark_used(_strings, _lists);
    _variables.mark(_strings, _lists);
    _strings.collect();
    _lists.collect();
}

// The variables go first: they refuse a second save or a restore without a
// save, and the visit counts must then stay as they are.
void globals_impl::save() {
    _variables.save();
    _kept_below = _variables.saved_pos();
    std::copy(_visits.begin(), _visits.end(), _saved_visits.begin());
}

void globals_impl::restore() {
    if (_variables.is_saved()) roll_back_index();
    _variables.restore();
    _kept_below = 0;
    _displaced.clear();
    std::copy(_saved_visits.begin(), _saved_visits.end(), _visits.begin());
}

void globals_impl::forget() {
    const std::uint32_t first_new = _variables.saved_pos();
    _variables.forget();
    fold_since_save(first_new);
    _kept_below = 0;
    _displaced.clear();
}

// Points every name assigned since the save back at the entry it had then;
// names first defined since the save leave the index.
void globals_impl::roll_back_index() {
    const std::uint32_t first_new = _variables.saved_pos();
    for (std::uint32_t slot = _variables.pos(); slot-- > first_new;) {
        const std::uint32_t before = _displaced[slot - first_new];
        if (before == name_index::none)
            _index.erase(_variables.slot(slot).name);
        else
            _index.put(_variables.slot(slot).name, before);
    }
}

// After forget: each entry pushed since the save over an older one of its
// name moves its value into the older one, and the entries that stay close
// up. Nothing can see the older entry any more, and without this every
// look-ahead that assigns a global would leave one more dead entry (and keep
// its strings from being collected).
void globals_impl::fold_since_save(std::uint32_t first_new) {
    const std::uint32_t end = _variables.pos();
    std::uint32_t kept = first_new;
    for (std::uint32_t slot = first_new; slot < end; ++slot) {
        entry& newer = _variables.slot(slot);
        const std::uint32_t before = _displaced[slot - first_new];
        if (before != name_index::none) {
            _variables.slot(before).data = newer.data;
            _index.put(newer.name, before);
            continue;
        }
        if (kept != slot) {
            _variables.slot(kept) = newer;
            _index.put(newer.name, kept);
        }
        ++kept;
    }
    _variables.drop_unsaved(end - kept);
}

}  // namespace ink::runtime::internal
