#include "compiler/target_table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace ink::compiler {

namespace {

// Hashes a text given in parts as if it were one, eight characters at a time
// whatever the parts' lengths, so that a path hashes the same however it is
// cut into pieces. The words are read byte by byte into a little-endian
// number, so the hash is the same on any machine.
class text_hasher {
public:
    void add(std::string_view text) {
        const auto* at = reinterpret_cast<const unsigned char*>(text.data());
        const unsigned char* end = at + text.size();
        while (at < end && _filled != 0) take(*at++);
        for (; end - at >= 8; at += 8) mix(word_at(at));
        while (at < end) take(*at++);
        _length += text.size();
    }
    std::uint64_t finish() const {
        std::uint64_t hash = (std::rotl(_hash, 23) ^ _word ^ _length) * multiplier;
        // Every bit of the result depends on every bit of the text: the slot
        // is picked by the high bits, entries told apart by the low ones.
        hash ^= hash >> 33;
        hash *= 0xff51afd7ed558ccdull;
        return hash ^ (hash >> 33);
    }

private:
    static constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15ull;

    static std::uint64_t word_at(const unsigned char* at) {
        std::uint64_t word = 0;
        for (int k = 0; k < 8; ++k) word |= std::uint64_t{at[k]} << (8 * k);
        return word;
    }
    void take(unsigned char c) {
        _word |= std::uint64_t{c} << (8 * _filled);
        if (++_filled < 8) return;
        mix(_word);
        _word = 0;
        _filled = 0;
    }
    void mix(std::uint64_t word) { _hash = (std::rotl(_hash, 23) ^ word) * multiplier; }

    std::uint64_t _hash = 0;
    std::uint64_t _word = 0;  // the characters of a word not yet full
    unsigned _filled = 0;     // how many
    std::uint64_t _length = 0;
};

}  // namespace

std::uint64_t text_hash(std::string_view text) {
    text_hasher hasher;
    hasher.add(text);
    return hasher.finish();
}

dotted_path dotted_path::then(std::string_view piece) const {
    if (_count == max_pieces) throw std::logic_error("a target path has at most three pieces");
    dotted_path longer = *this;
    longer._pieces[longer._count++] = piece;
    return longer;
}

std::size_t dotted_path::size() const {
    std::size_t size = _count > 0 ? _count - 1 : 0;  // the dots
    for (std::size_t k = 0; k < _count; ++k) size += _pieces[k].size();
    return size;
}

void dotted_path::write(char* out) const {
    for (std::size_t k = 0; k < _count; ++k) {
        if (k > 0) *out++ = '.';
        if (!_pieces[k].empty()) std::memcpy(out, _pieces[k].data(), _pieces[k].size());
        out += _pieces[k].size();
    }
}

std::string dotted_path::joined() const {
    std::string text(size(), '\0');
    write(text.data());
    return text;
}

bool dotted_path::operator==(std::string_view whole) const {
    if (whole.size() != size()) return false;
    for (std::size_t k = 0; k < _count; ++k) {
        if (k > 0) {
            if (whole.front() != '.') return false;
            whole.remove_prefix(1);
        }
        if (whole.substr(0, _pieces[k].size()) != _pieces[k]) return false;
        whole.remove_prefix(_pieces[k].size());
    }
    return true;
}

std::uint64_t dotted_path::hash() const {
    text_hasher hasher;
    for (std::size_t k = 0; k < _count; ++k) {
        if (k > 0) hasher.add(".");
        hasher.add(_pieces[k]);
    }
    return hasher.finish();
}

// The high bits of a hash pick the slot, the low ones are kept to compare.
std::size_t target_table::first_slot(std::uint64_t hash) const {
    return static_cast<std::size_t>(hash >> 32) & (_slots.size() - 1);
}

std::size_t target_table::find_slot(const dotted_path& path, std::uint64_t hash) const {
    const std::size_t mask = _slots.size() - 1;
    const auto low = static_cast<std::uint32_t>(hash);
    std::size_t i = first_slot(hash);
    while (_slots[i].number != 0) {
        const slot& s = _slots[i];
        if (s.hash == low && path == _entries[s.number - 1].path) return i;
        i = (i + 1) & mask;
    }
    return i;
}

target_table::lookup target_table::prepare(const dotted_path& path) const {
    const lookup prepared{path, path.hash()};
    if (!_slots.empty()) __builtin_prefetch(&_slots[first_slot(prepared.hash)]);
    return prepared;
}

const target_info* target_table::find(const lookup& prepared) const {
    if (_slots.empty()) return nullptr;
    const slot& s = _slots[find_slot(prepared.path, prepared.hash)];
    return s.number == 0 ? nullptr : &_entries[s.number - 1].info;
}

std::pair<const target_table::entry*, bool> target_table::emplace(const dotted_path& path, const target_info& info) {
    if ((_entries.size() + 1) * 4 > _slots.size() * 3) grow();
    const std::uint64_t hash = path.hash();
    slot& s = _slots[find_slot(path, hash)];
    if (s.number != 0) return {&_entries[s.number - 1], false};
    char* text = _paths.room(path.size());
    path.write(text);
    _entries.push_back({std::string_view(text, path.size()), info});
    s = {static_cast<std::uint32_t>(hash), static_cast<std::uint32_t>(_entries.size())};
    return {&_entries.back(), true};
}

void target_table::grow() {
    _slots.assign(std::max<std::size_t>(64, std::bit_ceil(_slots.size() * 2)), slot{});
    for (std::size_t k = 0; k < _entries.size(); ++k) {
        const std::uint64_t hash = text_hash(_entries[k].path);
        const std::size_t mask = _slots.size() - 1;
        std::size_t i = first_slot(hash);
        while (_slots[i].number != 0) i = (i + 1) & mask;
        _slots[i] = {static_cast<std::uint32_t>(hash), static_cast<std::uint32_t>(k + 1)};
    }
}

}  // namespace ink::compiler
