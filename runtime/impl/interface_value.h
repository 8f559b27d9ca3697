#pragma once
// A story value as host code sees it: variable reads and writes and the
// arguments of observers. It holds exactly one payload, selected by its
// `interface_type`; a getter for another type throws instead of reading the
// wrong member. Strings are borrowed pointers (the text belongs to the story
// or to the string table), lists are borrowed handles owned by the list
// table, valid until its next collection.

#include <cstdint>
#include <stdexcept>

namespace ink::runtime {

class list_interface;

enum class interface_type : std::uint32_t {
    boolean = 0,
    uint32 = 1,
    int32 = 2,
    string = 3,
    float32 = 4,
    list = 5,
};

class interface_value {
public:
    interface_value(bool b) noexcept : _type(interface_type::boolean) { _payload.b = b; }
    interface_value(std::uint32_t u) noexcept : _type(interface_type::uint32) { _payload.u = u; }
    interface_value(std::int32_t i) noexcept : _type(interface_type::int32) { _payload.i = i; }
    interface_value(float f) noexcept : _type(interface_type::float32) { _payload.f = f; }
    interface_value(const char* text) noexcept : _type(interface_type::string) { _payload.text = text; }
    interface_value(list_interface* handle) noexcept : _type(interface_type::list) { _payload.list = handle; }

    interface_type type() const noexcept { return _type; }

    bool get_bool() const { return checked(interface_type::boolean)._payload.b; }
    std::uint32_t get_uint32() const { return checked(interface_type::uint32)._payload.u; }
    std::int32_t get_int32() const { return checked(interface_type::int32)._payload.i; }
    float get_float() const { return checked(interface_type::float32)._payload.f; }
    const char* get_string() const { return checked(interface_type::string)._payload.text; }
    list_interface* get_list() const { return checked(interface_type::list)._payload.list; }

private:
    const interface_value& checked(interface_type wanted) const {
        if (_type != wanted) throw std::runtime_error("interface_value holds another type");
        return *this;
    }

    union {
        bool b;
        std::uint32_t u;
        std::int32_t i;
        float f;
        const char* text;
        list_interface* list;
    } _payload;
    interface_type _type;
};

}  // namespace ink::runtime
