#pragma once
// The story file's layout: what the writer lays out and the decoder
// (story_sections.h) reads back, byte for byte.
//
// All numbers little-endian, sections back to back, no padding:
//   header          uint16 endian mark (1), uint32 ink version, uint32 format version (1)
//   strings         zero-terminated texts, ended by an empty one
//   list metadata   records: flag word (int16 list index, int16 value), the list's
//                   name when the list index changes, the flag's name; ended by
//                   the word FF FF FF FF
//   list instances  (only when there are lists) runs of flag words each ended by
//                   FF FF FF FF, the section ended by one more FF FF FF FF
//   container slots uint32: container ids run 0 .. slots - 1
//   container map   8-byte entries (uint32 instruction offset, uint32 id), one per
//                   START_CONTAINER and END_CONTAINER in address order, ended by an
//                   offset of 0xFFFFFFFF
//   hash table      8-byte entries (uint32 name hash, uint32 instruction offset),
//                   ended by a hash of 0xFFFFFFFF
//   instructions    to the end of the file
//
// No section length is stored; each is found by walking the one before it.
// That is also why the story's source positions are not a section of this
// file but a file of their own next to it (position_table.h says more).

#include <cstdint>

namespace ink::story_format {

// The endian mark as written in the reader's own byte order, and as it reads
// when the file was written in the other one.
inline constexpr std::uint16_t native_endian_mark = 1;
inline constexpr std::uint16_t swapped_endian_mark = 0x0100;
inline constexpr std::uint32_t supported_format_version = 1;
// The ink version a story carries when its maker sets none.
inline constexpr std::uint32_t default_ink_version = 21;
inline constexpr std::uint32_t header_size = 10;  // bytes before the string section
// Ends the list sections, the container map and the hash table.
inline constexpr std::uint32_t section_terminator = 0xFFFFFFFFu;
// Bytes of a container map entry, and of a hash table entry.
inline constexpr std::uint32_t map_entry_size = 8;

}  // namespace ink::story_format
