// utf8.h: decoding one UTF-8 sequence the way raylib's text functions do.
//
// A well-formed lead byte with its continuation bytes yields its codepoint
// and length; anything else (a stray continuation byte, a sequence cut short
// by the terminating zero or by another lead byte) yields '?' and length 1, so
// decoding always advances and never reads past the string's zero byte.
#ifndef FERNHOLLOW_PLATFORM_UTF8_H
#define FERNHOLLOW_PLATFORM_UTF8_H

namespace platform {

struct DecodedCodepoint {
    int codepoint;
    int length;  // bytes consumed, 1 to 4
};

DecodedCodepoint decode_utf8(const char* text);

}  // namespace platform

#endif
