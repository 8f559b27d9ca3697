#include "compiler/source_reader.h"

#include <fstream>
#include <iterator>

namespace ink::compiler {

std::optional<source_file> read_source_file(const std::filesystem::path& path, std::string name) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    source_file file;
    // Read straight into the file's own string, sized once when the size is
    // known: a large story is not held twice while it is read.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size >= 0) {
        in.seekg(0, std::ios::beg);
        file.read.resize(static_cast<std::size_t>(size));
        in.read(file.read.data(), static_cast<std::streamsize>(size));
        file.read.resize(static_cast<std::size_t>(in.gcount()));
        if (in.bad()) return std::nullopt;
        in.clear();
    } else {
        in.clear();
    }
    // Whatever the size did not tell (a file that grew, a pipe) is read on.
    file.read.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    file.name = std::move(name);
    file.path = path;
    file.text = file.read;
    return file;
}

}  // namespace ink::compiler
