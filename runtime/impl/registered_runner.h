#pragma once
// What the global store needs of each runner registered with it.
//
// Every runner made on a global store registers itself (`globals_impl::
// add_runner`) in its constructor and unregisters (`remove_runner`) in its
// destructor while its globals handle is still valid. The store keeps plain
// pointers to its runners: registration is what keeps them valid.
//
// The store calls back into its runners for two things:
// - `mark_used`, during each collection of run-time strings and lists
//   (`globals_impl::collect_garbage`): the runner marks, in the store's
//   string table (`mark`) and list table (`mark_used`), every string and list
//   it still holds: its output stream, its call stack and evaluation stack,
//   the texts of its tags and of its regular choices. Anything no runner and
//   no global variable marks is freed.
// - `run_global_decl`, from `globals_impl::initialize` while the store is not
//   yet initialised: the runner moves to the container named "global decl"
//   and, when the story has it, advances one line and discards the output,
//   returning true; false when the story has no such container. The store
//   then counts as initialised exactly when it returned true. Afterwards the
//   runner resets itself to the story's first instruction either way.
//
// A runner's look-ahead saves, restores and forgets the store's variables and
// visit counts through `globals_impl::save`, `restore` and `forget`; the
// store never starts those on its own.

namespace ink::runtime::internal {

class list_table;
class string_table;

class registered_runner {
public:
    virtual void mark_used(string_table& strings, list_table& lists) const = 0;
    virtual bool run_global_decl() = 0;

protected:
    registered_runner() = default;
    registered_runner(const registered_runner&) = default;
    registered_runner& operator=(const registered_runner&) = default;
    ~registered_runner() = default;
};

}  // namespace ink::runtime::internal
