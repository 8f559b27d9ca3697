/*
 * Builds a constant table at compile time from two codepoint ranges and a short list, and hands
 * out a view of it.
 */
#include "typeset/FontCodepoints.h"

#include <array>

namespace typeset {
namespace {

constexpr int kAsciiFirst = 32, kAsciiLast = 126;     // space to tilde
constexpr int kLatin1First = 160, kLatin1Last = 255;  // non-breaking space to ÿ
// – — ‘ ’ “ ” …
constexpr std::array<int, 7> kPunctuation{0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2026};
// Both range ends are inclusive: 95 + 96 + 7 = 198. A larger count would leave trailing zeros in
// the table.
constexpr std::size_t kCount = (kAsciiLast - kAsciiFirst + 1) + (kLatin1Last - kLatin1First + 1) + kPunctuation.size();

constexpr std::array<int, kCount> make_codepoints() {
    std::array<int, kCount> codepoints{};
    std::size_t next = 0;
    for (int c = kAsciiFirst; c <= kAsciiLast; ++c) codepoints[next++] = c;
    for (int c = kLatin1First; c <= kLatin1Last; ++c) codepoints[next++] = c;
    for (const int c : kPunctuation) codepoints[next++] = c;
    return codepoints;
}

constexpr std::array<int, kCount> kCodepoints = make_codepoints();

}  // namespace

// The table has static storage, so the span never dangles.
std::span<const int> font_codepoints() {
    return kCodepoints;
}

}  // namespace typeset
