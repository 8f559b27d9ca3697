#pragma once
// The instruction set as data.
//
// An instruction is a command byte, a flag byte and, for the commands whose
// table entry says so, a 4-byte little-endian parameter: 6 bytes with a
// parameter, 2 without, no padding. `command_table` is the one list of
// commands, indexed by command number; the step, the trace, the story-file
// writer and the compiler all read it, so nothing else may repeat it.
//
// Commands 0..37 and 75..77 are executed by the step; 38..74, 78 and 79 are
// operators handed to the operator dispatcher (the last two came later, after
// the table's end, so that older story files keep their numbers). Numbers
// above 79 are not commands.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string_view>

namespace ink::story_format {

enum class Command : std::uint8_t {
    STR = 0,
    INT = 1,
    BOOL = 2,
    FLOAT = 3,
    VALUE_POINTER = 4,
    DIVERT_VAL = 5,
    LIST = 6,
    NEWLINE = 7,
    GLUE = 8,
    VOID = 9,
    TAG = 10,
    DIVERT = 11,
    DIVERT_TO_VARIABLE = 12,
    TUNNEL = 13,
    FUNCTION = 14,
    DONE = 15,
    END = 16,
    TUNNEL_RETURN = 17,
    FUNCTION_RETURN = 18,
    DEFINE_TEMP = 19,
    SET_VARIABLE = 20,
    START_EVAL = 21,
    END_EVAL = 22,
    OUTPUT = 23,
    POP = 24,
    DUPLICATE = 25,
    PUSH_VARIABLE_VALUE = 26,
    VISIT = 27,
    TURN = 28,
    READ_COUNT = 29,
    SEQUENCE = 30,
    SEED = 31,
    START_STR = 32,
    END_STR = 33,
    START_TAG = 34,
    END_TAG = 35,
    CHOICE = 36,
    THREAD = 37,
    // Operators: no parameter, no flags.
    LIST_RANGE = 38,
    ADD = 39,
    SUBTRACT = 40,
    DIVIDE = 41,
    MULTIPLY = 42,
    MOD = 43,
    RANDOM = 44,
    IS_EQUAL = 45,
    GREATER_THAN = 46,
    LESS_THAN = 47,
    GREATER_THAN_OR_EQUALS = 48,
    LESS_THAN_OR_EQUALS = 49,
    NOT_EQUAL = 50,
    AND = 51,
    OR = 52,
    MIN = 53,
    MAX = 54,
    HAS = 55,
    HASNT = 56,
    INTERSECTION = 57,
    LIST_INT = 58,
    NOT = 59,
    TILDE = 60,  // reserved: the dispatcher has no operation for it
    NEGATE = 61,
    LIST_COUNT = 62,
    LIST_MIN = 63,
    LIST_MAX = 64,
    READ_COUNT_VAR = 65,
    TURNS = 66,
    LIST_RANDOM = 67,
    FLOOR = 68,
    CEILING = 69,
    INT_CAST = 70,
    LIST_ALL = 71,
    LIST_INVERT = 72,
    LIST_VALUE = 73,
    CHOICE_COUNT = 74,
    START_CONTAINER = 75,
    END_CONTAINER = 76,
    CALL_EXTERNAL = 77,
    // Operators added after the end of the table.
    POW = 78,
    FLOAT_CAST = 79,
};

inline constexpr std::uint32_t command_count = 80;
inline constexpr Command first_operator = Command::LIST_RANGE;
inline constexpr Command last_operator = Command::CHOICE_COUNT;

// Bytes of an instruction without and with its parameter.
inline constexpr std::uint32_t instruction_header_size = 2;
inline constexpr std::uint32_t parameter_size = 4;

enum class Parameter : std::uint8_t {
    none,       // 2-byte instruction
    four_bytes  // 6-byte instruction
};

struct CommandInfo {
    Command command;
    std::string_view name;  // as printed by the trace
    Parameter parameter;
};

inline constexpr std::array<CommandInfo, command_count> command_table{{
    {Command::STR, "vm_STR", Parameter::four_bytes},
    {Command::INT, "vm_INT", Parameter::four_bytes},
    {Command::BOOL, "vm_BOOL", Parameter::four_bytes},
    {Command::FLOAT, "vm_FLOAT", Parameter::four_bytes},
    {Command::VALUE_POINTER, "vm_VALUE_POINTER", Parameter::four_bytes},
    {Command::DIVERT_VAL, "vm_DIVERT_VAL", Parameter::four_bytes},
    {Command::LIST, "vm_LIST", Parameter::four_bytes},
    {Command::NEWLINE, "\n", Parameter::none},
    {Command::GLUE, "<>", Parameter::none},
    {Command::VOID, "void", Parameter::none},
    {Command::TAG, "vm_TAG", Parameter::four_bytes},
    {Command::DIVERT, "vm_DIVERT", Parameter::four_bytes},
    {Command::DIVERT_TO_VARIABLE, "vm_DIVERT_TO_VARIABLE", Parameter::four_bytes},
    {Command::TUNNEL, "vm_TUNNEL", Parameter::four_bytes},
    {Command::FUNCTION, "vm_FUNCTION", Parameter::four_bytes},
    {Command::DONE, "done", Parameter::none},
    {Command::END, "end", Parameter::none},
    {Command::TUNNEL_RETURN, "->->", Parameter::none},
    {Command::FUNCTION_RETURN, "~ret", Parameter::none},
    {Command::DEFINE_TEMP, "vm_DEFINE_TEMP", Parameter::four_bytes},
    {Command::SET_VARIABLE, "vm_SET_VARIABLE", Parameter::four_bytes},
    {Command::START_EVAL, "ev", Parameter::none},
    {Command::END_EVAL, "/ev", Parameter::none},
    {Command::OUTPUT, "out", Parameter::none},
    {Command::POP, "pop", Parameter::none},
    {Command::DUPLICATE, "du", Parameter::none},
    {Command::PUSH_VARIABLE_VALUE, "vm_PUSH_VARIABLE_VALUE", Parameter::four_bytes},
    {Command::VISIT, "visit", Parameter::none},
    {Command::TURN, "turn", Parameter::none},
    {Command::READ_COUNT, "vm_READ_COUNT", Parameter::four_bytes},
    {Command::SEQUENCE, "seq", Parameter::none},
    {Command::SEED, "srnd", Parameter::none},
    {Command::START_STR, "str", Parameter::none},
    {Command::END_STR, "/str", Parameter::none},
    {Command::START_TAG, "#", Parameter::none},
    {Command::END_TAG, "/#", Parameter::none},
    {Command::CHOICE, "vm_CHOICE", Parameter::four_bytes},
    {Command::THREAD, "thread", Parameter::none},
    {Command::LIST_RANGE, "range", Parameter::none},
    {Command::ADD, "+", Parameter::none},
    {Command::SUBTRACT, "-", Parameter::none},
    {Command::DIVIDE, "/", Parameter::none},
    {Command::MULTIPLY, "*", Parameter::none},
    {Command::MOD, "%", Parameter::none},
    {Command::RANDOM, "rnd", Parameter::none},
    {Command::IS_EQUAL, "==", Parameter::none},
    {Command::GREATER_THAN, ">", Parameter::none},
    {Command::LESS_THAN, "<", Parameter::none},
    {Command::GREATER_THAN_OR_EQUALS, ">=", Parameter::none},
    {Command::LESS_THAN_OR_EQUALS, "<=", Parameter::none},
    {Command::NOT_EQUAL, "!=", Parameter::none},
    {Command::AND, "&&", Parameter::none},
    {Command::OR, "||", Parameter::none},
    {Command::MIN, "MIN", Parameter::none},
    {Command::MAX, "MAX", Parameter::none},
    {Command::HAS, "?", Parameter::none},
    {Command::HASNT, "!?", Parameter::none},
    {Command::INTERSECTION, "L^", Parameter::none},
    {Command::LIST_INT, "listInt", Parameter::none},
    {Command::NOT, "!", Parameter::none},
    {Command::TILDE, "~", Parameter::none},
    {Command::NEGATE, "_", Parameter::none},
    {Command::LIST_COUNT, "LIST_COUNT", Parameter::none},
    {Command::LIST_MIN, "LIST_MIN", Parameter::none},
    {Command::LIST_MAX, "LIST_MAX", Parameter::none},
    {Command::READ_COUNT_VAR, "readc", Parameter::none},
    {Command::TURNS, "turns", Parameter::none},
    {Command::LIST_RANDOM, "lrnd", Parameter::none},
    {Command::FLOOR, "FLOOR", Parameter::none},
    {Command::CEILING, "CEILING", Parameter::none},
    {Command::INT_CAST, "INT", Parameter::none},
    {Command::LIST_ALL, "LIST_ALL", Parameter::none},
    {Command::LIST_INVERT, "LIST_INVERT", Parameter::none},
    {Command::LIST_VALUE, "LIST_VALUE", Parameter::none},
    {Command::CHOICE_COUNT, "choiceCnt", Parameter::none},
    {Command::START_CONTAINER, "START_CONTAINER", Parameter::four_bytes},
    {Command::END_CONTAINER, "END_CONTAINER", Parameter::four_bytes},
    {Command::CALL_EXTERNAL, "CALL_EXTERNAL", Parameter::four_bytes},
    {Command::POW, "POW", Parameter::none},
    {Command::FLOAT_CAST, "FLOAT", Parameter::none},
}};

// The table is indexed by number; a misplaced row would mislabel the trace
// and misencode the writer's output.
consteval bool command_table_in_order() {
    for (std::uint32_t i = 0; i < command_count; ++i) {
        if (static_cast<std::uint32_t>(command_table[i].command) != i) return false;
    }
    return true;
}
static_assert(command_table_in_order());

constexpr bool is_command(std::uint8_t byte) noexcept {
    return byte < command_count;
}
// Callers must have checked is_command first.
constexpr const CommandInfo& command_info(Command command) noexcept {
    return command_table[static_cast<std::uint8_t>(command)];
}
constexpr std::string_view command_name(Command command) noexcept {
    return command_info(command).name;
}
constexpr bool has_parameter(Command command) noexcept {
    return command_info(command).parameter == Parameter::four_bytes;
}
// Length in bytes of an instruction of this command.
constexpr std::uint32_t instruction_size(Command command) noexcept {
    return instruction_header_size + (has_parameter(command) ? parameter_size : 0);
}
constexpr bool is_operator(Command command) noexcept {
    return (command >= first_operator && command <= last_operator) || command == Command::POW ||
           command == Command::FLOAT_CAST;
}

// The flag byte. Bits mean different things for different commands, so
// several names share a bit value.
enum class CommandFlag : std::uint8_t {
    NO_FLAGS = 0,
    CHOICE_HAS_CONDITION = 1,
    CHOICE_HAS_START_CONTENT = 2,
    CHOICE_HAS_CHOICE_ONLY_CONTENT = 4,
    CHOICE_IS_INVISIBLE_DEFAULT = 8,
    CHOICE_IS_ONCE_ONLY = 16,
    DIVERT_HAS_CONDITION = 1,
    DIVERT_IS_FALLTHROUGH = 2,
    CONTAINER_MARKER_TRACK_VISITS = 1,
    CONTAINER_MARKER_TRACK_TURNS = 2,
    CONTAINER_MARKER_ONLY_FIRST = 4,
    CONTAINER_MARKER_IS_KNOT = 8,
    ASSIGNMENT_IS_REDEFINE = 1,
    FUNCTION_TO_VARIABLE = 1,
    TUNNEL_TO_VARIABLE = 1,
    FALLBACK_FUNCTION = 2,
};

constexpr std::uint8_t operator|(CommandFlag a, CommandFlag b) noexcept {
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr std::uint8_t operator|(std::uint8_t a, CommandFlag b) noexcept {
    return static_cast<std::uint8_t>(a | static_cast<std::uint8_t>(b));
}
// Whether `flags` (an instruction's flag byte) has the bit of `flag`.
constexpr bool has_flag(std::uint8_t flags, CommandFlag flag) noexcept {
    return (flags & static_cast<std::uint8_t>(flag)) != 0;
}

struct FlagInfo {
    CommandFlag flag;
    std::string_view name;  // empty: not printed by the trace
};

// In the order the trace prints them.
inline constexpr std::array<FlagInfo, 15> flag_table{{
    {CommandFlag::CHOICE_HAS_CONDITION, "CHOICE_HAS_CONDITION"},
    {CommandFlag::CHOICE_HAS_START_CONTENT, "CHOICE_HAS_START_CONTENT"},
    {CommandFlag::CHOICE_HAS_CHOICE_ONLY_CONTENT, "CHOICE_HAS_CHOICE_ONLY_CONTENT"},
    {CommandFlag::CHOICE_IS_INVISIBLE_DEFAULT, "CHOICE_IS_INVISIBLE_DEFAULT"},
    {CommandFlag::CHOICE_IS_ONCE_ONLY, "CHOICE_IS_ONCE_ONLY"},
    {CommandFlag::DIVERT_HAS_CONDITION, "DIVERT_HAS_CONDITION"},
    {CommandFlag::DIVERT_IS_FALLTHROUGH, "DIVERT_IS_FALLTHROUGH"},
    {CommandFlag::CONTAINER_MARKER_TRACK_VISITS, "CONTAINER_MARKER_TRACK_VISITS"},
    {CommandFlag::CONTAINER_MARKER_TRACK_TURNS, "CONTAINER_MARKER_TRACK_TURNS"},
    {CommandFlag::CONTAINER_MARKER_ONLY_FIRST, "CONTAINER_MARKER_ONLY_FIRST"},
    {CommandFlag::CONTAINER_MARKER_IS_KNOT, ""},
    {CommandFlag::ASSIGNMENT_IS_REDEFINE, "ASSIGNMENT_IS_REDEFINE"},
    {CommandFlag::FUNCTION_TO_VARIABLE, "FUNCTION_TO_VARIABLE"},
    {CommandFlag::TUNNEL_TO_VARIABLE, "TUNNEL_TO_VARIABLE"},
    {CommandFlag::FALLBACK_FUNCTION, "FALLBACK_FUNCTION"},
}};

// Writes the trace's form of a flag byte: "NO_FLAGS" for 0, otherwise every
// named flag whose bit is set, in table order, joined by " | ".
void write_flag_names(std::ostream& out, std::uint8_t flags);

}  // namespace ink::story_format
