#include "runtime/impl/text_contains.h"

namespace ink::runtime::internal {
namespace {

// The C locale's white space, spelled out so that a locale set by a host
// program cannot change what a story's "?" means.
bool is_c_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view skip_space(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && is_c_space(text[first])) {
        ++first;
    }
    return text.substr(first);
}

// Whether all of `sought` matches `searched` from its first byte on, where a
// white-space byte of `sought` that differs (or finds `searched` used up) may
// be skipped without using up a byte of `searched`.
bool matches_at(std::string_view searched, std::string_view sought) {
    std::size_t at = 0;
    for (char c : sought) {
        if (at < searched.size() && searched[at] == c) {
            ++at;
        } else if (!is_c_space(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool text_contains(std::string_view searched, std::string_view sought) {
    searched = skip_space(searched);
    sought = skip_space(sought);
    if (searched.empty()) {
        return sought.empty();
    }
    for (std::size_t start = 0; start < searched.size(); ++start) {
        if (matches_at(searched.substr(start), sought)) {
            return true;
        }
    }
    return false;
}

}  // namespace ink::runtime::internal
