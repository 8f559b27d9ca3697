#pragma once
// Shared ownership of a libhyphen pattern dictionary.
//
// The dictionary is loaded once (by the story view) and shared by every
// typesetter that uses it; the last owner releases it with hnj_hyphen_free.
// A dictionary that could not be loaded is an empty holder (null), which the
// typesetter accepts: it then finds no hyphenation points (words still break
// after their own hyphens).

#include <memory>
#include <string>

#include <hyphen.h>

namespace typeset {

using SharedHyphenDictionary = std::shared_ptr<HyphenDict>;

// Loads the pattern file at `path`; an empty holder when it cannot be read.
SharedHyphenDictionary load_hyphen_dictionary(const std::string& path);

}  // namespace typeset
