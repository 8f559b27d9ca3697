// Construction and destruction of a runner, its reset, the host's getters and
// what it marks for the globals' collection.

#include "runtime/impl/runner_impl.h"

#include <ctime>
#include <functional>
#include <stdexcept>

#include "runtime/impl/globals_impl.h"
#include "runtime/impl/story_impl.h"
#include "runtime/story_failure.h"

namespace ink::runtime::internal {

namespace {

// Checks for null before the cast, because the constructor dereferences the result while it is
// still initializing its members. The cast itself is unchecked, so the store must really be a
// globals_impl.
globals_impl* typed(const globals& store) {
    if (!store) throw std::runtime_error("A runner needs a global store of its story");
    return static_cast<globals_impl*>(store.get());
}

}  // namespace

// Members initialize in the order the header declares them: _globals takes over the argument
// before _store is derived from it, and _rng is set before _shuffle_seed copies it, so both start
// from the same clock value.
runner_impl::runner_impl(const story_impl& story, globals shared, std::uint64_t step_limit)
    : _story(story),
      _globals(std::move(shared)),
      _store(typed(_globals)),
      _operations(_store->lists(), _store->strings(), story, *_store, _rng, *this),
      _ip(story.instructions()),
      _end(story.end()),
      _rng(static_cast<std::uint32_t>(std::time(nullptr))),
      _shuffle_seed(_rng),
      _steps_left(step_limit) {
    if (lists().valid()) _output.set_list_table(&lists());
    store().add_runner(*this);
    try {
        store().initialize(*this);
    } catch (...) {
        // A constructor that throws never reaches its destructor, so the registration has to be
        // undone here or the store would keep a dangling runner.
        store().remove_runner(*this);
        throw;
    }
    // reset leaves _ip null, which means stopped, so the start address must be assigned after it
    // and not before.
    reset();
    _ip = story.instructions();
}

runner_impl::~runner_impl() {
    if (_globals) store().remove_runner(*this);
}

list_table& runner_impl::lists() const {
    return _store->lists();
}
string_table& runner_impl::strings() const {
    return _store->strings();
}

// Returns false, having run nothing, when the move to that container fails. Otherwise plays one
// line for its effects and discards the text; _open_texts counts markers in the output, so it
// drops to zero along with it.
bool runner_impl::run_global_decl() {
    if (!move_to(name_hash("global decl"))) return false;
    advance_line();
    _output.clear();
    _open_texts = 0;
    return true;
}

// Empties the stacks, output, threads and choices and leaves the runner stopped. Variables, tags,
// bound functions, the random state and the remaining steps are kept.
void runner_impl::reset() {
    _eval_stack.clear();
    _output.clear();
    _stack.clear();
    _ref_stack.clear();
    _threads.reset();
    _container_stack.clear();
    _done_ip = nullptr;
    _evaluation_mode = false;
    _open_texts = 0;
    _saved = false;
    _choices.clear();
    _choices.forget();
    _ip = nullptr;
}

void runner_impl::fail_at(ip_t past) {
    try {
        throw;
    } catch (const story_failure&) {
        reset();
        throw;
    } catch (const std::runtime_error& failure) {
        const ip_t start = _story.instructions();
        if (past == nullptr || std::less<>{}(past, start) || std::greater<>{}(past, _end)) {
            reset();
            throw;
        }
        // The last byte of the failing instruction; its first byte when the
        // failure came before `_ip` moved on, at the story's start.
        const auto offset = static_cast<std::uint32_t>(past - start);
        story_failure located(failure.what(), _story.file_hash(), offset > 0 ? offset - 1 : 0, _stack.call_chain());
        reset();
        throw located;
    } catch (...) {
        reset();
        throw;
    }
}

// Yields 0 while no knot has been entered, since `none` is not a valid container id to look up.
std::uint32_t runner_impl::get_current_knot() const {
    return _current_knot == none ? 0 : _story.container_hash(_current_knot);
}

void runner_impl::bind(std::uint32_t name_hash, std::unique_ptr<function_base> function) {
    _externals.add(name_hash, std::move(function));
}

// Each pair is capacity first, then current size.
runner_statistics runner_impl::statistics() const {
    runner_statistics result;
    result.threads = {_threads.capacity(), _threads.size()};
    result.evaluation_stack = {_eval_stack.capacity(), _eval_stack.size()};
    result.container_stack = {_container_stack.capacity(), _container_stack.size()};
    result.tags = {_tags.capacity(), _tags.size()};
    result.stack = {_stack.capacity(), _stack.size()};
    result.reference_stack = {_ref_stack.capacity(), _ref_stack.size()};
    result.output = {_output.capacity(), _output.size()};
    result.choices = {_choices.capacity(), _choices.size()};
    return result;
}

// The reference stack holds nothing the collection must keep: references
// name variables. The fallback choice's text is kept like any choice's,
// since `fallback_choice()` hands it out.
void runner_impl::mark_used(string_table& strings, list_table& lists) const {
    _output.mark(strings, lists);
    _stack.mark(strings, lists);
    _eval_stack.mark(strings, lists);
    for (snap_tag tag : _tags) strings.mark(tag);
    for (const snap_choice& choice : _choices) strings.mark(choice.text);
    // The flag decides, because the record itself stays in place when no fallback is on offer.
    if (_fallback_choice_set) strings.mark(_fallback_choice.text);
}

// Made here rather than in story_impl.cpp so that the story's loader does
// not depend on the runner.
runner story_impl::make_runner(globals store) {
    // Without a store the runner gets fresh globals; passing the same store to several runners
    // makes them share variables.
    if (!store) store = make_globals();
    return runner(block(), std::make_unique<runner_impl>(*this, std::move(store)));
}

}  // namespace ink::runtime::internal
