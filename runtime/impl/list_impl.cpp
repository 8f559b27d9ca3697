/*
 * Answers questions about one list instance by flag name, changes it, and walks its flags. The
 * list table first turns a name into a flag; the instance id and that flag then go back to the
 * table, which does the work. A walk packs list and position into one int, which `next` advances
 * until it becomes -1.
 */
#include "runtime/impl/list_impl.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "runtime/impl/list_table.h"

namespace ink::runtime::internal {

namespace {

// The place an iterator packs: list index in the high half, position in the low.
constexpr int places_per_list = 65536;

// `format` must contain "%s": without it `find` gives npos and `replace` throws std::out_of_range
// instead.
std::runtime_error unknown_flag(const char* format, const char* name) {
    std::string text(format);
    const auto at = text.find("%s");
    text.replace(at, 2, name);
    return std::runtime_error(text);
}

}  // namespace

bool list_impl::contains(const char* flag_name) const {
    const auto flag = _list_table->find_flag(flag_name);
    if (!flag) throw unknown_flag("No flag with name found! %s'", flag_name);
    return _list_table->has_flag(id(), *flag);
}

void list_impl::add(const char* flag_name) {
    const auto flag = _list_table->find_flag(flag_name);
    if (!flag) throw unknown_flag("No flag with name found to add! '%s'", flag_name);
    // The handle takes over the id of the result; otherwise it would go on naming the instance it
    // had before the change.
    _list = _list_table->add_flag(id(), *flag).id;
}

void list_impl::remove(const char* flag_name) {
    const auto flag = _list_table->find_flag(flag_name);
    if (!flag) throw unknown_flag("No flag with name found to remove! '%s'", flag_name);
    _list = _list_table->remove_flag(id(), *flag).id;
}

list_interface::iterator list_impl::begin(const char* list_name) const {
    const list_flag list = _list_table->find_list(list_name);
    return make_iterator(list.list_index * places_per_list, true);
}

list_interface::iterator list_impl::begin() const {
    return make_iterator(0, false);
}

list_interface::iterator list_impl::end() const {
    return make_iterator(-1, false);
}

void list_impl::next(const char*& flag_name, const char*& list_name, int& place, bool one_list_only) const {
    if (place == -1) return;
    int list = place / places_per_list;
    // A null flag_name means the place itself is still to be tested. Otherwise it was the last hit
    // and the search starts one further: 131075 is list 2, position 3, so position 4 comes next.
    int position = place % places_per_list + (flag_name != nullptr ? 1 : 0);
    while (list >= 0) {
        for (; position < _list_table->flags_in_list(list); ++position) {
            const list_flag flag{static_cast<std::int16_t>(list), static_cast<std::int16_t>(position)};
            if (!_list_table->has_flag(id(), flag)) continue;
            flag_name = _list_table->flag_name(flag);
            list_name = _list_table->list_name(list);
            place = list * places_per_list + position;
            return;
        }
        list = one_list_only ? -1 : _list_table->next_list_of(id(), list);
        position = 0;
    }
    place = -1;
    flag_name = nullptr;
    list_name = nullptr;
}

}  // namespace ink::runtime::internal
