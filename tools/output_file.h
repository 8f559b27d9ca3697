#pragma once
// Writing a tool's output file (a story file, a dependency file) without
// damaging what the path already names.
//
// Where the path names a regular file, or nothing yet, the bytes go to a
// temporary file in the same folder, which is then renamed over the path: a
// reader sees the old file or the new one, never half of one. (A symbolic
// link to a regular file keeps the link: the file it leads to is replaced.)
// Renaming over anything else would replace it with a regular file, which
// for a device such as /dev/null breaks the system; so:
// - a character device or a FIFO (/dev/null, /dev/stdout on a terminal or a
//   pipe, a named pipe) is written in place, as a shell redirection would;
// - a block device is refused: it is storage, and writing a story over it
//   would destroy whatever file system it holds;
// - a socket is refused: it cannot be opened as a file;
// - a folder is refused.

#include <filesystem>
#include <string>
#include <string_view>

namespace fernhollow::tools {

// Writes `bytes` to `path` as above. Returns what went wrong as a message
// naming the path, or an empty string on success.
std::string write_output_file(const std::filesystem::path& path, std::string_view bytes);

// Whether `path` names a regular file (through links), or nothing yet: a
// place where files can also be written next to the output.
bool is_plain_output(const std::filesystem::path& path);

}  // namespace fernhollow::tools
