#include "runtime/impl/text_tidy.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace ink::runtime::internal {

namespace {

// is_white_space for every byte, looked up: the scan below asks for each byte.
constexpr auto kWhiteSpace = [] {
    std::array<bool, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        table[static_cast<std::size_t>(byte)] = is_white_space(static_cast<char>(byte));
    return table;
}();

bool is_white(char c) {
    return kWhiteSpace[static_cast<unsigned char>(c)];
}

// The rules, once: calls `keep(first, count)` for every run of characters of
// the input that stay, in order, and returns how many stay. A kept run may be
// written back over the input at once, since nothing but the next character
// of the input is read ahead. Characters other than white space always stay,
// and so does one white-space character between two of them (a space
// between words, a line feed between lines): those are passed over a run at a
// time, so that ordinary prose is one run and only the rest needs the rules.
template <typename Keep>
std::uint32_t walk(const char* text, std::uint32_t length, space_at_end at_end, Keep keep) {
    std::uint32_t kept = 0;
    char last_kept = '\0';
    char previous = '\0';  // the previous character of the input, not of the output
    std::uint32_t i = 0;
    while (i < length) {
        std::uint32_t end = i;
        while (end < length) {
            if (!is_white(text[end])) {
                ++end;
            } else if (end != i && end + 1 < length && !is_white(text[end + 1])) {
                end += 2;
            } else {
                break;
            }
        }
        if (end != i) {
            keep(i, end - i);
            kept += end - i;
            last_kept = previous = text[end - 1];
            i = end;
            if (i == length) break;
        }
        const char c = text[i];  // white space
        bool stays;
        if (kept == 0 || previous == '\n')
            stays = false;
        else if (c == '\n')
            stays = last_kept != '\n';
        else if (i + 1 == length)
            stays = at_end == space_at_end::keep;
        else
            stays = !is_white(text[i + 1]);
        previous = c;
        if (stays) {
            keep(i, 1);
            last_kept = c;
            ++kept;
        }
        ++i;
    }
    return kept;
}

}  // namespace

std::uint32_t tidy_text(char* text, std::uint32_t length, space_at_end at_end) {
    std::uint32_t written = 0;
    return walk(text, length, at_end, [&](std::uint32_t first, std::uint32_t count) {
        if (written != first) std::memmove(text + written, text + first, count);
        written += count;
    });
}

bool is_tidy(const char* text, std::uint32_t length, space_at_end at_end) {
    return walk(text, length, at_end, [](std::uint32_t, std::uint32_t) {}) == length;
}

bool is_blank_text(const char* text) {
    for (; text != nullptr && *text != '\0'; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\n') return false;
    return true;
}

bool has_visible_text(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return !is_white_space(c); });
}

bool has_visible_text(const char* text) {
    return text != nullptr && has_visible_text(std::string_view(text));
}

bool has_content_text(const char* text) {
    return text != nullptr && text[std::strspn(text, " \t")] != '\0';
}

}  // namespace ink::runtime::internal
