// SourceWatch: notices when any file of a story changes on disk.
//
// It remembers, for each file it watches, whether the file was there, its
// modification time and its size, and `changed` compares them with what the
// file system says now. Polling a handful of files costs a few system calls,
// so the preview asks every few frames and needs no notification service.
// The size is compared as well as the time because a file system may keep
// times coarser than two quick saves; a file that appears or disappears is a
// change too.
//
// The compiler reads the files after the watch has seen them, never before:
// the preview marks them seen, compiles, then watches the files that compile
// read, so an edit saved while it compiled is still noticed next time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace preview {

class SourceWatch {
public:
    // Watches exactly `files` from now on. A file already watched keeps the
    // stamp it had, so that a change since then is still seen; the others
    // are taken as they are now.
    void watch(const std::vector<std::filesystem::path>& files);
    // Takes every watched file as it is now.
    void mark_seen();
    // Whether any watched file differs from when `watch` last saw it.
    bool changed() const;

private:
    struct Stamp {
        bool exists = false;
        std::filesystem::file_time_type modified{};
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stamp_of(const std::filesystem::path& file);

    std::vector<std::filesystem::path> files_;
    std::vector<Stamp> stamps_;  // one per element of files_
};

}  // namespace preview
