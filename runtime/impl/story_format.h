#pragma once
// The story format as the runtime's implementation sees it: the command
// table, the flag names, the name hash and the byte order of story files come
// from the story-format library, which the compiler shares. The
// implementation has always used them unqualified, as its own names, so they
// are brought into its namespace here once rather than spelled out in every
// file that reads an instruction.

#include "story_format/command.h"
#include "story_format/file_layout.h"
#include "story_format/little_endian.h"
#include "story_format/name_hash.h"

namespace ink::runtime::internal {
using namespace ink::story_format;
}  // namespace ink::runtime::internal
