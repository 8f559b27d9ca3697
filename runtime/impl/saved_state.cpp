// The saved-state envelope, and the two ends of the facility: a runner's
// `create_snapshot` and the story's `load_snapshot`.

#include "runtime/impl/saved_state.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "runtime/impl/globals_impl.h"
#include "runtime/impl/runner_impl.h"
#include "runtime/impl/snapshot_record.h"
#include "runtime/impl/story_impl.h"

namespace ink::runtime::internal {

namespace {

constexpr char magic[4] = {'F', 'H', 'S', 'S'};

[[noreturn]] void refuse(const std::string& why) {
    throw std::runtime_error(why);
}

}  // namespace

// The order and widths of these puts are the format that `saved_state_payload` reads back. They
// add up to 4 + 4 + 8 + 8 + 8 = 32 bytes, exactly `saved_state_header_size`. The writer does not
// check bounds, so a new field needs a larger size and a new version.
std::vector<std::uint8_t> saved_state_header(std::uint64_t story_hash, std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> header(saved_state_header_size);
    record_writer out(header.data());
    out.put_bytes(magic, sizeof magic);
    out.put(saved_state_version);
    out.put(story_hash);
    out.put(static_cast<std::uint64_t>(payload.size()));
    out.put(content_hash(payload));
    return header;
}

std::span<const std::uint8_t> saved_state_payload(std::span<const std::uint8_t> bytes, std::uint64_t story_hash) {
    // Tested before the length, so that a short file of another kind is reported as foreign rather
    // than truncated. Fewer than four bytes cannot be compared and fall to the next check.
    if (bytes.size() >= sizeof magic && std::memcmp(bytes.data(), magic, sizeof magic) != 0)
        refuse("Not a saved state of this player");
    if (bytes.size() < saved_state_header_size) refuse("Saved state is truncated");
    record_reader in(bytes.data() + sizeof magic, bytes.data() + saved_state_header_size);
    const auto version = in.get<std::uint32_t>();
    if (version != saved_state_version)
        refuse("Saved state has format version " + std::to_string(version) + "; this player reads version " +
               std::to_string(saved_state_version));
    if (in.get<std::uint64_t>() != story_hash) refuse("Saved state belongs to another story");
    const auto length = in.get<std::uint64_t>();
    const auto checksum = in.get<std::uint64_t>();
    const std::span<const std::uint8_t> payload = bytes.subspan(saved_state_header_size);
    // The stated length is compared both ways to tell a cut state from one with extra bytes: with
    // 100 payload bytes present, a stated 120 means truncated and 90 means trailing bytes. The
    // checksum comes last because it covers exactly the stated payload.
    if (length > payload.size()) refuse("Saved state is truncated");
    if (length < payload.size()) refuse("Saved state is corrupt: bytes after its end");
    if (content_hash(payload) != checksum) refuse("Saved state is corrupt: its checksum does not match");
    return payload;
}

std::unique_ptr<snapshot> runner_impl::create_snapshot() const {
    if (_store == nullptr || !_globals) throw std::runtime_error("A runner needs a global store of its story");
    if (_host_calls != 0 || store().notifying())
        throw std::runtime_error("A saved state cannot be taken while the story calls host code");
    // The globals go first because loading needs a filled store before it can build the runner on
    // it.
    const auto record = [this](unsigned char* at) {
        record_writer out(at);
        store().snap(out);
        snap(out);
        return out.written();
    };
    // The first pass, without a buffer, only yields the size; the second fills the vector. Both
    // must produce the same number of bytes, so nothing may change the runner or store between
    // them.
    std::vector<std::uint8_t> payload(record(nullptr));
    record(payload.data());
    std::vector<std::uint8_t> bytes = saved_state_header(_story.file_hash(), payload);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return std::make_unique<saved_state>(std::move(bytes));
}

loaded_snapshot story_impl::load_snapshot(std::span<const std::uint8_t> bytes) {
    return load_snapshot(bytes, runner_impl::unlimited_steps);
}

loaded_snapshot story_impl::load_snapshot(std::span<const std::uint8_t> bytes, std::uint64_t step_limit) {
    const std::span<const std::uint8_t> payload = saved_state_payload(bytes, file_hash());
    // Header failures are thrown outside this block and keep their own wording. A runtime error
    // while decoding, including the leftover check below, gets the "corrupt" prefix; other
    // exception types pass through unchanged.
    try {
        record_reader in(payload.data(), payload.data() + payload.size());
        auto store = std::make_unique<globals_impl>(*this);
        store->snap_load(in);
        globals shared(block(), std::move(store));
        auto reader = std::make_unique<runner_impl>(*this, shared, step_limit);
        reader->snap_load(in);
        if (in.remaining() != 0) refuse("bytes left after the runner");
        return loaded_snapshot{std::move(shared), runner(block(), std::move(reader))};
    } catch (const std::runtime_error& failure) {
        refuse(std::string("Saved state is corrupt: ") + failure.what());
    }
}

// Hashes the whole story file on the first call and keeps the result, so the story data must not
// change afterwards.
std::uint64_t story_impl::file_hash() const {
    if (!_file_hash) _file_hash = content_hash(std::span<const std::uint8_t>(data(), length()));
    return *_file_hash;
}

}  // namespace ink::runtime::internal
