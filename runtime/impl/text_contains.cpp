#include "runtime/impl/text_contains.h"

namespace ink::runtime::internal {
namespace {

// The C locale's white space, spelled out so that a locale set by a host
// program cannot change what a story's "?" means.
bool is_c_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* skip_space(const char* text)
{
    while (is_c_space(*text)) {
        ++text;
    }
    return text;
}

// Whether all of `sought` matches `searched` from its first byte on, where a
// white-space byte of `sought` that differs may be skipped without using up
// a byte of `searched`.
bool matches_at(const char* searched, const char* sought)
{
    while (*sought != '\0') {
        if (*sought == *searched) {
            ++sought;
            ++searched;
        } else if (is_c_space(*sought)) {
            ++sought;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

bool text_contains(const char* searched, const char* sought)
{
    searched = skip_space(searched);
    sought = skip_space(sought);
    if (*searched == '\0') {
        return *sought == '\0';
    }
    for (const char* start = searched; *start != '\0'; ++start) {
        if (matches_at(start, sought)) {
            return true;
        }
    }
    return false;
}

} // namespace ink::runtime::internal
