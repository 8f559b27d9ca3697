// Whole-file reading into memory the caller releases with UnloadFileData.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "raylib.h"

namespace {

// Reads a whole file by opening it, measuring it with a seek to the end, allocating a block and
// filling it in one read. The unique_ptr holding the FILE closes it through this functor on each
// return after a successful open, while the data block is a raw malloc pointer, freed by hand when
// the read fails.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Size of an open file in bytes, or -1 when it cannot be told.
long file_size(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(file);
    std::rewind(file);
    return size;
}

}  // namespace

unsigned char* LoadFileData(const char* fileName, int* dataSize) {
    int ignored = 0;
    int& size_out = dataSize != nullptr ? *dataSize : ignored;
    size_out = 0;
    if (fileName == nullptr) {
        TraceLog(LOG_WARNING, "FILEIO: File name provided is not valid");
        return nullptr;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName, "rb"));
    if (!file) {
        TraceLog(LOG_WARNING, "FILEIO: [%s] Failed to open file", fileName);
        return nullptr;
    }
    const long size = file_size(file.get());
    // Covers -1 from file_size, an empty file, and sizes that would not fit the int handed back
    // through dataSize.
    if (size <= 0 || size > INT_MAX) {
        TraceLog(LOG_WARNING, "FILEIO: [%s] Failed to read file", fileName);
        return nullptr;
    }
    auto* data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    if (data == nullptr) return nullptr;
    const size_t read = std::fread(data, 1, static_cast<size_t>(size), file.get());
    if (read == 0) {  // a directory, or a read error
        std::free(data);
        TraceLog(LOG_WARNING, "FILEIO: [%s] Failed to read file", fileName);
        return nullptr;
    }
    if (read != static_cast<size_t>(size))
        TraceLog(LOG_WARNING, "FILEIO: [%s] File partially loaded (%i bytes out of %i)", fileName,
                 static_cast<int>(read), static_cast<int>(size));
    else
        TraceLog(LOG_INFO, "FILEIO: [%s] File loaded successfully", fileName);
    // Set only on success, so a null result goes with size 0. After a short read this is the
    // smaller count, and the bytes beyond it are uninitialised.
    size_out = static_cast<int>(read);
    return data;
}

void UnloadFileData(unsigned char* data) {
    std::free(data);
}
