#include "compiler/source_reader.h"

#include <fstream>
#include <sstream>

namespace ink::compiler {

std::optional<source_file> read_source_file(const std::filesystem::path& path, std::string name) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    source_file file;
    file.name = std::move(name);
    file.path = path;
    file.read = text.str();
    file.text = file.read;
    return file;
}

}  // namespace ink::compiler
