#pragma once
// Plays compiled story bytes the way fernhollow-play prints them, for tests
// that compile in memory: lines as they come, then the offered choices as
// "N: text" after an empty line, and "?> " before the picked choice's output.

#include <cstdint>
#include <string>
#include <vector>

namespace ink::compiler::test {

std::string play_story(std::vector<std::uint8_t> story, const std::vector<int>& picks);

}  // namespace ink::compiler::test
