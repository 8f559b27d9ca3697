/*
 * Gives the virtual operations of a list handle bodies that throw std::runtime_error, so a call no
 * derived class overrides fails loudly instead of returning an invented result.
 */
#include "runtime/list_interface.h"

#include <stdexcept>

namespace ink::runtime {

// The base answers every operation with a failure: only list_impl, which knows
// the list table, can carry them out.

bool list_interface::contains(const char*) const {
    throw std::runtime_error("Not implemented function from interfaces is called!");
}

void list_interface::add(const char*) {
    throw std::runtime_error("Not implemented function from interface is called!");
}

void list_interface::remove(const char*) {
    throw std::runtime_error("Not implemented function from interface is called!");
}

list_interface::iterator list_interface::begin(const char*) const {
    throw std::runtime_error("Not implemented function from interface is called!");
}

list_interface::iterator list_interface::begin() const {
    throw std::runtime_error("Not implemented function from interface is called!");
}

list_interface::iterator list_interface::end() const {
    throw std::runtime_error("Not implemented function from interface is called!");
}

// Both make_iterator and the iterator's operator++ step through this virtual, so a derived class
// that builds its begin on make_iterator must override next too, or its first step throws here.
void list_interface::next(const char*&, const char*&, int&, bool) const {
    throw std::runtime_error("Not implemented funciton from interface is called!");
}

}  // namespace ink::runtime
