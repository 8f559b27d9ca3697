#pragma once
// `name_index`: where each global variable lies in the globals' variable
// table, by name hash.
//
// The variable table is a stack searched from the top, which costs a walk
// over every variable for each read. The index answers the same question in
// one probe: it maps a name hash to the slot that the walk would find. It is
// an open-addressing hash table with linear probing over a power-of-two
// number of cells, at most half full so that a miss ends soon; a cell whose
// slot is `none` is empty. Names are already hashes, but neighbouring names
// need not differ in their low bits, so the cell is chosen by Fibonacci
// hashing (the top bits of the name times 2^32 / golden ratio). Erasing
// shifts the following cells of the run back instead of leaving tombstones,
// so a table that defines and drops names in a loop never fills with them.

#include <cstdint>
#include <memory>

namespace ink::runtime::internal {

class name_index {
public:
    static constexpr std::uint32_t none = ~std::uint32_t{0};

    name_index() { reset(initial_cells); }

    // The slot of `name`, or `none`.
    std::uint32_t find(std::uint32_t name) const {
        for (std::uint32_t at = home(name);; at = (at + 1) & _mask) {
            const cell& c = _cells[at];
            if (c.slot == none || c.name == name) return c.slot;
        }
    }

    // Maps `name` to `slot` (which is not `none`), adding or replacing.
    void put(std::uint32_t name, std::uint32_t slot) {
        cell& c = _cells[position_of(name)];
        if (c.slot == none) {
            if (2 * (_used + 1) > _mask + 1) {
                grow();
                put(name, slot);
                return;
            }
            ++_used;
        }
        c = {name, slot};
    }

    // Forgets `name`, if it is there.
    void erase(std::uint32_t name) {
        std::uint32_t hole = position_of(name);
        if (_cells[hole].slot == none) return;
        --_used;
        // Move back each later cell of the run that may sit in the hole: one
        // whose home lies cyclically outside (hole, its own position].
        for (std::uint32_t at = (hole + 1) & _mask; _cells[at].slot != none; at = (at + 1) & _mask) {
            const std::uint32_t wanted = home(_cells[at].name);
            if (((at - wanted) & _mask) >= ((at - hole) & _mask)) {
                _cells[hole] = _cells[at];
                hole = at;
            }
        }
        _cells[hole].slot = none;
    }

    void clear() {
        for (std::uint32_t i = 0; i <= _mask; ++i) _cells[i].slot = none;
        _used = 0;
    }

    std::uint32_t size() const { return _used; }

private:
    struct cell {
        std::uint32_t name = 0;
        std::uint32_t slot = none;
    };

    // Room for 32 names before the first growth: the variables table itself
    // starts with 50 entries, and most stories declare fewer globals.
    static constexpr std::uint32_t initial_cells = 64;

    std::uint32_t home(std::uint32_t name) const { return (name * 0x9E3779B1u) >> _shift; }

    // The cell holding `name`, or the empty cell where it would go.
    std::uint32_t position_of(std::uint32_t name) const {
        std::uint32_t at = home(name);
        while (_cells[at].slot != none && _cells[at].name != name) at = (at + 1) & _mask;
        return at;
    }

    void reset(std::uint32_t cells) {
        _cells = std::make_unique<cell[]>(cells);
        _mask = cells - 1;
        _shift = 32 - static_cast<std::uint32_t>(__builtin_ctz(cells));
        _used = 0;
    }

    void grow() {
        const std::unique_ptr<cell[]> old = std::move(_cells);
        const std::uint32_t old_cells = _mask + 1;
        reset(2 * old_cells);
        for (std::uint32_t i = 0; i < old_cells; ++i)
            if (old[i].slot != none) put(old[i].name, old[i].slot);
    }

    std::unique_ptr<cell[]> _cells;
    std::uint32_t _mask = 0;   // cells - 1; the cell count is a power of two
    std::uint32_t _shift = 0;  // 32 - log2(cells): the product's top bits choose the cell
    std::uint32_t _used = 0;   // cells holding a name
};

}  // namespace ink::runtime::internal
