/*
 * Pins down the runtime's value type: how a kind and its payload are stored, turned into truth,
 * numbers, host values and text, replaced on assignment, and saved to a snapshot record. Tests
 * that need real lists share a fixture that builds a two-list story in memory, loads it as a file
 * and derives the list table which the value's calls then take. The other tests work on bare
 * values without a table. Expected failures pass through one helper that turns a runtime error
 * into its message, so the exact wording is part of what is checked. Snapshot tests hand the same
 * string table and story section to saving and loading, because a saved string is only a place
 * within one of them.
 */
#include "runtime/impl/value.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

#include "runtime/impl/list_impl.h"
#include "runtime/impl/list_table.h"
#include "runtime/impl/string_table.h"
#include "support/story_fixture.h"

namespace ink::runtime::internal {
namespace {

using ink::story_format::story_writer;

// Runs the action and copies the message out before the exception object goes. Only
// std::runtime_error is caught; an exception of another type escapes and fails the test that
// called this.
std::string message_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    // Differs from the messages the tests expect, so a call that should throw but returns shows up
    // as a plain text mismatch.
    return "(no error)";
}

// Lists A (x = 1, y = 3) and B (z = 2, w = 3), in that order.
class with_lists : public ::testing::Test {
protected:
    // The order of the steps matters: both lists must be in the writer before its bytes are
    // loaded, and the table is built from the loaded file's definitions. A gets index 0 and B
    // index 1, which tests rely on when they write list_flag{0, -1} or ask belongs_to(..., 1).
    with_lists() {
        writer.add_list("A", {{"x", 1}, {"y", 3}});
        writer.add_list("B", {{"z", 2}, {"w", 3}});
        file = ink::test::load_file_of(writer);
        lists = ink::test::list_table_of(*file);
    }
    // The name must be one of x, y, z or w: the lookup result is dereferenced without a check.
    list_flag flag(const char* name) { return *lists->find_flag(name); }
    // Builds a list by adding one flag at a time. add_flag answers with the id of the resulting
    // list, so the id is carried from step to step; with no names the result is the newly created
    // empty list.
    list_id list_of(std::initializer_list<const char*> names) {
        list_id id = lists->create();
        for (const char* name : names) id = lists->add_flag(id, flag(name));
        return id;
    }

    // Members are destroyed in reverse order, so the table goes before the file it was built from,
    // and the file before the writer.
    story_writer writer;
    std::unique_ptr<story_file> file;
    std::unique_ptr<list_table> lists;
};

TEST(name_hash, matches_known_values) {
    struct example {
        std::string_view name;
        std::uint32_t hash;
    };
    const example examples[] = {
        {"", 37u}, {"abc", 1235186391u}, {"\xE9", 4294604908u},  // bytes above 0x7F count as negative
    };
    for (const example& e : examples) {
        EXPECT_EQ(name_hash(e.name), e.hash) << e.name;
        // The hash must not depend on how the name is passed: the same text as a string_view and
        // as a zero-terminated string has to give the same number.
        EXPECT_EQ(name_hash(std::string(e.name).c_str()), e.hash);
    }
    static_assert(name_hash("") == 37u, "usable at compile time");
}

// The zero payload is checked on its own, since a type of none would not show leftover bits in the
// payload.
TEST(value, default_is_none_with_zero_payload) {
    value v;
    EXPECT_EQ(v.type(), value_type::none);
    EXPECT_EQ(v.first_word(), 0u);
    EXPECT_EQ(v, value{value_type::none});
}

TEST(value, constructors_set_kind_and_payload) {
    const char* text = "hi";
    EXPECT_EQ(value{true}.type(), value_type::boolean);
    EXPECT_TRUE(value{true}.get_bool());
    // 4000000000 lies above the int32 maximum of 2147483647, so it only survives if the unsigned
    // kind is kept apart from the signed one.
    EXPECT_EQ(value{4000000000u}.get_uint32(), 4000000000u);
    EXPECT_EQ(value{-7}.get_int32(), -7);
    EXPECT_EQ(value{2.5f}.get_float(), 2.5f);
    EXPECT_EQ(value{list_id{3}}.get_list(), list_id{3});
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // comma in list_flag{1, 2} would otherwise split the macro's arguments.
    EXPECT_EQ((value{list_flag{1, 2}}.get_list_flag()), (list_flag{1, 2}));
    EXPECT_EQ((value{list_flag{1, 2}}.first_word()), 0x00020001u);  // index low, position high
    // Both 16-bit halves are 0xFFFF, that is -1 for the index and -1 for the position. This
    // differs from list_flag{0, -1}, which still names a list.
    EXPECT_EQ(value{null_flag}.first_word(), 0xFFFFFFFFu);
    EXPECT_EQ(value{divert_target{42}}.get_divert(), 42u);
    value pointer{value_pointer{99, -1}};
    EXPECT_EQ(pointer.get_value_pointer().name, 99u);
    EXPECT_EQ(pointer.get_value_pointer().ci, -1);
    value story_text{text, string_origin::story};
    EXPECT_EQ(story_text.get_string(), text);
    EXPECT_FALSE(story_text.string_allocated());
    EXPECT_TRUE((value{text, string_origin::allocated}.string_allocated()));
    // Kinds without a payload type of their own are built from the kind and two words, which must
    // come back in the order given.
    value frame{value_type::function_frame, {120, 1}};
    EXPECT_EQ(frame.get_frame_words().first, 120u);
    EXPECT_EQ(frame.get_frame_words().second, 1u);
}

// Whole numbers, infinities and exponents as the significant-digit rule
// gives them; other fractions with the fewest digits that read back as the
// same float.
TEST(float_text, follows_the_significant_digit_rule) {
    struct example {
        float x;
        const char* text;
    };
    const example examples[] = {
        {100.0f, "100"},
        {1.0f, "1"},
        {1.5f, "1.5"},
        {0.25f, "0.25"},
        {0.1f, "0.1"},
        {-2.5f, "-2.5"},
        {1234567.0f, "1234567"},
        {2.0f / 3.0f, "0.6666667"},
        {0.0f, "0"},
        {-0.0f, "-0"},
        {10.0f, "10"},
        {-12345678.0f, "-1.234568e+07"},  // negatives keep 7 digits
        {-1e10f, "-1e+10"},               // the exponent's zero is kept
        {1e-5f, "1e-05"},
        {1e30f, "1000000015047466219876688855040"},
        {1.2f / 0.5f, "2.4"},  // 8 digits would show 2.4000001
        {10.0f / 3.0f, "3.3333333"},
        {-1234.5678f, "-1234.5677"},  // 7 digits would read back as another float
        {0.00012345f, "0.00012345"},
    };
    for (const example& e : examples) {
        // The buffer starts uninitialised and the text is cut at the returned length, so a wrong
        // length shows up as missing or stray characters.
        std::array<char, 64> buffer;
        std::size_t length = float_text(e.x, buffer);
        EXPECT_EQ(std::string(buffer.data(), length), e.text) << e.x;
    }
}

TEST(float_text, infinity_and_nan_terminate) {
    std::array<char, 64> buffer;
    EXPECT_EQ(std::string(buffer.data(), float_text(std::numeric_limits<float>::infinity(), buffer)), "inf");
    std::size_t n = float_text(std::numeric_limits<float>::quiet_NaN(), buffer);
    // Only the letters are searched for, because C libraries may spell a NaN with a sign or a
    // suffix.
    EXPECT_NE(std::string(buffer.data(), n).find("nan"), std::string::npos);
}

// Numbers are true when they differ from zero: -0.0f equals zero and is false, while NaN equals
// nothing and is true. Strings go by whether they hold any characters, not by what they spell, so
// "0" and a single space are both true.
TEST(to_bool, of_plain_kinds) {
    struct example {
        value v;
        bool truth;
    };
    const example examples[] = {
        {value{true}, true},
        {value{false}, false},
        {value{0u}, false},
        {value{7u}, true},
        {value{0}, false},
        {value{-1}, true},
        {value{0.0f}, false},
        {value{-0.0f}, false},
        {value{std::numeric_limits<float>::quiet_NaN()}, true},
        {value{"", string_origin::story}, false},
        {value{"0", string_origin::story}, true},
        {value{" ", string_origin::story}, true},
    };
    for (const example& e : examples) EXPECT_EQ(e.v.to_bool(), e.truth) << static_cast<int>(e.v.type());
}

// Having no truth value is an error, not false. Diverts have a message of their own; the four
// kinds in the loop share another.
TEST(to_bool, fails_for_kinds_without_truth) {
    EXPECT_EQ(message_of([] { (void)value{divert_target{0}}.to_bool(); }), "Divert can not be evaluated to boolean");
    for (value_type kind : {value_type::none, value_type::newline, value_type::glue, value_type::void_result}) {
        EXPECT_EQ(message_of([kind] { (void)value{kind}.to_bool(); }),
                  "Type was not found in operational types or it has no conversion to boolean");
    }
}

TEST_F(with_lists, to_bool_of_lists_and_flags) {
    EXPECT_TRUE(value{list_of({"x"})}.to_bool(lists.get()));
    EXPECT_FALSE(value{list_of({})}.to_bool(lists.get()));
    // Position -1 adds no flag, only membership in list 0. Truth must therefore depend on the
    // flags held and not on whether the list belongs to a definition.
    list_id empty_of_a = lists->add_flag(lists->create(), list_flag{0, -1});
    EXPECT_FALSE(value{empty_of_a}.to_bool(lists.get()));  // belongs to A, holds nothing
    EXPECT_TRUE(value{flag("y")}.to_bool(lists.get()));
    EXPECT_FALSE(value{null_flag}.to_bool(lists.get()));
    EXPECT_FALSE((value{list_flag{0, -1}}.to_bool(lists.get())));
    EXPECT_FALSE((value{list_flag{0, 5}}.to_bool(lists.get())));  // no such flag
}

// The conversions to note are 0.5f to boolean, which is true because it is not first cut down to
// 0, and 0xFFFFFFFF to int32, which keeps its bits and becomes -1. 4000000000 is 15625000 times
// 256 and so fits a float exactly, which lets the result be compared for equality.
TEST(numeric_cast, converts_accepted_kinds) {
    struct example {
        value from;
        numeric_target target;
        value to;
    };
    const example examples[] = {
        {value{true}, numeric_target::boolean, value{true}},
        {value{2u}, numeric_target::boolean, value{true}},
        {value{0}, numeric_target::boolean, value{false}},
        {value{0.5f}, numeric_target::boolean, value{true}},
        {value{true}, numeric_target::int32, value{1}},
        {value{0xFFFFFFFFu}, numeric_target::int32, value{-1}},
        {value{-3}, numeric_target::int32, value{-3}},
        {value{false}, numeric_target::uint32, value{0u}},
        {value{9u}, numeric_target::uint32, value{9u}},
        {value{true}, numeric_target::float32, value{1.0f}},
        {value{4000000000u}, numeric_target::float32, value{4000000000.0f}},
        {value{-2}, numeric_target::float32, value{-2.0f}},
        {value{1.25f}, numeric_target::float32, value{1.25f}},
    };
    for (const example& e : examples) EXPECT_EQ(e.from.numeric_cast(e.target), e.to);
}

// Refusal goes by kind, not by whether the number would fit: 1.0f is whole and still no int32. The
// 8 in the first message is the number of the string kind, so renumbering value_type changes this
// text as well as the snapshot records.
TEST(numeric_cast, refuses_other_kinds) {
    struct example {
        value from;
        numeric_target target;
        const char* message;
    };
    const example examples[] = {
        {value{"s", string_origin::story}, numeric_target::boolean, "invalid numeric_cast to boolean from: 8"},
        {value{1.0f}, numeric_target::int32, "invalid cast to int!"},
        {value{5}, numeric_target::uint32, "invalid cast to uint!"},  // even when not negative
        {value{list_id{0}}, numeric_target::float32, "invalid numeric_cast!"},
    };
    for (const example& e : examples) {
        // The cast runs on a copy, which leaves the original in the table to compare with
        // afterwards.
        value source = e.from;
        EXPECT_EQ(message_of([&] { (void)source.numeric_cast(e.target); }), e.message);
        EXPECT_EQ(source, e.from);  // untouched
    }
}

TEST(from_interface_value, onto_none_accepts_every_type) {
    const interface_value hosts[] = {interface_value{true}, interface_value{3u}, interface_value{-3},
                                     interface_value{"text"}, interface_value{1.5f}};
    const value_type kinds[] = {value_type::boolean, value_type::uint32, value_type::int32, value_type::string,
                                value_type::float32};
    // The two arrays are matched by index, so a new host value needs its kind at the same place. A
    // new target is made on every pass because a value that already has a kind refuses a different
    // one.
    for (std::size_t i = 0; i < std::size(hosts); ++i) {
        value target;
        EXPECT_TRUE(target.from_interface_value(hosts[i]));
        EXPECT_EQ(target.type(), kinds[i]);
    }
    value text;
    text.from_interface_value(interface_value{"text"});
    // Text taken from the host is marked as allocated, not as part of the story's own string
    // section.
    EXPECT_TRUE(text.string_allocated());
}

// Once a value has a kind, a host value of another kind is turned down by returning false, without
// an exception, and the old content stays. Callers have to look at the result: 7 remains 7 after
// the offer of 1.5f, but becomes 8 when offered an int.
TEST(from_interface_value, refuses_a_change_of_kind) {
    value number{7};
    EXPECT_FALSE(number.from_interface_value(interface_value{1.5f}));
    EXPECT_EQ(number, value{7});
    EXPECT_TRUE(number.from_interface_value(interface_value{8}));
    EXPECT_EQ(number, value{8});
    const char* replacement = "new";
    value text{"old", string_origin::story};
    EXPECT_TRUE(text.from_interface_value(interface_value{replacement}));
    EXPECT_EQ(text.get_string(), replacement);
}

TEST_F(with_lists, interface_values_of_lists_round_trip) {
    list_id xz = list_of({"x", "z"});
    interface_value host = value{xz}.to_interface_value(*lists);
    ASSERT_EQ(host.type(), interface_type::list);
    // Starts out as a list, so this covers replacing one list by another; the flag case below
    // starts from none instead.
    value back{list_id{}};
    EXPECT_TRUE(back.from_interface_value(host));
    // Compared through the table and not by id, so the round trip is free to come back with a
    // different list id.
    EXPECT_TRUE(lists->equal(back.get_list(), xz));

    // The host interface has no separate type for a single flag: it travels as a list and comes
    // back as a list holding just that flag, not as a flag value.
    interface_value single = value{flag("w")}.to_interface_value(*lists);
    ASSERT_EQ(single.type(), interface_type::list);
    value from_flag;
    from_flag.from_interface_value(single);
    EXPECT_TRUE(lists->equal_flag(from_flag.get_list(), flag("w")));
}

TEST_F(with_lists, to_interface_value_of_plain_kinds) {
    EXPECT_EQ(value{true}.to_interface_value(*lists).get_bool(), true);
    EXPECT_EQ(value{5u}.to_interface_value(*lists).get_uint32(), 5u);
    EXPECT_EQ(value{-5}.to_interface_value(*lists).get_int32(), -5);
    EXPECT_EQ(value{0.5f}.to_interface_value(*lists).get_float(), 0.5f);
    const char* text = "same pointer";
    EXPECT_EQ((value{text, string_origin::story}.to_interface_value(*lists).get_string()), text);
    EXPECT_EQ(message_of([&] { (void)value{divert_target{1}}.to_interface_value(*lists); }),
              "No valid type to convert to interface value!");
    EXPECT_EQ(message_of([&] { (void)value{value_type::newline}.to_interface_value(*lists); }),
              "No valid type to convert to interface value!");
}

// redefine is called on the variable's old value and returns the value to store, leaving the old
// one as it was. The old value matters in two ways: it decides whether there is a variable to
// assign to at all, and it supplies the list membership when an empty list is assigned.
TEST_F(with_lists, redefine_gives_a_variable_its_new_value) {
    EXPECT_EQ(value{1}.redefine(value{2}, *lists), value{2});
    EXPECT_EQ(value{true}.redefine(value{false}, *lists), value{false});
    EXPECT_EQ(value{divert_target{1}}.redefine(value{divert_target{9}}, *lists), value{divert_target{9}});
    // A list may become a flag and back.
    EXPECT_EQ(value{list_of({"x"})}.redefine(value{flag("y")}, *lists), value{flag("y")});
    list_id xy = list_of({"x", "y"});
    EXPECT_EQ(value{flag("y")}.redefine(value{xy}, *lists), value{xy});
    // Any variable may take a value of another kind.
    EXPECT_EQ(value{1}.redefine(value{1.5f}, *lists), value{1.5f});
    const value text{"a", string_origin::story};
    EXPECT_EQ(text.redefine(value{1}, *lists), value{1});
    EXPECT_EQ(value{2.5f}.redefine(text, *lists), text);
    EXPECT_EQ(value{true}.redefine(value{xy}, *lists), value{xy});
    EXPECT_EQ(value{flag("y")}.redefine(value{3}, *lists), value{3});

    // Assigning an empty list keeps the variable's list membership.
    value redefined = value{list_of({"z"})}.redefine(value{list_of({})}, *lists);
    // An assertion that stops the test, because the checks below read the payload as a list.
    ASSERT_EQ(redefined.type(), value_type::list);
    // The variable held z from list B, which has index 1. The empty list assigned to it names no
    // list, so the membership can only have come from the old value, while the count of 0 shows
    // that z itself was not carried over.
    EXPECT_TRUE(lists->belongs_to(redefined.get_list(), 1));
    EXPECT_EQ(lists->count(redefined.get_list()), 0);

    struct refusal {
        value old_value;
        value replacement;
        const char* message;
    };
    // Which message appears depends on whether the two kinds match. None against a number, or a
    // number against glue, reports another type; glue against glue, or none against none, gets
    // past that and is refused as no variable type.
    const refusal refusals[] = {
        // A slot holding no variable's value is no variable.
        {value{}, value{1}, "try to redefine value of other type"},
        {value{value_type::void_result}, value{1}, "try to redefine value of other type"},
        {value{1}, value{value_type::glue}, "try to redefine value of other type"},
        {value{value_type::glue}, value{value_type::glue},
         "Can't redefine value with this type! (It is not an variable type!)"},
        {value{}, value{}, "Can't redefine value with this type! (It is not an variable type!)"},
    };
    for (const refusal& r : refusals) {
        EXPECT_EQ(message_of([&] { (void)r.old_value.redefine(r.replacement, *lists); }), r.message);
    }
}

// Without a table, printing a list or a flag is expected to throw, which the tests below use on
// purpose.
std::string printed(const value& v, const list_table* lists = nullptr) {
    std::ostringstream out;
    v.print(out, lists);
    return out.str();
}

TEST_F(with_lists, print_writes_text_forms) {
    EXPECT_EQ(printed(value{true}), "true");
    EXPECT_EQ(printed(value{false}), "false");
    EXPECT_EQ(printed(value{4294967295u}), "4294967295");
    EXPECT_EQ(printed(value{-1}), "-1");
    EXPECT_EQ(printed(value{2.0f / 3.0f}), "0.6666667");
    EXPECT_EQ(printed(value{"words", string_origin::story}), "words");
    EXPECT_EQ(printed(value{value_type::newline}), "\n");
    // Flags come out by value and not in the order they were added: x is 1, z is 2, and y and w
    // are both 3. The tie goes to y, whose list A was defined before B.
    EXPECT_EQ(printed(value{list_of({"x", "y", "z", "w"})}, lists.get()), "x, z, y, w");
    EXPECT_EQ(printed(value{flag("z")}, lists.get()), "z");
    EXPECT_EQ(printed(value{null_flag}, lists.get()), "");
    EXPECT_EQ(printed(value{list_flag{0, -1}}, lists.get()), "");

    EXPECT_EQ(message_of([] { printed(value{list_id{0}}); }), "to stringify lists, we need a list_table");
    // With a table this flag prints nothing, but without one it is still an error, so the table is
    // required even when there is no name to look up.
    EXPECT_EQ(message_of([] { printed(value{null_flag}); }), "to stringify lists, we need a list_table");
    for (value_type kind : {value_type::none, value_type::glue, value_type::marker, value_type::divert}) {
        EXPECT_EQ(message_of([kind] { printed(value{kind}); }), "printing this type is not supported");
    }
}

// Covers a narrower set than print: booleans, lists and flags have printed forms but are refused
// here. The buffer is shared by the calls, so each text is checked before the next call may
// overwrite it.
TEST(toStr, gives_operand_texts) {
    text_buffer buffer;
    const char* text = "kept in place";
    EXPECT_EQ(value{4294967295u}.toStr(buffer), "4294967295");
    EXPECT_EQ(value{-12}.toStr(buffer), "-12");
    EXPECT_EQ(value{1.5f}.toStr(buffer), "1.5");
    EXPECT_EQ(value{value_type::newline}.toStr(buffer), "\n");
    std::string_view same = value{text, string_origin::story}.toStr(buffer);
    // Comparing addresses, not characters, is what proves that a string operand bypasses the
    // buffer.
    EXPECT_EQ(same.data(), text);  // not copied
    for (value v : {value{true}, value{list_id{0}}, value{null_flag}, value{value_type::glue}}) {
        EXPECT_EQ(message_of([&] { (void)v.toStr(buffer); }), "only support toStr for numeric types");
    }
}

TEST(snapshot, records_are_twenty_bytes_and_round_trip) {
    string_table strings;
    const char story_section[] = "first\0second\0";
    // The string must live in the table given to snap and snap_load, since the record stores its
    // index there and not its address.
    char* made = strings.duplicate("made at run time");
    const value values[] = {
        value{},
        value{true},
        value{0xDEADBEEFu},
        value{-5},
        value{3.25f},
        value{list_id{4}},
        value{list_flag{1, 0}},
        value{divert_target{77}},
        value{value_pointer{1234, -1}},
        value{value_type::glue},
        value{value_type::thread_start, {3, 2}},
        value{story_section + 6, string_origin::story},
        value{made, string_origin::allocated},
    };
    for (const value& original : values) {
        // A null destination asks only for the size, which must equal what the real write below
        // returns, so that a caller can reserve space first.
        EXPECT_EQ(original.snap(nullptr, strings, story_section), value::snap_size);
        unsigned char record[value::snap_size];
        ASSERT_EQ(original.snap(record, strings, story_section), value::snap_size);
        value loaded;
        ASSERT_EQ(loaded.snap_load(record, strings, story_section), value::snap_size);
        EXPECT_EQ(loaded, original) << static_cast<int>(original.type());
    }
}

// Addresses change from run to run, so a record holds an offset into the story section or an index
// into the string table. Offset 6 skips the five letters of "first" and its terminator.
TEST(snapshot, strings_are_written_as_places_not_addresses) {
    string_table strings;
    const char story_section[] = "first\0second\0";
    unsigned char record[value::snap_size];
    value{story_section + 6, string_origin::story}.snap(record, strings, story_section);
    // Kind 8 fills the first four bytes and offset 6 the next four, low byte first as on a
    // little-endian host. Byte 12 tells the origins apart: 0 for story text, 1 for an allocated
    // string.
    const unsigned char story_expected[value::snap_size] = {8, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(record, story_expected, value::snap_size), 0);

    strings.duplicate("a");
    char* second = strings.duplicate("b");
    value{second, string_origin::allocated}.snap(record, strings, story_section);
    // Two strings are in the table, so the record has to pick out the right one. The index is
    // asked of the table and not written as a number, which leaves the table free to order its
    // entries.
    EXPECT_EQ(record[4], strings.index_of(second));
    EXPECT_EQ(record[12], 1);
}

TEST(snapshot, records_hold_each_field_from_the_first_payload_byte) {
    // Host byte order: the expected bytes are the fields' own bytes.
    auto bytes_of = [](auto field) {
        // Zero-filled first, because the whole payload is compared: bytes that a field does not
        // use must be written as zero and not left as they were in the record.
        std::array<unsigned char, value::payload_size> payload{};
        std::memcpy(payload.data(), &field, sizeof field);
        return payload;
    };
    // For kinds with two words: the first takes payload bytes 0 to 3 and the second bytes 4 to 7,
    // so value_pointer{1234, -1} has the name first and ci after it.
    auto two_words = [](std::uint32_t first, std::int32_t second) {
        std::array<unsigned char, value::payload_size> payload{};
        std::memcpy(payload.data(), &first, 4);
        std::memcpy(payload.data() + 4, &second, 4);
        return payload;
    };
    struct example {
        value v;
        std::array<unsigned char, value::payload_size> payload;
    };
    const example examples[] = {
        {value{true}, {1}},
        {value{false}, {}},
        {value{-5}, bytes_of(std::int32_t{-5})},
        {value{0xDEADBEEFu}, bytes_of(0xDEADBEEFu)},
        {value{3.25f}, bytes_of(3.25f)},
        {value{list_flag{1, 2}}, bytes_of(std::uint32_t{0x00020001u})},
        {value{value_pointer{1234, -1}}, two_words(1234, -1)},
        {value{value_type::thread_start, {3, 2}}, two_words(3, 2)},
    };
    string_table strings;
    for (const example& e : examples) {
        unsigned char record[value::snap_size];
        e.v.snap(record, strings, "");
        const auto kind = static_cast<std::uint32_t>(e.v.type());
        // The kind is compared as a four-byte number in host order, and the payload begins right
        // behind it at byte 4.
        EXPECT_EQ(std::memcmp(record, &kind, 4), 0);
        EXPECT_EQ(std::memcmp(record + 4, e.payload.data(), value::payload_size), 0) << kind;
    }
}

// The kind is read from saved data, so a number that matches no value_type must stop the load with
// an exception. Here the first byte is 23 and the rest of the record is zero.
TEST(snapshot, rejects_unknown_kinds) {
    string_table strings;
    unsigned char record[value::snap_size] = {23};
    value v;
    EXPECT_THROW(v.snap_load(record, strings, ""), std::runtime_error);
}

}  // namespace
}  // namespace ink::runtime::internal
