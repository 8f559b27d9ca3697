#include "utf8.h"

namespace platform {
namespace {

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

DecodedCodepoint decode_utf8(const char* text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const unsigned char lead = bytes[0];
    int length = 0;
    int codepoint = 0;
    if (lead < 0x80) return {lead, 1};
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codepoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codepoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codepoint = lead & 0x07;
    } else {
        return {'?', 1};
    }
    // Each test stops at the first byte that is not a continuation, which
    // includes the terminating zero, so nothing past it is read.
    for (int i = 1; i < length; ++i) {
        if (!is_continuation(bytes[i])) return {'?', 1};
        codepoint = (codepoint << 6) | (bytes[i] & 0x3F);
    }
    return {codepoint, length};
}

}  // namespace platform
