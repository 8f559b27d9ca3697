#pragma once
// A map from syntax nodes (by address) to what the code generator keeps
// about them: their label, their container id.
//
// A large story has hundreds of thousands of such nodes. A node-based hash
// map spends an allocation per entry and a cache miss per lookup on top of
// the bucket's, and a second one per destruction; here the entries lie in
// one array, probed linearly from the address's hash, and go away at once.
// Entries are never erased: nodes are not made after parsing, so an address
// never comes back as another node.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ink::compiler {

template <typename Value>
class node_map {
public:
    // The value for `node`, default-made if it had none; true when it was added.
    std::pair<Value*, bool> try_emplace(const void* node) {
        if ((_size + 1) * 4 > _slots.size() * 3) grow();
        slot& s = _slots[find_slot(node)];
        if (s.key) return {&s.value, false};
        s.key = node;
        ++_size;
        return {&s.value, true};
    }
    // The value for `node`, or null.
    Value* find(const void* node) {
        if (_slots.empty()) return nullptr;
        slot& s = _slots[find_slot(node)];
        return s.key ? &s.value : nullptr;
    }
    const Value* find(const void* node) const { return const_cast<node_map*>(this)->find(node); }
    // The value for a node that must have one.
    const Value& at(const void* node) const {
        const Value* value = find(node);
        if (!value) throw std::logic_error("a syntax node was looked up before it was laid out");
        return *value;
    }
    bool contains(const void* node) const { return find(node) != nullptr; }
    std::size_t size() const { return _size; }

private:
    struct slot {
        const void* key = nullptr;
        Value value{};
    };

    // The slot holding `node`, or the empty one where it belongs. The table
    // is never full, so the probe ends.
    std::size_t find_slot(const void* node) const {
        const std::size_t mask = _slots.size() - 1;
        // Addresses are aligned and close together: spread them with a
        // multiplicative hash before masking.
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node));
        std::size_t i = static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & mask;
        while (_slots[i].key && _slots[i].key != node) i = (i + 1) & mask;
        return i;
    }

    void grow() {
        std::vector<slot> old = std::move(_slots);
        _slots.assign(std::max<std::size_t>(64, std::bit_ceil(old.size() * 2)), slot{});
        for (slot& s : old) {
            if (s.key) _slots[find_slot(s.key)] = std::move(s);
        }
    }

    std::vector<slot> _slots;  // a power of two in size, at most three quarters used
    std::size_t _size = 0;
};

}  // namespace ink::compiler
