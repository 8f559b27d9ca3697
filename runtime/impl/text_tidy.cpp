#include "runtime/impl/text_tidy.h"

#include <cctype>
#include <cstring>

namespace ink::runtime::internal {

namespace {

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::uint32_t tidy_text(char* text, std::uint32_t length, space_at_end at_end) {
  std::uint32_t kept = 0;
  char previous = '\0';  // the previous character of the input, not of the output
  for (std::uint32_t i = 0; i < length; previous = text[i], ++i) {
    const char c = text[i];
    bool keep = true;
    if (is_space(c)) {
      if (kept == 0 || previous == '\n')
        keep = false;
      else if (c == '\n')
        keep = text[kept - 1] != '\n';
      else if (i + 1 == length)
        keep = at_end == space_at_end::keep;
      else
        keep = !is_space(text[i + 1]);
    }
    if (keep) text[kept++] = c;
  }
  return kept;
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

bool has_content_text(const char* text) { return text != nullptr && text[std::strspn(text, " \t")] != '\0'; }

}  // namespace ink::runtime::internal
