#pragma once
// `runner_impl`: plays a story by stepping through its instructions.
//
// The runner reads the story's instruction bytes in place. `_ip` is the
// address of the next instruction, or null once the story has stopped (the
// end, content that ran out, a reset or a failed step). Everything the story
// changes lives in restorable collections: the output stream, the call
// stacks (`_stack` for temporaries and frames, `_ref_stack` mirroring its
// frames and carrying reference-parameter write-backs), the evaluation stack,
// the thread list with its done positions, the container stack, the choices
// and the tags, plus the globals' variables and visit counts. `save` marks
// all of them at once, `restore` returns to the mark, `forget` accepts what
// happened since.
//
// That is what decides where a line ends: at a newline the runner saves and
// looks ahead. Printable content or a new tag after the newline means the
// line ended there (restore); glue after it means the line goes on (forget).
// Every offered choice moves the save point to just after itself, so when
// the content stops with choices the runner is restored to the last choice.
//
// Tags live in one array, `_tags`, in five consecutive regions (global, knot,
// line, choice, pending); `_tag_bounds[L]` is where region L starts and
// `_tag_bounds[5]` is the number of tags.
//
// The code is split by concept: runner_impl.cpp (construction, reset, the
// host's getters, marking), runner_loop.h (the interpreter loop: decoding,
// dispatch and the commands' shortcuts, for a step and for the plain run
// between two line checks; made in runner_loop_step.cpp and
// runner_loop_plain.cpp), runner_step.cpp (the commands' complete
// handling), runner_lines.cpp (lines, look-ahead, save and restore, tags,
// choosing), runner_calls.cpp (tunnels, functions, threads, done,
// externals), runner_jump.cpp (containers and jumps) and
// runner_known_jumps.cpp (the memo of jumps already made).

#include <array>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "runtime/choice.h"
#include "runtime/globals_interface.h"
#include "runtime/impl/array.h"
#include "runtime/impl/container_stack.h"
#include "runtime/impl/functions.h"
#include "runtime/impl/host_call_guard.h"
#include "runtime/impl/operations.h"
#include "runtime/impl/registered_runner.h"
#include "runtime/impl/restorable_array.h"
#include "runtime/impl/stack.h"
#include "runtime/impl/story_format.h"
#include "runtime/impl/stream.h"
#include "runtime/impl/threads.h"
#include "runtime/impl/value.h"
#include "runtime/runner_interface.h"
#include "runtime/story.h"

namespace ink::runtime::internal {

class globals_impl;
class story_impl;

// A tag's text: a story string or a string-table string (not owned).
using snap_tag = const char*;

// A jump's two ends mixed for the jump memos, which take the top bits
// (Fibonacci hashing): the diverts of one loop lie a few bytes apart, and
// the product's top bits depend on all of both addresses.
inline std::uint64_t mixed_ends(const std::uint8_t* from, const std::uint8_t* to) {
    const auto a = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(from));
    const auto b = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(to));
    return (a ^ (b << 17)) * 0x9E3779B97F4A7C15ull;
}

enum class tag_level : std::uint32_t {
    global = 0,   // tags of the story's first line
    knot = 1,     // tags of the first line of the knot last entered
    line = 2,     // tags of the current line
    choice = 3,   // tags of the offered choices
    pending = 4,  // collected since last assigned
};

// What `clear_tags` drops: everything, the knot level and up to (but not
// including) the pending tags, or the line level and everything after it.
enum class tag_clear : std::uint32_t { all = 0, knot = 1, line = 2 };

// Whether a jump records the visit it implies, and whether a knot at the
// destination becomes the current knot.
enum class record_visits : bool { no = false, yes = true };
enum class track_knot : bool { no = false, yes = true };

class runner_impl final : public ink::runtime::runner_interface, public registered_runner {
public:
    static constexpr std::uint32_t none = ~std::uint32_t{0};
    // Starting sizes; each grows on demand.
    static constexpr std::uint32_t output_capacity = 100;
    static constexpr std::uint32_t stack_capacity = 20;
    static constexpr std::uint32_t choice_capacity = 10;
    static constexpr std::uint32_t tag_capacity = 10;

    // Frames of function calls, tunnels and threads that the call stack may
    // hold at once (a finished thread's until the next choice). Real stories
    // nest a few dozen at most; this stops endless recursion while its
    // memory is still small (some tens of bytes per frame on each call stack
    // and in the output).
    static constexpr std::uint32_t call_depth_limit = 100000;

    // Steps a runner may take in its life unless limited (by fuzzing, which
    // must stop stories that loop for ever).
    static constexpr std::uint64_t unlimited_steps = ~std::uint64_t{0};

    runner_impl(const story_impl& story, globals store, std::uint64_t step_limit = unlimited_steps);
    runner_impl(const runner_impl&) = delete;
    runner_impl& operator=(const runner_impl&) = delete;
    ~runner_impl() override;

    // ---- runner_interface ----
    void set_rng_seed(std::uint32_t seed) override {
        _rng = seed;
        _shuffle_seed = seed;
    }
    using runner_interface::move_to;
    bool move_to(std::uint32_t name_hash) override;
    bool can_continue() const override { return _ip != nullptr && _choices.empty(); }
    const char* getline_alloc() override;
    std::unique_ptr<snapshot> create_snapshot() const override;
    void getline(std::ostream& out) override;
    std::string getline() override;
    void getall(std::ostream& out) override;
    std::string getall() override;
    const snap_choice* begin() const override { return _choices.begin(); }
    const snap_choice* end() const override { return _choices.end(); }
    void choose(std::uint32_t index) override;
    bool has_tags() const override { return num_tags() != 0; }
    std::uint32_t num_tags() const override { return tag_count(tag_level::line); }
    const char* get_tag(std::uint32_t index) const override { return tag_at(tag_level::line, index); }
    bool has_global_tags() const override { return num_global_tags() != 0; }
    std::uint32_t num_global_tags() const override { return tag_count(tag_level::global); }
    const char* get_global_tag(std::uint32_t index) const override { return tag_at(tag_level::global, index); }
    bool has_knot_tags() const override { return num_knot_tags() != 0; }
    std::uint32_t num_knot_tags() const override { return tag_count(tag_level::knot); }
    const char* get_knot_tag(std::uint32_t index) const override { return tag_at(tag_level::knot, index); }
    std::uint32_t get_current_knot() const override;
    runner_statistics statistics() const override;
    using runner_interface::bind;
    void bind(std::uint32_t name_hash, std::unique_ptr<function_base> function) override;
    void set_trace(std::ostream* out) override { _trace = out; }
    const char* get_choice_tag(const snap_choice& choice, std::uint32_t index) const override;

    // ---- Saved states (runner_snapshot.cpp) ----
    // The runner's record: its positions, random numbers, stacks, output,
    // tags, containers, threads and choices. Taken only between lines (no
    // look-ahead in effect); external functions, the trace and the step
    // limit belong to the host and stay out.
    void snap(record_writer& out) const;
    // Reads the record into a runner just made on the store it was saved
    // with (already loaded).
    void snap_load(record_reader& in);

    // ---- registered_runner ----
    void mark_used(string_table& strings, list_table& lists) const override;
    bool run_global_decl() override;

    // ---- Execution (public for tests of single instructions) ----
    // Executes the instruction at `_ip`; a failure resets the runner and
    // propagates.
    void step();
    void reset();
    ip_t position() const { return _ip; }
    std::uint32_t random(std::uint32_t bound);
    std::uint32_t rng_state() const { return _rng; }
    const basic_eval_stack& evaluation_stack() const { return _eval_stack; }
    const container_stack& containers() const { return _container_stack; }
    bool is_saved() const { return _saved; }
    bool evaluation_mode() const { return _evaluation_mode; }
    // The fallback choice, when the passage offered one.
    const snap_choice* fallback_choice() const { return _fallback_choice_set ? &_fallback_choice : nullptr; }

private:
    // ---- runner_loop.h, runner_loop_step.cpp, runner_loop_plain.cpp ----
    // The interpreter loop, in the three forms that `step` and `run_plain`
    // run (see runner_loop.h).
    enum class loop_mode : std::uint8_t { step, traced_step, plain_run };
    template <loop_mode mode>
    void interpret();
    // Runs on from a checked line for as long as nothing could change what
    // the line checks find.
    void run_plain();
    void end_falling(Command command, std::uint8_t flags);
    // Called while a failure of the loop is handled, with `_ip` as the
    // failure left it: resets the runner and throws the failure again, a
    // runtime error as a story_failure naming the instruction just before
    // `past` and the calls on the stack as it stood when it failed (unless
    // there is no instruction to name, or a runner further in, run by a host
    // function, named one already).
    [[noreturn, gnu::cold, gnu::noinline]] void fail_at(ip_t past);
    // Ends the trace's line for a step (a host function called during the
    // step may have attached the trace).
    void end_trace_line();

    // ---- runner_step.cpp ----
    void execute_other(Command command, std::uint8_t flags, std::uint32_t parameter);
    void produce(const value& literal);
    void print_list(std::uint32_t id);
    void append_newline();
    void end_story();
    void divert(std::uint32_t target, std::uint8_t flags);
    void divert_to_variable(std::uint32_t name, std::uint8_t flags);
    bool condition_holds(std::uint8_t flags, CommandFlag condition);
    void offer_choice(std::uint32_t target, std::uint8_t flags);
    snap_choice& new_choice_record(std::uint8_t flags);
    const char* take_choice_text();
    void start_string();
    void end_string();
    void end_tag();
    void push_count(std::int32_t count) { _eval_stack.push(value{count}); }
    void sequence();
    std::uint32_t shuffled_index(std::uint32_t count, std::uint32_t visit) const;
    void seed();
    void push_variable(std::uint32_t name);
    void define_temporary(std::uint32_t name, std::uint8_t flags);
    void set_variable(std::uint32_t name, std::uint8_t flags);
    const value* lookup_variable(std::uint32_t name) const;
    const value* variable_behind(std::uint32_t name, const value* temporary) const;
    void set_temporary(std::uint32_t name, value data, bool redefine);
    void set_global(std::uint32_t name, value data, bool redefine);
    std::uint32_t variable_target(std::uint32_t name, const char* missing) const;
    ip_t address_of(std::uint32_t offset, const char* past_end) const;
    std::uint32_t offset_of(ip_t address) const;
    void trace_command(Command command, std::uint8_t flags) const;
    void trace_parameter(Command command, std::uint8_t flags, std::uint32_t parameter) const;

    // ---- runner_lines.cpp ----
    template <typename Take>
    auto take_line(Take take);
    void advance_line();
    bool line_step();
    void attach_tags(std::uint32_t output_before);
    bool resolve_lookahead();
    bool choice_may_claim_tags() const;
    bool at_newline();
    bool has_choices() const { return !_choices.empty() || _fallback_choice_set; }
    // A string or tag is being collected in the output (it holds a marker).
    bool collecting_text() const { return _open_texts != 0; }
    // Counts the output's markers again, after text was taken from it or it
    // was cut back outside the runner's own save and restore.
    void recount_open_texts();
    void save();
    void restore();
    void forget();
    // Every restorable member but the output stream, which save, restore and
    // forget treat on their own; all three walk this one list.
    template <typename Visit>
    void for_each_restorable(Visit visit) {
        visit(_stack);
        visit(_ref_stack);
        visit(_container_stack);
        visit(store());
        visit(_eval_stack);
        visit(_threads);
        visit(_choices);
        visit(_tags);
        visit(_tag_bounds);
    }
    void add_tag(tag_level level, snap_tag text);
    void assign_tags(std::initializer_list<tag_level> levels);
    void clear_tags(tag_clear kind);
    std::int32_t bound(tag_level level) const { return _tag_bounds.get(static_cast<std::uint32_t>(level)); }
    void raise_bounds(std::uint32_t from, std::int32_t by);
    std::uint32_t tag_count(tag_level level) const;
    const char* tag_at(tag_level level, std::uint32_t index) const;
    const snap_choice& choice_to_take(std::uint32_t index) const;

    // ---- runner_calls.cpp ----
    void start_frame(value_type kind, std::uint32_t target);
    void start_tunnel(std::uint32_t target) { start_frame(value_type::tunnel_frame, target); }
    void start_function(std::uint32_t target);
    void call_function(std::uint32_t parameter, std::uint8_t flags);
    void tunnel(std::uint32_t parameter, std::uint8_t flags);
    frame_type execute_return();
    void implied_return();
    void start_thread();
    void done(bool record);
    void set_done_position(ip_t position);
    std::uint32_t current_thread() const { return _threads.current(); }
    void call_external(std::uint32_t name, std::uint8_t argument_count);
    bool looking_past_line_end() const;
    bool in_function() const;

    // ---- runner_jump.cpp ----
    void enter_container(std::uint32_t id, std::uint8_t flags, ip_t instruction);
    void leave_container(std::uint32_t id);
    // The container walk of a jump (see jump, which remembers its results).
    void walk_to(ip_t destination, record_visits record, track_knot knot);
    void enter_at_destination(std::uint32_t id, track_knot knot);
    void record_jump_visit(ip_t destination, std::uint32_t kept);
    // Whether container `id` is on the container stack.
    bool is_open(std::uint32_t id) const;
    // Leaves on the container stack exactly the containers that enclose the
    // address after map entry `entries_before` - 1 (none for 0), keeping the
    // bottom ones it shares with the stack; returns how many were kept.
    std::uint32_t open_enclosing(std::uint32_t entries_before);
    // A jump from `from` to `to` that leaves the container stack as it is:
    // either it stays inside the innermost open container, passing no
    // container instruction, or it goes back to that container's own
    // START_CONTAINER, which closes and reopens it. What the jump then does
    // depends only on the three addresses, so it is remembered:
    struct inner_jump {
        ip_t from = nullptr;
        ip_t to = nullptr;
        std::uint64_t container_offset = 0;  // of the innermost container's START_CONTAINER
        ip_t resume = nullptr;               // where execution goes on: `to`, or past the START_CONTAINER there
        std::uint32_t id = 0;                // the innermost container
        // False when the whole jump is `_ip = to`, whatever its visit and knot
        // arguments (an interpreter loop may then do just that); true when
        // `follow_inner_jump` has more to do.
        bool records_visit = false;
        bool counts_visit = false;   // with record_visits::yes, a visit of `id` is counted...
        bool at_start = false;       // ...at its start or not
        bool reenters_knot = false;  // with track_knot::yes, `id` becomes the current knot
        // False for a jump known not to be one of those (it leaves or enters a
        // container), so that a loop's other jumps are not examined again at
        // every turn.
        bool inner = true;
    };
    // The jump's memo when it is one of those, otherwise null. Loops ask at
    // every turn, so the memo is looked up here; an interpreter loop may take
    // a memo with `follow_inner_jump` instead of calling `jump`.
    [[gnu::always_inline]] const inner_jump* find_inner_jump(ip_t from, ip_t to) {
        if (_container_stack.empty()) return nullptr;
        const std::uint64_t innermost = _container_stack.top().offset;
        inner_jump& known = _inner_jumps[mixed_ends(from, to) >> (64 - inner_jump_bits)];
        if (known.from == from && known.to == to && known.container_offset == innermost)
            return known.inner ? &known : nullptr;
        return learn_inner_jump(known, from, to, innermost);
    }
    const inner_jump* learn_inner_jump(inner_jump& memo, ip_t from, ip_t to, std::uint64_t innermost);
    // Does what `jump(known.to, record, knot)` does from `known.from`.
    void follow_inner_jump(const inner_jump& known, record_visits record, track_knot knot) {
        _ip = known.resume;
        if (knot == track_knot::yes && known.reenters_knot) {
            _current_knot = known.id;
            _entered_knot = 1;
        }
        if (record == record_visits::yes && known.counts_visit) count_visit(known.id, known.at_start);
    }
    void count_visit(std::uint32_t id, bool at_start);
    // follow_inner_jump out of line, for the interpreter loop (runner_loop.h).
    [[gnu::noinline]] ip_t take_inner_jump(const inner_jump& known, track_knot knot);

    // ---- runner_known_jumps.cpp ----
    // Moves to `destination` as walk_to does, from the memo when the same jump
    // was made with the same containers open.
    void jump(ip_t destination, record_visits record, track_knot knot);
    // Containers deep enough to be remembered around a jump.
    static constexpr std::uint32_t known_depth = 6;
    // What one jump did: from `from` to `to` (recording visits or not) with
    // `before` open, it kept the first `kept` of them, opened the rest of
    // `after`, landed at `landing` and counted a visit of `visited` (none: no
    // visit). A fact about the story given those containers, never saved.
    struct known_jump {
        ip_t from = nullptr;
        ip_t to = nullptr;
        ip_t landing = nullptr;
        std::uint32_t visited = none;
        bool records = false;
        bool recent = false;  // in the first of a pair: it was used after the second
        std::uint8_t before_size = 0;
        std::uint8_t kept = 0;
        std::uint8_t after_size = 0;
        std::array<ContainerData, known_depth> before{};
        std::array<ContainerData, known_depth> after{};
    };
    bool enters_knot(ip_t destination) const;
    bool containers_open(const known_jump& known) const;
    void learn_jump(known_jump& known, ip_t destination, record_visits record, track_knot knot);

    // ---- runner_snapshot.cpp ----
    void put_position(record_writer& out, ip_t position) const;
    ip_t take_position(record_reader& in) const;
    void put_choice(record_writer& out, const snap_choice& choice) const;
    snap_choice take_choice(record_reader& in) const;
    void take_tags(record_reader& in);
    text_codec record_texts() const;
    value_codec record_values() const;
    address_codec record_addresses() const;

    globals_impl& store() const { return *_store; }
    list_table& lists() const;
    string_table& strings() const;

    std::uint32_t _current_knot = none;         // id of the knot container last entered
    std::uint32_t _backup_current_knot = none;  // taken by save
    std::uint32_t _entered_knot = 0;            // a knot was entered and its tags not yet assigned
    bool _entered_global = false;               // a line started at the story's first instruction
    const story_impl& _story;                   // not owned; outlives the runner
    globals _globals;                           // keeps the shared store alive
    globals_impl* _store;                       // the same store, typed
    operations _operations;
    ip_t _ip = nullptr;
    ip_t _end;                  // end of story data, where the instructions end
    ip_t _backup_ip = nullptr;  // taken by save
    ip_t _done_ip = nullptr;    // done position while no thread runs
    stream<output_capacity> _output;
    stack<stack_capacity> _stack;
    stack<stack_capacity> _ref_stack;
    bool _evaluation_mode = false;
    eval_stack<stack_capacity> _eval_stack;
    bool _saved_evaluation_mode = false;  // taken by save
    threads _threads;
    managed_restorable_array<snap_choice, choice_capacity> _choices;
    snap_choice _fallback_choice;
    bool _fallback_choice_set = false;
    managed_restorable_array<snap_tag, tag_capacity> _tags;
    fixed_restorable_array<std::int32_t, 6> _tag_bounds{0, -1};
    functions _externals;
    container_stack _container_stack;
    bool _is_falling = false;  // inside a run of fall-through diverts
    bool _saved = false;       // a save is in effect
    std::uint32_t _rng = 0;    // state of the 31-bit generator
    // The seed the generator was last given; every shuffle's order for a round
    // is drawn from it (see sequence()), so that it stays the same through the
    // round without being stored.
    std::uint32_t _shuffle_seed = 0;
    // Taken by save: draws made while looking past a newline are made again
    // when the line ended there, so they must not have moved the generator.
    std::uint32_t _backup_rng = 0;
    std::uint32_t _backup_shuffle_seed = 0;
    std::ostream* _trace = nullptr;  // instruction trace, when attached
    std::uint64_t _steps_left;       // steps before "Step limit reached!"
    // Jumps known to keep the container stack (see find_inner_jump); a memo
    // of facts about the story, never saved.
    // 16: room for every divert of a loop body with a few branches.
    static constexpr unsigned inner_jump_bits = 4;
    std::array<inner_jump, std::size_t{1} << inner_jump_bits> _inner_jumps{};
    // The last jumps made (see jump), in pairs of slots by the hash of their
    // two ends; made at the first jump, so that a runner that never jumps
    // does not carry them.
    using known_jumps = std::array<known_jump, 32>;
    std::unique_ptr<known_jumps> _known_jumps;
    // Scratch room for the containers enclosing a jump's destination,
    // innermost first (map entries); kept so that jumps allocate nothing.
    std::vector<std::uint32_t> _enclosing;
    // Markers in the output: strings and tags being collected. Kept as a count
    // so that no step has to search the output for them.
    std::uint32_t _open_texts = 0;
    std::uint32_t _saved_open_texts = 0;  // taken by save
    std::uint32_t _host_calls = 0;        // external functions running (see host_call_guard)
};

}  // namespace ink::runtime::internal
