#pragma once
// Story fixtures for runtime tests: stories built in memory with the
// story-file writer, loaded straight from its bytes.
//
// Header-only on purpose: a test that never loads a whole story does not
// link the story's factory (and with it the globals and the runner).

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "runtime/impl/list_table.h"
#include "runtime/impl/story_file.h"
#include "runtime/impl/story_impl.h"
#include "story_format/story_writer.h"

namespace ink::test {

using ink::story_format::story_writer;

// The checked, indexed file the writer produced (lookups only).
inline std::unique_ptr<runtime::internal::story_file> load_file_of(const story_writer& writer) {
    return std::make_unique<runtime::internal::story_file>(writer.bytes());
}

// A whole story (it can make globals and runners).
inline std::unique_ptr<runtime::internal::story_impl> load_story(const story_writer& writer) {
    return std::make_unique<runtime::internal::story_impl>(writer.bytes());
}

// The list table of a story's definitions, as the globals build it.
inline std::unique_ptr<runtime::internal::list_table> list_table_of(const runtime::internal::story_file& file) {
    return std::make_unique<runtime::internal::list_table>(file.list_definitions());
}

// Writes `bytes` to a fresh file under the system's temporary folder and
// removes it again when the object goes.
class temporary_file {
public:
    explicit temporary_file(const std::vector<std::uint8_t>& bytes, const std::string& name = "fixture.bin")
        : _path(std::filesystem::temp_directory_path() /
                (std::to_string(reinterpret_cast<std::uintptr_t>(this)) + name)) {
        std::ofstream out(_path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ~temporary_file() {
        std::error_code ignored;
        std::filesystem::remove(_path, ignored);
    }
    temporary_file(const temporary_file&) = delete;
    temporary_file& operator=(const temporary_file&) = delete;
    std::string path() const { return _path.string(); }

private:
    std::filesystem::path _path;
};

}  // namespace ink::test
