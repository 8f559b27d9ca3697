#pragma once
// `list_impl`: the list handle the list table gives to the host.
//
// It is the public `list_interface` bound to one instance of one list table.
// The table owns its handles by value and drops them all at each collection;
// a handle's id then may name a freed or reused instance, so a handle is only
// good until the next collection.

#include "runtime/impl/value.h"
#include "runtime/list_interface.h"

namespace ink::runtime::internal {

class list_table;

class list_impl final : public list_interface {
public:
    list_impl(list_table& table, list_id list) : list_interface(table, list.id) {}

    // The instance the handle stands for now.
    list_id id() const { return {_list}; }

    bool contains(const char* flag_name) const override;
    void add(const char* flag_name) override;
    void remove(const char* flag_name) override;
    iterator begin(const char* list_name) const override;
    iterator begin() const override;
    iterator end() const override;

protected:
    void next(const char*& flag_name, const char*& list_name, int& place, bool one_list_only) const override;
};

}  // namespace ink::runtime::internal
