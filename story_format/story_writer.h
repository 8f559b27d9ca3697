#pragma once
// story_writer: builds a complete story file in the runtime's binary format.
//
// The writer is the back end of the ink compiler and the way tests make
// fixtures. It collects, in any order:
// - strings, deduplicated, each addressed by its byte offset in the string
//   section (`add_string`);
// - list definitions (`add_list`) and the story's initial list values
//   (`add_initial_list`);
// - instructions, appended in address order (`emit`), whose parameters may
//   name a `label` placed before or after them (`place`); labels resolve to
//   instruction offsets when the file is written;
// - containers, opened and closed around instructions (`begin_container`,
//   `end_container`): each START_CONTAINER and END_CONTAINER gets a container
//   map entry, in address order, and a named container also a hash-table
//   entry under the `name_hash` of its name.
// `bytes()` lays all of it out: header, strings, list metadata, list
// instances, container slot count, container map, hash table, instructions.
//
// Misuse (an unplaced label, a container left open, an unknown list name)
// throws std::logic_error: the writer never emits a file the loader rejects
// unless asked to through `emit_raw`.
//
// Example: a story that prints one line and ends.
//   story_writer w;
//   auto root = w.begin_container("root", CommandFlag::CONTAINER_MARKER_TRACK_VISITS);
//   w.emit(Command::STR, w.add_string("Hello"));
//   w.emit(Command::NEWLINE);
//   w.emit(Command::END);
//   w.end_container();
//   std::vector<std::uint8_t> file = w.bytes();

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "story_format/code_buffer.h"
#include "story_format/command.h"
#include "story_format/file_layout.h"

namespace ink::story_format {

// A place in the instruction section that instructions can refer to before
// it is known. Made by `make_label`, fixed by `place`.
struct label {
    std::uint32_t index = 0;
};

// One flag word of the list sections: a list index and a stored value.
struct flag_word {
    std::int16_t list_index = 0;
    std::int16_t value = 0;
};

// A flag of a list definition: its name and stored value (values rise with
// the position inside a list).
struct list_flag_definition {
    std::string name;
    std::int16_t value = 0;
};

class story_writer {
public:
    story_writer() = default;

    // ---- Header ----
    void set_ink_version(std::uint32_t version) { _ink_version = version; }

    // ---- Strings ----
    // Offset of `text` in the string section, adding it the first time.
    // Text must not contain a zero byte. The empty text is the terminator of
    // an existing string (a lone space is added when there is none yet).
    std::uint32_t add_string(std::string_view text);

    // ---- Lists ----
    // Defines a list; returns its index (0, 1, 2, ... in call order).
    std::int16_t add_list(std::string_view name, std::initializer_list<list_flag_definition> flags);
    std::int16_t add_list(std::string_view name, std::span<const list_flag_definition> flags);
    // The word of flag `flag` of list `list` (looked up by name).
    flag_word flag(std::string_view list, std::string_view flag) const;
    // The word of an empty list that still belongs to list `list`.
    flag_word empty_of(std::string_view list) const;
    // Adds an initial list value; its id is the return value (0, 1, 2, ...).
    // An empty span adds a list that belongs to no list.
    std::int32_t add_initial_list(std::span<const flag_word> words);
    std::int32_t add_initial_list(std::initializer_list<flag_word> words);

    // ---- Labels ----
    label make_label();
    // Fixes `target` at the current instruction offset.
    void place(label target);
    // A label placed here.
    label here_label();
    // Current end of the instruction section, in bytes.
    std::uint32_t here() const { return static_cast<std::uint32_t>(_code.size()); }

    // ---- Instructions ----
    // Commands without a parameter.
    void emit(Command command, std::uint8_t flags = 0);
    void emit(Command command, CommandFlag flag) { emit(command, static_cast<std::uint8_t>(flag)); }
    // Commands with a 4-byte parameter (offsets, hashes, ids, integers).
    void emit(Command command, std::uint32_t parameter, std::uint8_t flags = 0);
    void emit(Command command, std::uint32_t parameter, CommandFlag flag) {
        emit(command, parameter, static_cast<std::uint8_t>(flag));
    }
    void emit_int(std::int32_t number, std::uint8_t flags = 0);
    void emit_float(float number, std::uint8_t flags = 0);
    // A command whose parameter is the instruction offset of `target`.
    void emit(Command command, label target, std::uint8_t flags = 0);
    void emit(Command command, label target, CommandFlag flag) {
        emit(command, target, static_cast<std::uint8_t>(flag));
    }
    // Bytes as given, unchecked: for fixtures of malformed instructions.
    void emit_raw(std::span<const std::uint8_t> bytes);
    // Takes back the instruction just emitted when it is `command` (one
    // without a parameter) and nothing was placed after it: for merging
    // instructions that cancel out. Returns whether it did.
    bool retract(Command command);
    // Takes back the instruction just emitted when it is an unconditional
    // DIVERT to `target` and nothing was placed after it: a jump to where the
    // flow goes next anyway. Returns whether it did.
    bool retract_jump(label target);
    // Rewrites the 4-byte parameter of the instruction emitted at `instruction`
    // (an offset `here()` returned before emitting it): for parameters known
    // only later, such as the id of a container emitted further on.
    void set_parameter(std::uint32_t instruction, std::uint32_t parameter);

    // ---- Containers ----
    // Opens a new container (START_CONTAINER with a new id and `flags`);
    // a non-empty `name` also goes into the hash table. Returns the id.
    std::uint32_t begin_container(std::string_view name = {}, std::uint8_t flags = 0);
    std::uint32_t begin_container(std::string_view name, CommandFlag flag) {
        return begin_container(name, static_cast<std::uint8_t>(flag));
    }
    // Closes the innermost open container (END_CONTAINER, same id and flags).
    void end_container();
    // Adds a hash-table entry for `name` at `target` (for names given to
    // places other than container starts).
    void add_name(std::string_view name, label target);
    // Makes the container slot count at least `slots` (ids beyond the map).
    void reserve_container_slots(std::uint32_t slots);

    // ---- Output ----
    // The complete file. Throws std::logic_error on an unplaced label or an
    // open container.
    std::vector<std::uint8_t> bytes() const;
    // The same file as bytes(), assembled as the code's blocks are freed one
    // by one, so that a large story's code is not held twice; the writer is
    // left empty.
    std::vector<std::uint8_t> release_bytes();
    // Writes bytes() to `path`; throws std::runtime_error when it cannot.
    void write_file(const std::string& path) const;

private:
    struct list_definition {
        std::string name;
        std::vector<list_flag_definition> flags;
    };
    struct map_entry {
        std::uint32_t offset;  // of the container instruction
        std::uint32_t id;
    };
    struct hash_entry {
        std::uint32_t hash;
        label target;
    };
    struct open_container {
        std::uint32_t id;
        std::uint8_t flags;
    };
    struct patch {
        std::uint32_t at;  // offset of the 4-byte parameter to fill in
        label target;
    };

    // Appends one instruction, with `parameter` when the command has one.
    void append_instruction(Command command, std::uint8_t flags, std::uint32_t parameter = 0);
    // The slot of `text` (whose hash has the low bits `hash`) in the string
    // index, or the free slot where it belongs.
    std::size_t string_slot_of(std::string_view text, std::uint32_t hash) const;
    void grow_string_index();
    std::int16_t list_index(std::string_view list) const;
    void write_strings(std::vector<std::uint8_t>& out) const;
    void write_lists(std::vector<std::uint8_t>& out) const;
    void write_containers(std::vector<std::uint8_t>& out) const;
    // The sections before the code, in a vector with room for `room_after`
    // more bytes, so that the code can follow without a second allocation.
    std::vector<std::uint8_t> header_sections(std::size_t room_after) const;
    std::size_t header_size_bound() const;
    std::vector<std::uint8_t> with_code(std::vector<std::uint8_t> head) const;
    // Fills in the label parameters of the code, which starts at `code_start` in `file`.
    void resolve_labels(std::vector<std::uint8_t>& file, std::size_t code_start) const;
    std::uint32_t resolve(label target) const;

    std::uint32_t _ink_version = default_ink_version;
    std::string _strings;  // every text with its zero, back to back
    // The texts of `_strings` by hash, so that asking for a known text copies
    // nothing and each text is held once: an open-addressed array, probed
    // linearly, a power of two in size and at most half full.
    struct string_slot {
        std::uint32_t hash = 0;    // the text hash's low bits
        std::uint32_t offset = 0;  // of the text in `_strings`, plus one; 0 for a free slot
    };
    std::vector<string_slot> _string_index;
    std::size_t _string_count = 0;
    std::vector<list_definition> _lists;
    std::vector<std::vector<flag_word>> _initial_lists;
    std::vector<std::uint32_t> _labels;  // offset per label; unplaced while `unplaced`
    std::vector<map_entry> _map;
    std::vector<hash_entry> _hashes;
    std::vector<open_container> _open;
    std::vector<patch> _patches;
    code_buffer _code;
    std::uint32_t _container_slots = 0;
    std::uint32_t _last_instruction = 0xFFFFFFFFu;  // offset of the last instruction emitted
    std::uint32_t _last_place = 0xFFFFFFFFu;        // offset a label was last placed at
    std::uint32_t _next_container_id = 0;
    static constexpr std::uint32_t unplaced = 0xFFFFFFFFu;
};

}  // namespace ink::story_format
