#pragma once
// Reading a source file from disk: the main file and every INCLUDE go
// through here, so they are read the same way (as bytes, line ends kept).

#include <filesystem>
#include <optional>
#include <string>

#include "compiler/source_set.h"

namespace ink::compiler {

// The file at `path`, shown in diagnostics as `name`; nothing when it
// cannot be read.
std::optional<source_file> read_source_file(const std::filesystem::path& path, std::string name);

}  // namespace ink::compiler
