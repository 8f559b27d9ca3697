/*
 * Collects the parts of a story in separate tables and joins them into one byte vector on output.
 * Texts go into one string with a hash index beside it, instructions go straight into the code
 * buffer, and containers also leave entries in the map and hash tables. A parameter that names a
 * label is stored as zero with a patch, and is filled in once the code stands in the finished
 * file. Output runs through `header_sections`, then the code, then `resolve_labels`. The two
 * retract methods depend on the last instruction and last placement offsets, which the emitting
 * and placing methods keep up to date.
 */
#include "story_format/story_writer.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "story_format/file_layout.h"
#include "story_format/little_endian.h"
#include "story_format/name_hash.h"

namespace ink::story_format {

namespace {

constexpr std::uint32_t terminator = section_terminator;

// The index fills the low half and the value the high half: index 2 with value 3 gives 0x00030002.
// Going through 16 bits first stops a negative index from spreading its sign over the value, so
// {-1, 0} gives 0x0000FFFF.
std::uint32_t packed(flag_word word) {
    return static_cast<std::uint16_t>(word.list_index) |
           (static_cast<std::uint32_t>(static_cast<std::uint16_t>(word.value)) << 16);
}

}  // namespace

std::uint32_t story_writer::add_string(std::string_view text) {
    if (text.empty()) {
        // Any string's terminator reads as the empty text; the section's own
        // final zero moves as strings are added, so it cannot be used.
        if (_strings.empty()) add_string(" ");
        // The first text stays at offset 0, so its length is the offset of its terminator and
        // later additions do not change it: 5 after "Hello", 1 after the lone space.
        return static_cast<std::uint32_t>(std::strlen(_strings.c_str()));
    }
    // Growing comes before the probe because it would invalidate `slot`, and because probing needs
    // a table with a free slot. The 33rd text makes 66 > 64 and doubles the table to 128.
    if ((_string_count + 1) * 2 > _string_index.size()) grow_string_index();
    const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>{}(text));
    string_slot& slot = _string_index[string_slot_of(text, hash)];
    // A stored text holds no zero, so one that matches it holds none either:
    // only a new text needs looking through.
    if (slot.offset != 0) return slot.offset - 1;
    if (text.find('\0') != std::string_view::npos) throw std::logic_error("story strings cannot contain a zero byte");
    auto offset = static_cast<std::uint32_t>(_strings.size());
    _strings.append(text);
    _strings.push_back('\0');
    // The offset is stored plus one because zero marks a free slot; the very first text, at offset
    // 0, is stored as 1.
    slot = {hash, offset + 1};
    ++_string_count;
    return offset;
}

// Walks from the hash's home slot, wrapping at the end, until it meets the text or a free slot. It
// ends because the table is never more than half full, and the mask works only while the size is a
// power of two.
std::size_t story_writer::string_slot_of(std::string_view text, std::uint32_t hash) const {
    const std::size_t mask = _string_index.size() - 1;
    std::size_t i = hash & mask;
    for (;; i = (i + 1) & mask) {
        const string_slot& slot = _string_index[i];
        if (slot.offset == 0) return i;
        // Stored texts hold no zero: one that matches `text` and then ends
        // where `text` does is `text`.
        const std::size_t start = slot.offset - 1;
        // The bound is tested before the terminator is read, so a long text cannot read past the
        // end. The terminator test turns away prefixes: "Hell" meets the 'o' of a stored "Hello".
        if (slot.hash == hash && start + text.size() < _strings.size() && _strings[start + text.size()] == '\0' &&
            std::memcmp(_strings.data() + start, text.data(), text.size()) == 0) {
            return i;
        }
    }
}

// Reinserts by the stored hashes without reading any text. The entries are already distinct, so
// the first free slot will do. Starting at 64 and doubling keeps the size a power of two.
void story_writer::grow_string_index() {
    std::vector<string_slot> old = std::move(_string_index);
    _string_index.assign(std::max<std::size_t>(64, old.size() * 2), string_slot{});
    const std::size_t mask = _string_index.size() - 1;
    for (const string_slot& slot : old) {
        if (slot.offset == 0) continue;
        std::size_t i = slot.hash & mask;
        while (_string_index[i].offset != 0) i = (i + 1) & mask;
        _string_index[i] = slot;
    }
}

std::int16_t story_writer::add_list(std::string_view name, std::initializer_list<list_flag_definition> flags) {
    return add_list(name, std::span<const list_flag_definition>(flags.begin(), flags.size()));
}

std::int16_t story_writer::add_list(std::string_view name, std::span<const list_flag_definition> flags) {
    // A list's name is stored with its first flag, so a list needs one.
    if (flags.empty()) throw std::logic_error("a list needs at least one flag");
    // The highest index is then 32766, for which `empty_of` gives -32768, the lowest value 16 bits
    // can hold.
    if (_lists.size() >= 0x7FFF) throw std::logic_error("too many lists");
    // Each value must be strictly above the one before it, so equal values are refused too.
    for (std::size_t i = 1; i < flags.size(); ++i) {
        if (flags[i].value <= flags[i - 1].value) throw std::logic_error("list flag values must rise");
    }
    _lists.push_back({std::string(name), {flags.begin(), flags.end()}});
    return static_cast<std::int16_t>(_lists.size() - 1);
}

// When two lists share a name, the first one defined is found.
std::int16_t story_writer::list_index(std::string_view list) const {
    for (std::size_t i = 0; i < _lists.size(); ++i) {
        if (_lists[i].name == list) return static_cast<std::int16_t>(i);
    }
    throw std::logic_error("no list named " + std::string(list));
}

flag_word story_writer::flag(std::string_view list, std::string_view flag) const {
    std::int16_t index = list_index(list);
    for (const auto& definition : _lists[static_cast<std::size_t>(index)].flags) {
        if (definition.name == flag) return {index, definition.value};
    }
    throw std::logic_error("list " + std::string(list) + " has no flag " + std::string(flag));
}

// List 0 becomes -2 and list 1 becomes -3. This leaves -1 for the empty list that belongs to no
// list.
flag_word story_writer::empty_of(std::string_view list) const {
    return {static_cast<std::int16_t>(-list_index(list) - 2), 0};
}

std::int32_t story_writer::add_initial_list(std::span<const flag_word> words) {
    std::vector<flag_word> stored(words.begin(), words.end());
    // An empty run would end the section; list index -1 adds nothing.
    if (stored.empty()) stored.push_back({-1, 0});
    // Only {-1, -1} packs to the terminator. The check comes before the list is stored, so a
    // refused list takes no id.
    for (flag_word word : stored) {
        if (packed(word) == terminator) throw std::logic_error("the word FF FF FF FF ends a list and cannot be stored");
    }
    _initial_lists.push_back(std::move(stored));
    return static_cast<std::int32_t>(_initial_lists.size() - 1);
}

std::int32_t story_writer::add_initial_list(std::initializer_list<flag_word> words) {
    return add_initial_list(std::span<const flag_word>(words.begin(), words.size()));
}

label story_writer::make_label() {
    _labels.push_back(unplaced);
    return {static_cast<std::uint32_t>(_labels.size() - 1)};
}

// A label is placed once, and may be placed at the very end of the code. Recording the offset in
// `_last_place` keeps the retract methods from cutting away code just before a label, which would
// leave the label past the end.
void story_writer::place(label target) {
    if (target.index >= _labels.size()) throw std::logic_error("label of another writer");
    if (_labels[target.index] != unplaced) throw std::logic_error("label placed twice");
    _labels[target.index] = here();
    _last_place = here();
}

bool story_writer::retract_jump(label target) {
    if (_last_instruction == unplaced || _last_place == here() || _patches.empty()) return false;
    // `emit_raw` does not move `_last_instruction`, so raw bytes added since then make this
    // distance too large and the jump stays.
    if (here() - _last_instruction != instruction_size(Command::DIVERT)) return false;
    if (_code.byte_at(_last_instruction) != static_cast<std::uint8_t>(Command::DIVERT) ||
        _code.byte_at(_last_instruction + 1) != 0) {
        return false;
    }
    const patch& last = _patches.back();
    // The newest patch must belong to this very instruction. A DIVERT given a plain number has no
    // patch and is not taken back.
    if (last.at != _last_instruction + 2 || last.target.index != target.index) return false;
    // The patch goes with the code; left behind, it would overwrite whatever is emitted at that
    // offset next.
    _patches.pop_back();
    _code.truncate(_last_instruction);
    // The start of the instruction before is not known, so a second retraction fails until
    // something else is emitted.
    _last_instruction = unplaced;
    return true;
}

// Commands with a parameter are refused, and only those can have a patch, so cutting the code is
// enough here.
bool story_writer::retract(Command command) {
    if (has_parameter(command) || _last_instruction == unplaced || _last_place == here()) return false;
    if (here() - _last_instruction != instruction_size(command)) return false;
    if (_code.byte_at(_last_instruction) != static_cast<std::uint8_t>(command)) return false;
    _code.truncate(_last_instruction);
    _last_instruction = unplaced;
    return true;
}

label story_writer::here_label() {
    label result = make_label();
    place(result);
    return result;
}

// Writes the command byte, the flags byte and, if the command has one, the 4-byte parameter. The
// start offset is taken before the buffer grows, since the retract methods measure from it.
void story_writer::append_instruction(Command command, std::uint8_t flags, std::uint32_t parameter) {
    _last_instruction = here();
    const bool with_parameter = has_parameter(command);
    std::uint8_t* at =
        _code.append(with_parameter ? instruction_header_size + parameter_size : instruction_header_size);
    at[0] = static_cast<std::uint8_t>(command);
    at[1] = flags;
    if (with_parameter) store_word(at + instruction_header_size, parameter);
}

void story_writer::emit(Command command, std::uint8_t flags) {
    if (has_parameter(command)) throw std::logic_error("this command needs a parameter");
    append_instruction(command, flags);
}

void story_writer::emit(Command command, std::uint32_t parameter, std::uint8_t flags) {
    if (!has_parameter(command)) throw std::logic_error("this command takes no parameter");
    // An instruction emitted directly would have no container map entry and would not be matched
    // against `_open`.
    if (command == Command::START_CONTAINER || command == Command::END_CONTAINER)
        throw std::logic_error("containers are written by begin_container and end_container");
    append_instruction(command, flags, parameter);
}

// The cast keeps the bit pattern: -1 is stored as 0xFFFFFFFF.
void story_writer::emit_int(std::int32_t number, std::uint8_t flags) {
    emit(Command::INT, static_cast<std::uint32_t>(number), flags);
}

void story_writer::emit_float(float number, std::uint8_t flags) {
    std::uint32_t bits;
    std::memcpy(&bits, &number, sizeof bits);
    emit(Command::FLOAT, bits, flags);
}

// Writes zero as a placeholder and notes where it lies. The parameter is the last four bytes: an
// instruction at 10 ends at 16, so the patch is at 12. If `emit` throws, no patch is recorded.
void story_writer::emit(Command command, label target, std::uint8_t flags) {
    if (target.index >= _labels.size()) throw std::logic_error("label of another writer");
    emit(command, std::uint32_t{0}, flags);
    _patches.push_back({here() - 4, target});
}

void story_writer::emit_raw(std::span<const std::uint8_t> bytes) {
    _code.append_bytes(bytes);
}

// Checks only that the bytes exist, so the caller must pass the start of an instruction that has a
// parameter. On one emitted with a label, the label's offset replaces this value on output.
void story_writer::set_parameter(std::uint32_t instruction, std::uint32_t parameter) {
    if (instruction + instruction_header_size + parameter_size > _code.size()) {
        throw std::logic_error("no instruction with a parameter at this offset");
    }
    _code.store_word(instruction + instruction_header_size, parameter);
}

// The name's label and the map entry are both taken before the instruction is appended, so both
// point at START_CONTAINER. An outer container around an empty inner one gives the (offset, id)
// entries (0, 0), (6, 1), (12, 1), (18, 0).
std::uint32_t story_writer::begin_container(std::string_view name, std::uint8_t flags) {
    std::uint32_t id = _next_container_id++;
    if (!name.empty()) _hashes.push_back({name_hash(name), here_label()});
    _map.push_back({here(), id});
    append_instruction(Command::START_CONTAINER, flags, id);
    _open.push_back({id, flags});
    return id;
}

void story_writer::end_container() {
    if (_open.empty()) throw std::logic_error("no container is open");
    open_container closing = _open.back();
    _open.pop_back();
    _map.push_back({here(), closing.id});
    append_instruction(Command::END_CONTAINER, closing.flags, closing.id);
}

// The label may still be unplaced here; its offset is looked up when the container tables are
// written.
void story_writer::add_name(std::string_view name, label target) {
    if (target.index >= _labels.size()) throw std::logic_error("label of another writer");
    _hashes.push_back({name_hash(name), target});
}

void story_writer::reserve_container_slots(std::uint32_t slots) {
    _container_slots = std::max(_container_slots, slots);
}

// Indexes without a bounds check, because `emit` and `add_name` have already checked the label.
std::uint32_t story_writer::resolve(label target) const {
    std::uint32_t offset = _labels[target.index];
    if (offset == unplaced) throw std::logic_error("a label was used but never placed");
    return offset;
}

void story_writer::write_strings(std::vector<std::uint8_t>& out) const {
    out.insert(out.end(), _strings.begin(), _strings.end());
    out.push_back(0);  // the empty string that ends the section
}

// Each flag is a record of list index, value and name, with the list's name put before the name of
// its first flag only.
void story_writer::write_lists(std::vector<std::uint8_t>& out) const {
    for (std::size_t list = 0; list < _lists.size(); ++list) {
        bool first = true;
        for (const auto& definition : _lists[list].flags) {
            append_half(out, static_cast<std::uint16_t>(list));
            append_half(out, static_cast<std::uint16_t>(definition.value));
            if (first) append_text(out, _lists[list].name);
            append_text(out, definition.name);
            first = false;
        }
    }
    append_word(out, terminator);
    // Nothing is lost here: `header_sections` has already refused initial lists without
    // definitions.
    if (_lists.empty()) return;  // no instance section without definitions
    for (const auto& words : _initial_lists) {
        for (flag_word word : words) append_word(out, packed(word));
        append_word(out, terminator);
    }
    // Directly after the last list's terminator, this one reads as an empty run, which ends the
    // section.
    append_word(out, terminator);
}

void story_writer::write_containers(std::vector<std::uint8_t>& out) const {
    // The slot count, then both tables with their terminators.
    out.reserve(out.size() + 4 + (_map.size() + 1 + _hashes.size() + 1) * map_entry_size);
    // Ids 0 to 2 need 3 slots; a reservation of 10 raises the count to 10, and one of 2 changes
    // nothing.
    append_word(out, std::max(_container_slots, _next_container_id));
    for (const map_entry& entry : _map) {
        append_word(out, entry.offset);
        append_word(out, entry.id);
    }
    append_word(out, terminator);
    for (const hash_entry& entry : _hashes) {
        // This hash would read as the end of the table and hide the entries after it.
        if (entry.hash == terminator) throw std::logic_error("a name hashing to 0xFFFFFFFF cannot be listed");
        std::uint32_t offset = resolve(entry.target);
        // A label placed after the last instruction has an offset equal to the code size, which
        // names no instruction.
        if (offset >= _code.size()) throw std::logic_error("a named place must lie inside the instructions");
        append_word(out, entry.hash);
        append_word(out, offset);
    }
    append_word(out, terminator);
}

// At least the bytes the header sections take: the endian mark, both
// versions, the strings, the lists and the container tables.
std::size_t story_writer::header_size_bound() const {
    std::size_t size = 2 + 4 + 4 + _strings.size() + 1;
    for (const auto& list : _lists) {
        size += list.name.size() + 1;
        for (const auto& definition : list.flags) size += 4 + definition.name.size() + 1;
    }
    // The metadata terminator; the 4 added after the initial lists is counted even when there are
    // no lists and that section is left out, so the sum can exceed what is written.
    size += 4;
    for (const auto& words : _initial_lists) size += (words.size() + 1) * 4;
    size += 4;
    return size + 4 + (_map.size() + 1 + _hashes.size() + 1) * map_entry_size;
}

std::vector<std::uint8_t> story_writer::header_sections(std::size_t room_after) const {
    // Both checks come before anything is built, so `release_bytes` still has its whole content
    // when they throw.
    if (!_open.empty()) throw std::logic_error("a container was left open");
    if (!_initial_lists.empty() && _lists.empty()) throw std::logic_error("initial lists need list definitions");
    std::vector<std::uint8_t> out;
    out.reserve(header_size_bound() + room_after);
    append_half(out, native_endian_mark);  // little-endian, as the reader's own order
    append_word(out, _ink_version);
    append_word(out, supported_format_version);
    write_strings(out);
    write_lists(out);
    write_containers(out);
    return out;
}

std::vector<std::uint8_t> story_writer::bytes() const {
    return with_code(header_sections(_code.size()));
}

std::vector<std::uint8_t> story_writer::with_code(std::vector<std::uint8_t> head) const {
    // The code goes in as it is and its label parameters are resolved in
    // place: a large story's code is copied once, into a buffer of the
    // file's final size.
    const std::size_t code_start = head.size();
    // This fits in the room `header_sections` reserved, so the head is not moved.
    head.resize(code_start + _code.size());
    _code.copy_to(head.data() + code_start);
    resolve_labels(head, code_start);
    return head;
}

// Patch positions count from the start of the code, so `code_start` is added to them but not to
// the value. With a 100-byte head, a patch at 12 and a label at 40, bytes 112 to 115 receive 40.
void story_writer::resolve_labels(std::vector<std::uint8_t>& file, std::size_t code_start) const {
    for (const patch& p : _patches) store_word(file.data() + code_start + p.at, resolve(p.target));
}

// The header is built first because it reads the tables cleared below. Labels and patches stay
// until the code is in the file, as `resolve_labels` needs them.
std::vector<std::uint8_t> story_writer::release_bytes() {
    std::vector<std::uint8_t> out = header_sections(_code.size());
    // What only the header needed goes first, and each block of code as soon
    // as it is in the file, so that the largest moment is the code and the
    // file, nothing else.
    _strings = std::string();
    _string_index = {};
    _map = {};
    _hashes = {};
    // Must be read before `move_to` appends the code to `out`.
    const std::size_t code_start = out.size();
    _code.move_to(out);
    resolve_labels(out, code_start);
    *this = story_writer();
    return out;
}

void story_writer::write_file(const std::string& path) const {
    // The bytes are built before the file is opened, so a logic error leaves an existing file
    // untouched.
    std::vector<std::uint8_t> data = bytes();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // A failed open leaves the stream in a failed state through the write, so this one test covers
    // both.
    if (!file) throw std::runtime_error("Failed to write file: " + path);
}

}  // namespace ink::story_format
