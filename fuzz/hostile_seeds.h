#pragma once
// Ink sources an adversary would write and mutation rarely reaches: very long
// flat chains of every binary operator (a left-deep expression tree whose
// depth the source alone decides), stories that recurse thousands of calls,
// tunnels and threads deep and come back, and stories that recurse without
// end. Seeds for the compiler fuzzer, and compiled, for the play fuzzer.

#include <string>
#include <vector>

namespace fernhollow::fuzz {

struct hostile_seed {
    std::string name;    // file name stem
    std::string source;  // ink
    // Whether the seed writer may compile it itself: a chain long enough to
    // matter is exactly what may overflow a compiler's stack, and the writer
    // runs the compiler under test.
    bool compile_for_play;
};

std::vector<hostile_seed> hostile_seeds();

}  // namespace fernhollow::fuzz
