/*
 * Keeps the stack of running thread ids and the array of their done positions in step: saving,
 * restoring, forgetting and snapshots handle the stack first, then the array. The array is
 * enlarged when a thread starts, when the stack overflows and when a larger record is loaded.
 */
#include "runtime/impl/threads.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace ink::runtime::internal {

ip_t threads::unchanged() {
    // Null cannot serve here, because it is a real value: no done position.
    return reinterpret_cast<ip_t>(std::numeric_limits<std::uintptr_t>::max());
}

threads::threads() : managed_restorable_stack(no_thread), _done(nullptr, unchanged()) {
    _done.resize(capacity());
}

void threads::start(std::uint32_t id) {
    push(id);
    // Ids can outrun the stack: twelve threads run one after another reach id 11 with one entry in
    // use, so no overflow occurs.
    cover(id);
}

void threads::overflow() {
    managed_restorable_stack::overflow();
    cover(capacity() - 1);
}

void threads::cover(std::uint32_t id) {
    if (id < _done.size()) return;
    _done.resize(std::max(grown_capacity(_done.size(), 0), id + 1));
}

void threads::reset() {
    clear();
    // Comes before the loop, so that the nulls do not land in the pending half.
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

std::size_t threads::snap(unsigned char* out, const address_codec& addresses) const {
    const std::size_t ids = managed_restorable_stack::snap(out, number_codec<std::uint32_t>{});
    // A null `out` is passed on without the offset, so the second part also only measures.
    return ids + _done.snap(out == nullptr ? nullptr : out + ids, addresses);
}

std::size_t threads::snap_load(const unsigned char* in, const unsigned char* end, const address_codec& addresses) {
    const std::size_t ids = managed_restorable_stack::snap_load(in, end, number_codec<std::uint32_t>{});
    // The done positions may cover more ids than the stack has room for:
    // make room for the record's count first, once the record can hold it.
    record_reader done_record(in + ids, end);
    // Read only to reach the count; the array's own load starts again at the record's first byte.
    done_record.get<std::uint8_t>();
    const std::uint32_t count = done_record.get<std::uint32_t>();
    done_record.require(addresses.size() * (1 + 2 * std::size_t{count}));
    if (count > _done.size()) _done.resize(count);
    const std::size_t done = _done.snap_load(in + ids, end, addresses);
    // Every id on the stack must have its done position.
    for (std::uint32_t id : *this)
        if (id >= _done.size()) throw std::runtime_error("Snapshot record holds a thread without its done position");
    return ids + done;
}

}  // namespace ink::runtime::internal
