#pragma once
// Shared ownership of a libhyphen pattern dictionary.
//
// The dictionary is loaded once (by the story view) and shared by every
// typesetter that uses it; the last owner releases it with hnj_hyphen_free.
// A dictionary that could not be loaded is an empty holder (null), which the
// typesetter accepts: it then finds no hyphenation points (words still break
// after their own hyphens).
//
// The file is read once into memory and checked (HyphenDictionaryCheck.h)
// before the library parses those same bytes, so a file that changes between
// the check and the load cannot slip past it.

#include <iostream>
#include <memory>
#include <string>

#include <hyphen.h>

namespace typeset {

using SharedHyphenDictionary = std::shared_ptr<HyphenDict>;

// Loads the pattern file at `path`; throws std::runtime_error naming the file
// (and the line) when it cannot be read or has a line the library cannot be
// trusted with. For tools, where a dictionary asked for must be there.
SharedHyphenDictionary read_hyphen_dictionary(const std::string& path);

// The same for the player: where read_hyphen_dictionary would throw, the
// result is an empty holder and its message goes to `warnings` as one
// warning line, so that hyphenation is off rather than the heap at risk.
SharedHyphenDictionary load_hyphen_dictionary(const std::string& path, std::ostream& warnings = std::cerr);

}  // namespace typeset
