#pragma once
// A loaded story: the compiled story file held in memory, and the factory of
// the global stores and runners that play it.
//
// A story is immutable once loaded. It must outlive the objects made from
// it while they are in use; if it is destroyed first, their handles read as
// null (see story_handle.h).

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// Complete types: a loaded_snapshot releases both kinds of handle.
#include "runtime/globals_interface.h"
#include "runtime/runner_interface.h"
#include "runtime/story_handle.h"

namespace ink::runtime {

using globals = story_handle<globals_interface>;
using runner = story_handle<runner_interface>;

// A global store and a runner on it, made from a saved state.
struct loaded_snapshot {
    globals store;
    runner reader;
};

// A place the story file names and counts visits of: a knot or a stitch. The
// file keeps names only as hashes, of "knot" or "knot.stitch".
struct counted_container {
    std::uint32_t name_hash = 0;
    bool knot = false;  // a knot, not a stitch
};

class story {
public:
    virtual ~story() = default;

    // A new global store for this story.
    virtual globals make_globals() = 0;
    // A new runner on `store`; an empty `store` is first filled with a new
    // global store.
    virtual runner make_runner(globals store = {}) = 0;
    // A new global store and runner of this story in the state saved in
    // `bytes` (from snapshot::bytes()). Throws std::runtime_error saying why
    // when the bytes belong to another story or format version, or are
    // truncated or corrupt; nothing is read outside `bytes`. What belongs to
    // the host is not saved: bind external functions and add observers again.
    virtual loaded_snapshot load_snapshot(std::span<const std::uint8_t> bytes) = 0;

    // Every container the file names (leaving out the story's hidden global
    // declarations) that counts its visits or turns, once each, in address
    // order; under the first name the file gives its start. Its visit count
    // is the global store's `visit_count_of`.
    virtual std::vector<counted_container> counted_containers() const = 0;

    // Reads and checks the story file at `path`. Throws std::runtime_error
    // naming what is wrong when the file cannot be read or is not a story.
    static std::unique_ptr<story> load_file(const char* path);
    // The same for a story file already in memory (as a compiler returns it).
    static std::unique_ptr<story> load_bytes(std::vector<std::uint8_t> bytes);

protected:
    story() = default;
    story(const story&) = delete;
    story& operator=(const story&) = delete;
};

}  // namespace ink::runtime
