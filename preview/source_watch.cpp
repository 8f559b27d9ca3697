/*
 * Compares stored file stamps with fresh ones, keeping `files_` and `stamps_` parallel so that one
 * index serves both.
 */
#include "preview/source_watch.h"

#include <algorithm>
#include <system_error>

namespace preview {

SourceWatch::Stamp SourceWatch::stamp_of(const std::filesystem::path& file) {
    std::error_code failure;
    Stamp stamp;
    stamp.modified = std::filesystem::last_write_time(file, failure);
    // A failure in either query gives the default stamp, so a file that vanishes between the two
    // equals one that was not there, and no half-filled stamp is returned.
    if (failure) return Stamp{};
    stamp.size = std::filesystem::file_size(file, failure);
    if (failure) return Stamp{};
    stamp.exists = true;
    return stamp;
}

void SourceWatch::watch(const std::vector<std::filesystem::path>& files) {
    std::vector<Stamp> stamps;
    for (const std::filesystem::path& file : files) {
        const auto known = std::find(files_.begin(), files_.end(), file);
        stamps.push_back(known == files_.end() ? stamp_of(file)
                                               : stamps_[static_cast<std::size_t>(known - files_.begin())]);
    }
    // Replaced only now, because the loop above finds the old stamps through `files_`.
    files_ = files;
    stamps_ = std::move(stamps);
}

void SourceWatch::mark_seen() {
    for (std::size_t i = 0; i < files_.size(); ++i) stamps_[i] = stamp_of(files_[i]);
}

bool SourceWatch::changed() const {
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (!(stamp_of(files_[i]) == stamps_[i])) return true;
    }
    return false;
}

}  // namespace preview
