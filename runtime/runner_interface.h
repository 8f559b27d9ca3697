#pragma once
// The host's view of a story runner: pull lines of text, learn whether the
// story can go on, read the offered choices and choose one.
//
// A runner is in one of three states between calls of `getline`:
// - it can continue (`can_continue()`: a position and no choices offered);
// - it waits for a choice (choices offered; `choose` continues the story);
// - the story has ended (no position, no choices).
// `move_to` puts it at the start of a named container in the first state.
//
// Texts handed out (lines from `getline_alloc`, choice texts, tags) belong to
// the globals' string table or the story and stay valid until the next line
// is taken. Failures are std::runtime_error with the runtime's messages; a
// failure while executing the story also resets the runner (no position,
// empty stacks).

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/choice.h"
#include "runtime/external_function.h"

namespace ink::runtime {

// A saved state of one runner together with its global store, as bytes that
// outlive the process: `story::load_snapshot` makes a new store and runner
// of the same story in exactly that state. The bytes start with a format
// version and a hash of the story file they belong to (see saved_state.h).
class snapshot {
public:
    virtual ~snapshot() = default;
    // The saved state as bytes (format version, story hash, globals, runner).
    virtual const std::vector<std::uint8_t>& bytes() const = 0;
};

// Capacities and sizes of a runner's growing collections.
struct runner_statistics {
    struct usage {
        std::uint32_t capacity = 0;
        std::uint32_t size = 0;
    };
    usage threads;
    usage evaluation_stack;
    usage container_stack;
    usage tags;
    usage stack;            // temporaries and frames
    usage reference_stack;  // reference-parameter write-backs
    usage output;           // values in the output stream
    usage choices;
};

class runner_interface {
public:
    virtual ~runner_interface() = default;

    // Seeds the random numbers of sequences, shuffles and RANDOM.
    virtual void set_rng_seed(std::uint32_t seed) = 0;
    // Moves to the start of the container with this name hash; false (and
    // nothing changed) when the story has none.
    virtual bool move_to(std::uint32_t name_hash) = 0;
    // A position and no choices offered.
    virtual bool can_continue() const = 0;
    // The next line in the string table, final space dropped.
    virtual const char* getline_alloc() = 0;
    // This runner together with its globals, between two calls of getline
    // (in particular while choices are offered or once the story has ended).
    // Fails while a host function called by the story is running.
    virtual std::unique_ptr<snapshot> create_snapshot() const = 0;
    // The next line, with its final line feed.
    virtual void getline(std::ostream& out) = 0;
    virtual std::string getline() = 0;
    // Every line up to the next stop (choices or the end).
    virtual void getall(std::ostream& out) = 0;
    virtual std::string getall() = 0;

    virtual const snap_choice* begin() const = 0;
    virtual const snap_choice* end() const = 0;
    // Follows choice `index` (0-based); with no choices offered, the story's
    // invisible default choice.
    virtual void choose(std::uint32_t index) = 0;

    // Tags of the current line.
    virtual bool has_tags() const = 0;
    virtual std::uint32_t num_tags() const = 0;
    virtual const char* get_tag(std::uint32_t index) const = 0;  // null when out of range
    // Tags of the story's first line.
    virtual bool has_global_tags() const = 0;
    virtual std::uint32_t num_global_tags() const = 0;
    virtual const char* get_global_tag(std::uint32_t index) const = 0;
    // Tags of the first line of the knot last entered.
    virtual bool has_knot_tags() const = 0;
    virtual std::uint32_t num_knot_tags() const = 0;
    virtual const char* get_knot_tag(std::uint32_t index) const = 0;
    // Name hash of the knot last entered, 0 when none.
    virtual std::uint32_t get_current_knot() const = 0;

    virtual runner_statistics statistics() const = 0;

    // Binds a host function to the external-function name `name_hash`. The
    // first binding of a name stays in effect.
    virtual void bind(std::uint32_t name_hash, std::unique_ptr<function_base> function) = 0;

    // Writes one line per executed instruction to `out` (null detaches). A
    // debugging aid; `out` must outlive the runner or be detached first.
    virtual void set_trace(std::ostream* out) = 0;
    // The tags of one offered choice, like get_tag; null when out of range.
    virtual const char* get_choice_tag(const snap_choice& choice, std::uint32_t index) const = 0;

    std::uint32_t num_choices() const { return static_cast<std::uint32_t>(end() - begin()); }
    // Fails with "Choice out of bounds!" beyond the list.
    const snap_choice* get_choice(std::uint32_t index) const;

    // Binds a C++ callable by the function's name (see external_function.h).
    template <typename Callable>
    void bind(const char* name, Callable callable, lookahead mode) {
        bind(hash_of(name), make_function(std::move(callable), mode));
    }
    bool move_to(const char* name) { return move_to(hash_of(name)); }

    // The name hash the story file uses for `name`.
    static std::uint32_t hash_of(const char* name);
};

}  // namespace ink::runtime
