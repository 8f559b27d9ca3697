#pragma once
// The targets of a story (knots, stitches, labels: what a divert can name),
// by full dotted path: "knot", "knot.stitch", "knot.stitch.label".
//
// A path is looked up given in pieces (the knot the code is in, a stitch of
// it, the name as written), hashed and compared as if the pieces were joined
// by dots, so that resolving a name from a scope builds no string. Each path
// is stored once, in a text store. Entries keep their declaration order and
// never move, so pointers to them stay valid as long as the table; the index
// is an open-addressed array of (hash, entry number) pairs, probed linearly.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compiler/syntax.h"
#include "compiler/text_store.h"

namespace ink::compiler {

// A knot, stitch or label a divert can go to.
struct target_info {
    enum class type { knot, stitch, label } what = type::knot;
    const syntax::flow* knot = nullptr;   // the knot the target lies in; null for the top-level content's
    const syntax::flow* owner = nullptr;  // the knot or stitch itself, or the flow a label lies in
    const void* node = nullptr;           // key of its label and container id
    syntax::position where;
};

// A path as up to three pieces that read as one text with a dot between
// each two. A piece may hold dots itself (a dotted name as written). The
// pieces are views: the texts they show must outlive the path.
class dotted_path {
public:
    static constexpr std::size_t max_pieces = 3;

    dotted_path() = default;  // the empty path, before the first piece
    explicit dotted_path(std::string_view whole) : _pieces{whole}, _count(1) {}

    // This path with `.piece` after it (just `piece` after the empty path).
    dotted_path then(std::string_view piece) const;

    bool empty() const { return _count == 0; }
    // Characters of the joined text.
    std::size_t size() const;
    // The joined text.
    std::string joined() const;
    // Writes the joined text to `out`, which has room for size() characters.
    void write(char* out) const;
    bool operator==(std::string_view whole) const;
    // The hash of the joined text: the same as text_hash of it.
    std::uint64_t hash() const;

private:
    std::array<std::string_view, max_pieces> _pieces{};
    std::size_t _count = 0;
};

// The 64-bit hash the table files a path under.
std::uint64_t text_hash(std::string_view text);

class target_table {
public:
    struct entry {
        std::string_view path;  // in the table's text store
        target_info info;
    };

    // A path about to be looked up, hashed, its first slot asked of memory
    // ahead of the find: a caller with several paths to try prepares them
    // all first, so that the waits for memory overlap.
    struct lookup {
        dotted_path path;
        std::uint64_t hash = 0;
    };
    lookup prepare(const dotted_path& path) const;

    // The target at exactly `path`, or null.
    const target_info* find(const dotted_path& path) const { return find(lookup{path, path.hash()}); }
    const target_info* find(const lookup& prepared) const;
    // Adds `info` at `path` unless the path is taken: the entry at the path
    // either way, and whether it is the new one.
    std::pair<const entry*, bool> emplace(const dotted_path& path, const target_info& info);
    std::size_t size() const { return _entries.size(); }
    // Every target, in the order it was declared.
    const std::deque<entry>& entries() const { return _entries; }

private:
    struct slot {
        std::uint32_t hash = 0;    // the path hash's low bits, to skip most other entries unread
        std::uint32_t number = 0;  // entry index + 1; 0 for a free slot
    };

    std::size_t first_slot(std::uint64_t hash) const;
    // The slot of `path` (hashing to `hash`), or the free one where it belongs.
    std::size_t find_slot(const dotted_path& path, std::uint64_t hash) const;
    void grow();

    std::deque<entry> _entries;
    std::vector<slot> _slots;  // a power of two in size, at most three quarters used
    syntax::text_store _paths;
};

}  // namespace ink::compiler
