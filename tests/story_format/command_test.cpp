/*
 * Pins down the command table and the flag helpers that the other story format code depends on.
 * The first tests check what is derived from a command's table row: its instruction size, whether
 * it is an operator, and its printed name. The later ones check how a flags byte is turned into
 * text and tested for a bit, given that one bit means different things for different commands. The
 * tests keep no state and can run in any order.
 */
#include "story_format/command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace ink::story_format {
namespace {

// An instruction is two bytes for command and flags, plus four for a parameter if the command
// takes one, so 2 and 6 are the sizes to expect.
TEST(command_table, instruction_sizes_follow_the_parameter_column) {
    struct example {
        Command command;
        std::uint32_t size;
    };
    const example examples[] = {
        {Command::STR, 6},           {Command::NEWLINE, 2},       {Command::DIVERT, 6},
        {Command::DONE, 2},          {Command::CHOICE, 6},        {Command::THREAD, 2},
        {Command::ADD, 2},           {Command::CHOICE_COUNT, 2},  {Command::START_CONTAINER, 6},
        {Command::END_CONTAINER, 6}, {Command::CALL_EXTERNAL, 6}, {Command::READ_COUNT, 6},
    };
    for (const example& e : examples) EXPECT_EQ(instruction_size(e.command), e.size) << command_name(e.command);
    int with_parameter = 0;
    // Adds each bool as 0 or 1. The total covers rows missing from the examples: giving one more
    // command a parameter makes it 21.
    for (const CommandInfo& info : command_table) with_parameter += has_parameter(info.command);
    EXPECT_EQ(with_parameter, 20);
}

// THREAD is 37 and START_CONTAINER 75, the neighbours on either side of the block from 38 to 74.
// POW and FLOAT_CAST are 78 and 79, past the container commands, so one range check cannot decide
// what an operator is.
TEST(command_table, operators_are_the_middle_block) {
    EXPECT_FALSE(is_operator(Command::THREAD));
    EXPECT_TRUE(is_operator(Command::LIST_RANGE));
    EXPECT_TRUE(is_operator(Command::CHOICE_COUNT));
    EXPECT_FALSE(is_operator(Command::START_CONTAINER));
    // No operator carries a parameter, so each one is a two-byte instruction.
    for (std::uint32_t n = 38; n <= 74; ++n) EXPECT_FALSE(has_parameter(static_cast<Command>(n)));
    EXPECT_TRUE(is_command(77));
    // Two operators came after the table's old end.
    EXPECT_TRUE(is_operator(Command::POW));
    EXPECT_TRUE(is_operator(Command::FLOAT_CAST));
    EXPECT_EQ(instruction_size(Command::POW), 2u);
    EXPECT_EQ(instruction_size(Command::FLOAT_CAST), 2u);
    EXPECT_TRUE(is_command(79));
    // Numbers run from 0 without a gap, so 80 is the first unknown one. Adding a command moves
    // this limit.
    EXPECT_FALSE(is_command(80));
}

// The names are what the trace prints, so each must be exactly right.
TEST(command_table, names_in_number_order) {
    // One joined string catches a missing, extra or swapped row as well as a misspelt name. Every
    // name is followed by a space, hence the one at the end. The name of number 7 is a real line
    // break.
    std::string joined;
    for (const CommandInfo& info : command_table) joined += std::string(info.name) + " ";
    EXPECT_EQ(joined,
              "vm_STR vm_INT vm_BOOL vm_FLOAT vm_VALUE_POINTER vm_DIVERT_VAL vm_LIST \n <> void vm_TAG vm_DIVERT "
              "vm_DIVERT_TO_VARIABLE vm_TUNNEL vm_FUNCTION done end ->-> ~ret vm_DEFINE_TEMP vm_SET_VARIABLE ev /ev "
              "out pop du vm_PUSH_VARIABLE_VALUE visit turn vm_READ_COUNT seq srnd str /str # /# vm_CHOICE thread "
              "range + - / * % rnd == > < >= <= != && || MIN MAX ? !? L^ listInt ! ~ _ LIST_COUNT LIST_MIN LIST_MAX "
              "readc turns lrnd FLOOR CEILING INT LIST_ALL LIST_INVERT LIST_VALUE choiceCnt START_CONTAINER "
              "END_CONTAINER CALL_EXTERNAL POW FLOAT ");
}

// The function sees a flags byte but no command, so it prints each named meaning of a set bit; bit
// 1 alone gives six. Names are not sorted by bit: for 4 | 16, the name for 16 stands between two
// names for 4. A set bit without a name gives empty text, while "NO_FLAGS" is kept for zero.
TEST(flag_names, trace_forms) {
    struct example {
        std::uint8_t flags;
        const char* text;
    };
    const example examples[] = {
        {0, "NO_FLAGS"},
        {1,
         "CHOICE_HAS_CONDITION | DIVERT_HAS_CONDITION | CONTAINER_MARKER_TRACK_VISITS | ASSIGNMENT_IS_REDEFINE | "
         "FUNCTION_TO_VARIABLE | TUNNEL_TO_VARIABLE"},
        {8, "CHOICE_IS_INVISIBLE_DEFAULT"},  // the knot bit has no printed name
        {16, "CHOICE_IS_ONCE_ONLY"},
        {4 | 16, "CHOICE_HAS_CHOICE_ONLY_CONTENT | CHOICE_IS_ONCE_ONLY | CONTAINER_MARKER_ONLY_FIRST"},
        {128, ""},
    };
    for (const example& e : examples) {
        std::ostringstream out;
        write_flag_names(out, e.flags);
        // The braces convert the byte to an int, which prints as a number; a std::uint8_t would be
        // streamed as a character.
        EXPECT_EQ(out.str(), e.text) << int{e.flags};
    }
}

TEST(flag_names, has_flag_tests_the_bit) {
    std::uint8_t flags = CommandFlag::CHOICE_HAS_CONDITION | CommandFlag::CHOICE_IS_ONCE_ONLY;
    EXPECT_TRUE(has_flag(flags, CommandFlag::CHOICE_IS_ONCE_ONLY));
    EXPECT_TRUE(has_flag(flags, CommandFlag::DIVERT_HAS_CONDITION));  // same bit
    EXPECT_FALSE(has_flag(flags, CommandFlag::CHOICE_HAS_START_CONTENT));
    // Zero has no bit to find, so the answer is false. A test written as (flags & flag) == flag
    // would say true here.
    EXPECT_FALSE(has_flag(flags, CommandFlag::NO_FLAGS));
}

}  // namespace
}  // namespace ink::story_format
