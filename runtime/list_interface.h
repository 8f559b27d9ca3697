#pragma once
// The host's handle on one list value of a story.
//
// A handle names one list instance of its globals' list table. Instances never
// change, so `add` and `remove` make a new instance and move the handle to it;
// the instance the handle stood for before (and any variable holding it) stays
// as it was. To store the changed list, hand the handle back to the globals
// (`set_variable` with a list value).
//
// Handles are owned by the list table and live until its next collection,
// which the runner runs after every line it produces: use a handle right after
// getting it, and do not keep it across a call that advances the story.
//
// Iteration visits the flags the list holds list by list (lists in story
// order, flags in declaration order), not in value order.

#include <cstdint>

namespace ink::runtime {

namespace internal {
class list_table;
}

class list_interface {
public:
    // One flag as the iterator shows it.
    struct flag {
        const char* flag_name;  // zero-terminated, owned by the story
        const char* list_name;
    };

    class iterator {
    public:
        flag operator*() const { return {_flag_name, _list_name}; }
        iterator& operator++() {
            _list->next(_flag_name, _list_name, _place, _one_list_only);
            return *this;
        }
        // Iterators of one handle are equal when they stand at the same place.
        friend bool operator==(const iterator& a, const iterator& b) { return a._place == b._place; }

    private:
        friend class list_interface;
        iterator(const list_interface& list, int place, bool one_list_only)
            : _list(&list),
              _place(place),
              _one_list_only(one_list_only) {}

        const char* _flag_name = nullptr;  // null until the first step
        const char* _list_name = nullptr;
        const list_interface* _list;
        int _place;           // list index * 65536 + position; -1 at the end
        bool _one_list_only;  // restricted to the list it started in
    };

    // Whether the list holds the flag "name" or "list.name". A name that no
    // list defines throws "No flag with name found! <name>'".
    virtual bool contains(const char* flag_name) const;
    // Moves the handle to a new list that also holds the flag; a name that no
    // list defines throws "No flag with name found to add! '<name>'".
    virtual void add(const char* flag_name);
    // Moves the handle to a new list without the flag; a name that no list
    // defines throws "No flag with name found to remove! '<name>'".
    virtual void remove(const char* flag_name);
    // The flags of the named list that this list holds.
    virtual iterator begin(const char* list_name) const;
    virtual iterator begin() const;
    virtual iterator end() const;

protected:
    list_interface() = default;
    list_interface(internal::list_table& table, std::int32_t list) : _list_table(&table), _list(list) {}
    list_interface(const list_interface&) = default;
    list_interface& operator=(const list_interface&) = default;
    ~list_interface() = default;

    // Makes an iterator at `place` and takes its first step.
    iterator make_iterator(int place, bool one_list_only) const {
        iterator start(*this, place, one_list_only);
        next(start._flag_name, start._list_name, start._place, one_list_only);
        return start;
    }
    // The iterator's step: moves `place` to the next flag the list holds and
    // shows it, or to -1.
    virtual void next(const char*& flag_name, const char*& list_name, int& place, bool one_list_only) const;

    internal::list_table* _list_table = nullptr;  // the table the instance lives in
    std::int32_t _list = -1;                      // id of the instance
};

}  // namespace ink::runtime
