#pragma once
// The runner's thread list and the done position of every thread.
//
// The ids of the running threads form a restorable stack (top = the current
// thread; empty = no thread runs). Thread ids come from the call stack's
// thread counter: they count up from 0 and start again at 0 whenever a choice
// is taken, so the done positions are an array indexed by id. The array
// always covers every id handed out since the last choice, not only as many
// ids as the stack has room for: a passage may start and finish any number
// of threads between two choices while few of them run at once.
//
// A done position is an instruction address, or null for none. While the
// runner is saved, new done positions go to the array's pending half, so a
// restore forgets them with the rest of the look-ahead.

#include <cstdint>

#include "runtime/impl/restorable_array.h"
#include "runtime/impl/restorable_stack.h"
#include "runtime/impl/story_file.h"

namespace ink::runtime::internal {

class threads : public managed_restorable_stack<std::uint32_t, 10> {
public:
    static constexpr std::uint32_t no_thread = ~std::uint32_t{0};

    threads();

    // Starts thread `id`, which becomes the current one.
    void start(std::uint32_t id);
    // The current thread, or no_thread.
    std::uint32_t current() const { return empty() ? no_thread : top(); }

    // Done position of thread `id` (null: none). An id the array does not
    // cover fails with "Index out of range!".
    ip_t done_position(std::uint32_t id) const { return _done.get(id); }
    void set_done_position(std::uint32_t id, ip_t position) { _done.set(id, position); }
    // Number of ids the done positions cover.
    std::uint32_t done_size() const { return _done.size(); }

    // Empties the list and sets every done position to none, dropping any
    // save point.
    void reset();

    void save();
    void restore();
    void forget();

    // Record: the id stack's record, then the done positions' record with
    // addresses as offsets (`addresses`). Returns its length (`out` null:
    // only measures).
    std::size_t snap(unsigned char* out, const address_codec& addresses) const;
    std::size_t snap_load(const unsigned char* in, const unsigned char* end, const address_codec& addresses);

private:
    // The done array's null element: an address no instruction can have.
    static ip_t unchanged();

    void overflow() override;
    void cover(std::uint32_t id);

    allocated_restorable_array<ip_t> _done;
};

}  // namespace ink::runtime::internal
