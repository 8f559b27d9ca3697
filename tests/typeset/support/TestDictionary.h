#pragma once
// Hyphenation dictionaries for tests: the real English one from assets/, and
// small ones written from a few patterns so that a test decides exactly where
// its words may break.

#include <string>

#include "typeset/HyphenDictionary.h"

namespace typeset::testing {

// assets/hyph_en_US.dic of the source tree; fails the test when missing.
SharedHyphenDictionary real_dictionary();

// A UTF-8 dictionary of the given pattern lines (for example "x1y"), with
// left and right minimum lengths of 1.
SharedHyphenDictionary pattern_dictionary(const std::string& patterns);

}  // namespace typeset::testing
