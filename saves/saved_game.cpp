/*
 * Turns a passage and a runner snapshot into a hashed byte image and back, and moves that image to
 * and from disk. Saving encodes in memory, writes a temporary file and renames it into place.
 * Resuming reads the file, checks the header, parses the body and hands the state bytes to the
 * story. Damage found while decoding is thrown as unusable_save, which resume_saved_game turns
 * into a message and an empty result. The encoder and the decoder each spell out the field order,
 * so they must change together.
 */
#include "saves/saved_game.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <span>
#include <system_error>

#include "story_format/content_hash.h"

namespace fernhollow::saves {
namespace {

// An array of four chars with no terminating zero, so sizeof magic is exactly the number of bytes
// stored.
constexpr char magic[4] = {'F', 'H', 'S', 'G'};
constexpr std::uint32_t format_version = 1;
constexpr std::size_t header_size = 16;

// Writes the low `size` bytes of `number`, lowest first, whatever the machine's own byte order:
// 258 in 4 bytes becomes 2, 1, 0, 0.
void put(std::vector<std::uint8_t>& out, std::uint64_t number, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
}

void put_text(std::vector<std::uint8_t>& out, const std::string& text) {
    put(out, text.size(), 4);
    out.insert(out.end(), text.begin(), text.end());
}

// Reads the fields of a saved game, never past the end of its bytes.
class field_reader {
public:
    field_reader(const std::vector<std::uint8_t>& bytes, std::size_t at) : _bytes(bytes), _at(at) {}

    std::uint64_t number(std::size_t size) {
        need(size);
        std::uint64_t value = 0;
        // The byte is widened to 64 bits before the shift, since an int could not be shifted by up
        // to 56.
        for (std::size_t i = 0; i < size; ++i) value |= std::uint64_t{_bytes[_at + i]} << (8 * i);
        _at += size;
        return value;
    }
    std::string text() {
        const std::uint64_t length = number(4);
        // Checked before the string is built, so a corrupt length neither allocates memory nor
        // reads beyond the bytes.
        need(length);
        std::string value(reinterpret_cast<const char*>(_bytes.data() + _at), length);
        _at += length;
        return value;
    }
    // Takes the final field, which must fill what is left exactly: with 10 bytes left, a length of
    // 12 is refused as truncated and a length of 8 as having bytes after the end.
    std::vector<std::uint8_t> rest(std::uint64_t length) {
        need(length);
        std::vector<std::uint8_t> value(_bytes.begin() + static_cast<std::ptrdiff_t>(_at), _bytes.end());
        if (value.size() != length) throw unusable_save("the save file has bytes after its end");
        _at = _bytes.size();
        return value;
    }
    std::size_t left() const { return _bytes.size() - _at; }

private:
    // Compares with what is left instead of adding `count` to the position, because a 64-bit
    // length taken from the file could wrap the sum.
    void need(std::uint64_t count) const {
        if (count > left()) throw unusable_save("the save file is truncated");
    }

    // Held by reference, so the vector must outlive the reader.
    const std::vector<std::uint8_t>& _bytes;
    std::size_t _at;
};

[[noreturn]] void refuse_write(const std::filesystem::path& file, int error) {
    throw std::runtime_error("Cannot write the save file " + file.string() + ": " + std::strerror(error));
}

// Writes all of `bytes` to a new file `temporary` and flushes it to the disk.
void write_durably(const std::filesystem::path& temporary, const std::vector<std::uint8_t>& bytes) {
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) refuse_write(temporary, errno);
    std::size_t written = 0;
    int error = 0;
    while (written < bytes.size() && error == 0) {
        const ssize_t step = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        // An interrupted write leaves both `error` and `written` as they were, so the loop tries
        // the same bytes again; a short write goes on with the rest.
        if (step < 0 && errno != EINTR) error = errno;
        if (step > 0) written += static_cast<std::size_t>(step);
    }
    if (error == 0 && ::fsync(descriptor) != 0) error = errno;
    // The descriptor is closed even after a failure, but an earlier error is the one reported.
    if (::close(descriptor) != 0 && error == 0) error = errno;
    if (error == 0) return;
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    refuse_write(temporary, error);
}

// Makes a rename inside `folder` last through a power cut; best effort, as
// not every file system lets a folder be flushed.
void flush_folder(const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, which here means the current folder.
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

}  // namespace

std::vector<std::uint8_t> encode_saved_game(const saved_game& game) {
    std::vector<std::uint8_t> out(magic, magic + sizeof magic);
    put(out, format_version, 4);
    put(out, 0, 8);  // the hash, once the rest is written
    put(out, game.passage.size(), 4);
    for (const saved_line& line : game.passage) {
        put_text(out, line.text);
        put(out, line.tags.size(), 4);
        for (const std::string& tag : line.tags) put_text(out, tag);
    }
    put(out, game.state.size(), 8);
    out.insert(out.end(), game.state.begin(), game.state.end());
    const std::uint64_t hash = ink::story_format::content_hash(std::span(out).subspan(header_size));
    // Fills bytes 8 to 15, reserved above as zeros; the hash starts at byte 16, so this does not
    // change what it covers.
    for (std::size_t i = 0; i < 8; ++i) out[8 + i] = static_cast<std::uint8_t>(hash >> (8 * i));
    return out;
}

saved_line next_line(ink::runtime::runner_interface& runner) {
    saved_line line{runner.getline(), {}};
    for (std::uint32_t i = 0; i < runner.num_tags(); ++i) {
        const char* tag = runner.get_tag(i);
        // A std::string cannot be built from a null pointer, so a null tag is recorded as an empty
        // one.
        line.tags.emplace_back(tag == nullptr ? "" : tag);
    }
    return line;
}

saved_game decode_saved_game(const std::vector<std::uint8_t>& bytes) {
    // A file shorter than the magic skips this test and is reported as truncated by the next one.
    if (bytes.size() >= sizeof magic && std::memcmp(bytes.data(), magic, sizeof magic) != 0)
        throw unusable_save("the file is not a saved game");
    if (bytes.size() < header_size) throw unusable_save("the save file is truncated");
    field_reader header(bytes, sizeof magic);
    const std::uint64_t version = header.number(4);
    // Tested before the hash, so a file with another version number is reported as such and not as
    // corrupt.
    if (version != format_version)
        throw unusable_save("the save file has format version " + std::to_string(version) +
                            "; this player reads version " + std::to_string(format_version));
    if (header.number(8) != ink::story_format::content_hash(std::span(bytes).subspan(header_size)))
        throw unusable_save("the save file is corrupt");
    field_reader in(bytes, header_size);
    saved_game game;
    const std::uint64_t lines = in.number(4);
    // The count reserves nothing up front; if it is too large, the reader throws once the bytes
    // run out.
    for (std::uint64_t i = 0; i < lines; ++i) {
        saved_line line{in.text(), {}};
        const std::uint64_t tags = in.number(4);
        for (std::uint64_t t = 0; t < tags; ++t) line.tags.push_back(in.text());
        game.passage.push_back(std::move(line));
    }
    game.state = in.rest(in.number(8));
    return game;
}

void write_saved_game(const std::filesystem::path& file, const saved_game& game) {
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    write_durably(temporary, encode_saved_game(game));
    std::error_code failure;
    // The temporary file lies in the same folder, so the rename stays within one file system and
    // can replace the old save in a single step.
    std::filesystem::rename(temporary, file, failure);
    if (failure) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        refuse_write(file, failure.value());
    }
    flush_folder(file.parent_path());
}

std::optional<saved_game> read_saved_game(const std::filesystem::path& file) {
    std::error_code failure;
    // Only a definite "no such file" counts as no save; if the lookup itself fails, control goes
    // on to the open below.
    if (!std::filesystem::exists(file, failure) && !failure) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) throw unusable_save("the save file cannot be read");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw unusable_save("the save file cannot be read");
    return decode_saved_game(bytes);
}

std::filesystem::path unusable_path(const std::filesystem::path& file) {
    std::filesystem::path kept = file;
    kept += ".unusable";
    return kept;
}

std::optional<resumed_game> resume_saved_game(ink::runtime::story& story, const std::filesystem::path& file,
                                              std::ostream& errors) {
    std::string why;
    try {
        std::optional<saved_game> game = read_saved_game(file);
        if (!game) return std::nullopt;
        ink::runtime::loaded_snapshot loaded = story.load_snapshot(game->state);
        return resumed_game{std::move(loaded), std::move(game->passage), std::move(game->state)};
    } catch (const std::runtime_error& failure) {
        why = failure.what();
    }
    const std::filesystem::path kept = unusable_path(file);
    std::error_code failure;
    std::filesystem::rename(file, kept, failure);
    errors << "The save file " << file.string() << " cannot be used (" << why << "); ";
    if (failure)
        errors << "it could not be kept as " << kept.string() << " (" << failure.message() << ")";
    else
        errors << "it is kept as " << kept.string();
    errors << " and the story starts at the beginning.\n";
    return std::nullopt;
}

}  // namespace fernhollow::saves
