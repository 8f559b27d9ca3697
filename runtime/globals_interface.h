#pragma once
// The global store of a story as host code sees it: the story's global
// variables, read and written as `interface_value`s, and observers told of
// every change of a variable.
//
// Variables are named by the name hash of their name; the overloads taking
// text hash it for you. Reading a string gives text owned by the store's
// string table and a list gives a handle owned by its list table: both stay
// valid until the runner produces its next line (the store collects unused
// strings and lists after each line), so copy what you want to keep.
//
// Writing never changes a variable's kind: a number stays a number, and a
// string may only replace a string (or a variable that holds nothing yet).
// A refused write returns false and changes nothing.

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "runtime/impl/interface_value.h"

namespace ink::runtime {

class snapshot;

// Capacities and sizes of the store's tables, for diagnostics.
struct globals_statistics {
    struct usage {
        std::uint32_t capacity = 0;
        std::uint32_t size = 0;
    };
    usage visits;     // one per container id
    usage variables;  // entries of the variable table
    usage observers;
    usage strings;  // run-time strings alive
    usage lists;    // list instances, free ones included
};

// Told of each change of one global variable: its new value, and the value
// before the change (none when the variable did not exist before, or when
// the observer is told the current value as it starts observing).
class variable_observer {
public:
    virtual ~variable_observer() = default;
    virtual void changed(const interface_value& value, const std::optional<interface_value>& previous) = 0;
};

class globals_interface {
public:
    virtual globals_statistics statistics() const = 0;
    // A saved state always holds one runner with its store, so it is taken
    // from the runner (runner_interface::create_snapshot); this one fails
    // with a runtime error saying so.
    virtual std::unique_ptr<snapshot> create_snapshot() const = 0;
    virtual ~globals_interface() = default;

    // The variable's value, or none when the story has no such global.
    virtual std::optional<interface_value> get_variable(std::uint32_t name_hash) const = 0;
    // Stores `value` into an existing variable of the same kind; false (and
    // nothing changed, no observer told) otherwise. Strings are copied.
    virtual bool set_variable(std::uint32_t name_hash, const interface_value& value) = 0;
    // Adds an observer of the variable. Once the story's globals are
    // initialised the variable must exist (else std::runtime_error) and the
    // observer is told its current value at once.
    virtual void observe(std::uint32_t name_hash, std::unique_ptr<variable_observer> observer) = 0;

    // How often the container the story file names by `name_hash` (a knot or
    // "knot.stitch") has been visited; none when no container has that name.
    virtual std::optional<std::int32_t> visit_count_of(std::uint32_t name_hash) const = 0;

    std::optional<interface_value> get_variable(const char* name) const { return get_variable(hash_of(name)); }
    std::optional<std::int32_t> visit_count_of(const char* name) const { return visit_count_of(hash_of(name)); }
    bool set_variable(const char* name, const interface_value& value) { return set_variable(hash_of(name), value); }

    // Observes with any callable taking (value, previous) or just (value).
    template <typename Callback>
    requires std::invocable<Callback&, const interface_value&> || std::invocable < Callback&, const interface_value&,
        const std::optional<interface_value>
    & > void observe(const char* name, Callback callback) {
        observe(hash_of(name), std::make_unique<callable_observer<Callback>>(std::move(callback)));
    }

    // The name hash the story file uses for `name`.
    static std::uint32_t hash_of(const char* name);

private:
    template <typename Callback>
    class callable_observer final : public variable_observer {
    public:
        explicit callable_observer(Callback callback) : _callback(std::move(callback)) {}
        void changed(const interface_value& value, const std::optional<interface_value>& previous) override {
            if constexpr (std::is_invocable_v<Callback&, const interface_value&, const std::optional<interface_value>&>)
                _callback(value, previous);
            else
                _callback(value);
        }

    private:
        Callback _callback;
    };
};

}  // namespace ink::runtime
