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
    // truncated or corrupt; nothing is read outside `bytes`.
    virtual loaded_snapshot load_snapshot(std::span<const std::uint8_t> bytes) = 0;

    // Reads and checks the story file at `path`. Throws std::runtime_error
    // naming what is wrong when the file cannot be read or is not a story.
    static std::unique_ptr<story> load_file(const char* path);

protected:
    story() = default;
    story(const story&) = delete;
    story& operator=(const story&) = delete;
};

}  // namespace ink::runtime
