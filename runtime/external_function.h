#pragma once
// Host functions that a story calls by name (CALL_EXTERNAL).
//
// A runner keeps, per bound name hash, one `function_base`: it receives the
// runner's evaluation stack holding the call's arguments (the last argument
// on top) and must pop exactly those and push exactly one result. Host code
// rarely writes one by hand: `make_function` wraps any C++ callable whose
// parameters and result are among
//   bool, std::int32_t, std::uint32_t, float (numbers convert between each
//   other: a float argument given to an int parameter is truncated, a bool
//   counts as 0 or 1),
//   const char*, std::string_view, std::string (a string argument; a number
//   argument is passed as its text),
//   and `void` as result (the story sees a void result).
// A string result is copied into the globals' string table, so the callable
// may return a temporary. A call whose argument count differs from the
// callable's arity, or whose argument cannot be converted, fails with a
// runtime error and resets the runner like any failing instruction.
//
// `lookahead` says whether the function may run while the runner looks past
// the end of a line to decide where it ends: a function with effects outside
// the story (sound, logging, host state) must be `unsafe`, so that it runs
// exactly once, when the line it belongs to is taken.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "runtime/impl/value.h"

namespace ink::runtime {

namespace internal {
class basic_eval_stack;
class list_table;
class string_table;
}  // namespace internal

enum class lookahead : std::uint8_t {
    unsafe,  // never called while the runner looks ahead; runs when its line is taken
    safe,    // free of outside effects: may run during a look-ahead that is undone
};

class function_base {
public:
    explicit function_base(lookahead mode) noexcept : _lookahead(mode) {}
    virtual ~function_base() = default;
    function_base(const function_base&) = delete;
    function_base& operator=(const function_base&) = delete;

    // Pops `argument_count` arguments from `stack` and pushes the result.
    virtual void call(internal::basic_eval_stack& stack, std::uint8_t argument_count, internal::string_table& strings,
                      internal::list_table& lists) = 0;

    bool lookahead_safe() const noexcept { return _lookahead == lookahead::safe; }

private:
    lookahead _lookahead;
};

namespace external {

// Conversions of one argument; each throws a runtime error when the story's
// value cannot become the parameter's type.
std::int32_t to_int32(const internal::value& argument);
std::uint32_t to_uint32(const internal::value& argument);
float to_float(const internal::value& argument);
bool to_bool(const internal::value& argument, const internal::list_table& lists);
// Text of a string argument, or of a number (written into the string table).
const char* to_text(const internal::value& argument, internal::string_table& strings);

// Pops `count` arguments into `out[0 .. count)`, first argument first, after
// checking that the call passed `expected` of them.
void pop_arguments(internal::basic_eval_stack& stack, std::uint8_t count, std::uint8_t expected, internal::value* out);
void push_result(internal::basic_eval_stack& stack, const internal::value& result);
void push_void(internal::basic_eval_stack& stack);
void push_text(internal::basic_eval_stack& stack, std::string_view text, internal::string_table& strings);

template <typename T>
T argument_as(const internal::value& argument, internal::string_table& strings, internal::list_table& lists) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>)
        return to_bool(argument, lists);
    else if constexpr (std::is_same_v<U, std::int32_t>)
        return to_int32(argument);
    else if constexpr (std::is_same_v<U, std::uint32_t>)
        return to_uint32(argument);
    else if constexpr (std::is_same_v<U, float>)
        return to_float(argument);
    else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, std::string_view> ||
                       std::is_same_v<U, std::string>)
        return U{to_text(argument, strings)};
    else
        static_assert(sizeof(U) == 0, "unsupported parameter type of an external function");
}

template <typename R>
void push_as_result(internal::basic_eval_stack& stack, R&& result, internal::string_table& strings) {
    using U = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<U, bool> || std::is_same_v<U, std::int32_t> || std::is_same_v<U, std::uint32_t> ||
                  std::is_same_v<U, float>)
        push_result(stack, internal::value{result});
    else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>)
        push_text(stack, result == nullptr ? std::string_view{} : std::string_view{result}, strings);
    else if constexpr (std::is_same_v<U, std::string_view> || std::is_same_v<U, std::string>)
        push_text(stack, std::string_view{result}, strings);
    else
        static_assert(sizeof(U) == 0, "unsupported result type of an external function");
}

// Wraps a callable with a fixed signature.
template <typename Callable, typename Result, typename... Args>
class host_function final : public function_base {
public:
    host_function(Callable callable, lookahead mode) : function_base(mode), _callable(std::move(callable)) {}

    void call(internal::basic_eval_stack& stack, std::uint8_t argument_count, internal::string_table& strings,
              internal::list_table& lists) override {
        internal::value arguments[sizeof...(Args) + 1];  // + 1: never a zero-length array
        pop_arguments(stack, argument_count, static_cast<std::uint8_t>(sizeof...(Args)), arguments);
        invoke(stack, strings, lists, arguments, std::index_sequence_for<Args...>{});
    }

private:
    template <std::size_t... I>
    void invoke(internal::basic_eval_stack& stack, internal::string_table& strings, internal::list_table& lists,
                const internal::value* arguments, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<Result>) {
            _callable(argument_as<Args>(arguments[I], strings, lists)...);
            push_void(stack);
        } else {
            push_as_result(stack, _callable(argument_as<Args>(arguments[I], strings, lists)...), strings);
        }
    }

    Callable _callable;
};

// The signature of a callable: plain functions, function pointers and
// objects with one call operator (lambdas without auto parameters).
template <typename T>
struct signature : signature<decltype(&T::operator())> {};
template <typename R, typename... A>
struct signature<R (*)(A...)> {
    template <typename Callable>
    using function = host_function<Callable, R, A...>;
};
template <typename R, typename... A>
struct signature<R(A...)> : signature<R (*)(A...)> {};
template <typename C, typename R, typename... A>
struct signature<R (C::*)(A...)> : signature<R (*)(A...)> {};
template <typename C, typename R, typename... A>
struct signature<R (C::*)(A...) const> : signature<R (*)(A...)> {};

}  // namespace external

// A function object for `runner_interface::bind` calling `callable`.
template <typename Callable>
std::unique_ptr<function_base> make_function(Callable callable, lookahead mode) {
    using decayed = std::decay_t<Callable>;
    using wrapper = typename external::signature<decayed>::template function<decayed>;
    return std::make_unique<wrapper>(std::move(callable), mode);
}

}  // namespace ink::runtime
