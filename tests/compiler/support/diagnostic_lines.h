#pragma once
// The first line of a diagnostic ("FILE:LINE:COLUMN: level: message"),
// without the quoted source and caret that follow it: what the compiler
// tests compare.

#include <string>
#include <vector>

#include "compiler/compiler.h"

namespace ink::compiler {

inline std::string first_line(const diagnostic& d) {
    const std::string text = d.to_string();
    return text.substr(0, text.find('\n'));
}

// The first line of every diagnostic of a compile, in order.
inline std::vector<std::string> first_lines(const compile_result& result) {
    std::vector<std::string> lines;
    for (const diagnostic& d : result.diagnostics) lines.push_back(first_line(d));
    return lines;
}

}  // namespace ink::compiler
