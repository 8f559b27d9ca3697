#include "runtime/impl/text_tidy.h"

#include <cctype>
#include <cstring>

namespace ink::runtime::internal {

namespace {

bool is_space(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The rules, once: calls `keep(i)` for every character of the input that
// stays, in order, and returns how many do. A kept character may be written
// back over the input at once, since nothing but the next character of the
// input is read ahead.
template <typename Keep>
std::uint32_t walk(const char* text, std::uint32_t length, space_at_end at_end, Keep keep) {
    std::uint32_t kept = 0;
    char last_kept = '\0';
    char previous = '\0';  // the previous character of the input, not of the output
    for (std::uint32_t i = 0; i < length; ++i) {
        const char c = text[i];
        bool stays = true;
        if (is_space(c)) {
            if (kept == 0 || previous == '\n')
                stays = false;
            else if (c == '\n')
                stays = last_kept != '\n';
            else if (i + 1 == length)
                stays = at_end == space_at_end::keep;
            else
                stays = !is_space(text[i + 1]);
        }
        previous = c;
        if (stays) {
            keep(i);
            last_kept = c;
            ++kept;
        }
    }
    return kept;
}

}  // namespace

std::uint32_t tidy_text(char* text, std::uint32_t length, space_at_end at_end) {
    std::uint32_t written = 0;
    return walk(text, length, at_end, [&](std::uint32_t i) { text[written++] = text[i]; });
}

bool is_tidy(const char* text, std::uint32_t length, space_at_end at_end) {
    return walk(text, length, at_end, [](std::uint32_t) {}) == length;
}

bool is_blank_text(const char* text) {
    for (; text != nullptr && *text != '\0'; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\n') return false;
    return true;
}

bool has_visible_text(const char* text) {
    for (; text != nullptr && *text != '\0'; ++text)
        if (!is_space(*text)) return true;
    return false;
}

bool has_content_text(const char* text) {
    return text != nullptr && text[std::strspn(text, " \t")] != '\0';
}

}  // namespace ink::runtime::internal
