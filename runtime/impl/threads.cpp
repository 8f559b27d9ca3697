/*
 * Keeps the inherited stack of thread ids and the array of done positions in step. Starting a
 * thread or outgrowing the stack widens the array, and save, restore and forget act on both, so
 * one save point covers them.
 */
#include "runtime/impl/threads.h"

#include <algorithm>
#include <limits>

namespace ink::runtime::internal {

ip_t threads::unchanged() {
    return reinterpret_cast<ip_t>(std::numeric_limits<std::uintptr_t>::max());
}

threads::threads() : managed_restorable_stack(no_thread), _done(nullptr, unchanged()) {
    _done.resize(capacity());
}

void threads::start(std::uint32_t id) {
    push(id);
    cover(id);
}

void threads::overflow() {
    managed_restorable_stack::overflow();
    cover(capacity() - 1);
}

void threads::cover(std::uint32_t id) {
    if (id < _done.size()) return;
    // One growth step may fall short of a high id, so the size is at least id + 1.
    _done.resize(std::max(grown_capacity(_done.size(), 0), id + 1));
}

void threads::reset() {
    clear();
    _done.restore();
    for (std::uint32_t id = 0; id < _done.size(); ++id) _done.set(id, nullptr);
}

void threads::save() {
    managed_restorable_stack::save();
    _done.save();
}

void threads::restore() {
    managed_restorable_stack::restore();
    _done.restore();
}

void threads::forget() {
    managed_restorable_stack::forget();
    _done.forget();
}

}  // namespace ink::runtime::internal
