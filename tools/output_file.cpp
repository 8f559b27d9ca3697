/*
 * Chooses how to write from what the path names: regular files and unused names get a finished
 * temporary renamed over them, character devices and FIFOs are written in place, and other kinds
 * are refused. File errors travel back as message strings, empty for success, and a helper's
 * message is passed on unchanged.
 */
#include "tools/output_file.h"

#include <unistd.h>

#include <fstream>
#include <system_error>

namespace fernhollow::tools {
namespace {

namespace fs = std::filesystem;

// Returns an error message, or empty on success.
std::string write_to(const fs::path& path, std::string_view bytes, std::ios::openmode mode) {
    std::ofstream out(path, std::ios::binary | mode);
    if (!out) return "cannot write " + path.string();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Pushes the buffered bytes out so that a full disk shows up in the check below; the
    // destructor would hide it.
    out.flush();
    if (!out) return "cannot write " + path.string();
    return {};
}

std::string replace_atomically(const fs::path& path, std::string_view bytes) {
    fs::path temporary = path;
    // The process id keeps two runs writing the same path apart: story.json becomes
    // story.json.tmp4211 in process 4211.
    temporary += ".tmp" + std::to_string(::getpid());
    std::string failure = write_to(temporary, bytes, std::ios::trunc);
    std::error_code ignored;
    if (!failure.empty()) {
        fs::remove(temporary, ignored);
        return failure;
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error) {
        fs::remove(temporary, ignored);
        return "cannot replace " + path.string() + ": " + error.message();
    }
    return {};
}

}  // namespace

std::string write_output_file(const fs::path& path, std::string_view bytes) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);  // follows symbolic links
    switch (status.type()) {
        case fs::file_type::not_found:
            return replace_atomically(path, bytes);
        case fs::file_type::regular: {
            // Through a link, the file it leads to is the one to replace.
            const fs::path target = fs::is_symlink(fs::symlink_status(path, error)) ? fs::canonical(path, error) : path;
            // Covers both lookups: if symlink_status fails, its result is not a link, so canonical
            // is not called and the error stays set.
            if (error) return "cannot write " + path.string() + ": " + error.message();
            return replace_atomically(target, bytes);
        }
        case fs::file_type::character:
        case fs::file_type::fifo:
            return write_to(path, bytes, std::ios::out);
        case fs::file_type::directory:
            return "cannot write " + path.string() + ": it is a folder";
        case fs::file_type::block:
            return "cannot write " + path.string() + ": it is a block device";
        case fs::file_type::socket:
            return "cannot write " + path.string() + ": it is a socket";
        // Reached when the status lookup itself failed, which sets the error, or when the kind of
        // file is not one listed above.
        default:
            return "cannot write " + path.string() + (error ? ": " + error.message() : std::string());
    }
}

bool is_plain_output(const fs::path& path) {
    std::error_code error;
    const fs::file_type type = fs::status(path, error).type();
    return type == fs::file_type::not_found || type == fs::file_type::regular;
}

}  // namespace fernhollow::tools
