// The output stream: newline and glue rules, text extraction, save point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/impl/list_table.h"
#include "runtime/impl/stream.h"
#include "runtime/impl/string_table.h"
#include "support/failure.h"

namespace {

using namespace ink::runtime::internal;

// The tests pass literals, which last for the whole program, so no string table has to keep them
// alive.
value text(const char* t) {
    return value{t, string_origin::story};
}
const value newline{value_type::newline};
const value glue{value_type::glue};
const value call{value_type::function_start};
const value call_end{value_type::function_end};
const value marker{value_type::marker};

// One letter per value kind, to compare stream contents at a glance.
char letter(value_type kind) {
    // An emptied newline has the type none and shows as 0. Kinds without a case, such as booleans
    // and lists, share the question mark and cannot be told apart in a comparison.
    switch (kind) {
        case value_type::none:
            return '0';
        case value_type::string:
            return 's';
        case value_type::newline:
            return 'n';
        case value_type::glue:
            return 'g';
        case value_type::function_start:
            return '(';
        case value_type::function_end:
            return ')';
        case value_type::marker:
            return 'm';
        case value_type::int32:
            return 'i';
        case value_type::void_result:
            return 'v';
        default:
            return '?';
    }
}

std::string kinds(const basic_stream& output) {
    std::string result;
    // Emptied values keep their place, so the result has one letter for each position of the
    // stream.
    for (std::uint32_t i = 0; i < output.size(); ++i) result += letter(output[i].type());
    return result;
}

void append_all(basic_stream& output, std::initializer_list<value> values) {
    for (const value& v : values) output.append(v);
}

TEST(StreamTest, AppendRules) {
    struct append_case {
        const char* what;
        // The array behind this list lives as long as cases, because the braces set the member
        // directly. Setting it through a constructor, or copying the struct into a longer-lived
        // container, would leave it pointing at an array that is gone.
        std::initializer_list<value> values;
        const char* kinds;
    };
    // A newline is judged by walking back over blanks and call marks. In "s(sn" the walk reaches
    // the text A and the newline stays; in "sgs" it meets glue and the newline goes. A lone
    // earlier value keeps the newline even if it is glue, and a call start right before it drops
    // it. Glue walks back to empty newlines: "s0()g" passes a matched pair on the way, "sn(g"
    // stops at the open call.
    const append_case cases[] = {
        {"newline into an empty stream", {newline}, ""},
        {"newline after one value, even glue", {glue, newline}, "gn"},
        {"newline after a newline", {text("A"), newline, newline}, "sn"},
        {"newline after a function start", {text("A"), call, newline}, "s("},
        {"newline after text, a call and spaces", {text("A"), call, text("  "), newline}, "s(sn"},
        {"newline after glue and blanks", {text("A"), glue, text(" \t"), newline}, "sgs"},
        {"newline after blanks only", {text("  "), text(""), newline}, "ss"},
        {"newline after a number", {value{std::int32_t{5}}, text("  "), newline}, "isn"},
        {"glue empties the newline before it and keeps the blanks", {text("A"), newline, text(" "), glue}, "s0sg"},
        {"glue keeps a space after a number", {text("A "), value{std::int32_t{1}}, text(" "), glue}, "sisg"},
        {"a function end empties the function's last newline",
         {text("A"), call, text("B"), newline, call_end},
         "s(s0)"},
        {"glue reaches across a whole call", {text("A"), newline, call, call_end, glue}, "s0()g"},
        {"glue stops at an unmatched call start", {text("A"), newline, call, glue}, "sn(g"},
    };
    for (const auto& c : cases) {
        // Each case needs a new stream, since a value left from an earlier one would change what
        // happens to a newline.
        stream<100> output;
        append_all(output, c.values);
        EXPECT_EQ(kinds(output), c.kinds) << c.what;
    }
}

TEST(StreamTest, TextOfALine) {
    struct text_case {
        const char* what;
        std::initializer_list<value> values;
        const char* text;
    };
    // White space collapses across values, so "A  " and "  B" leave one space. In the tab case the
    // first character of the run survives as it is, and the final carriage return stays where a
    // final space would go. In the function case call_end empties the newline behind world, so ",
    // friend" continues the line.
    const text_case cases[] = {
        {"glue joins lines", {text("A"), newline, glue, text("B")}, "AB"},
        {"a space before glue stays in the line",
         {text("A "), value{std::int32_t{1}}, text(" "), glue, newline, text("B.")},
         "A 1 B."},
        {"a line keeps its line feed", {text("Hello"), newline}, "Hello\n"},
        {"runs of spaces become one", {text("A  "), text("  B")}, "A B"},
        {"leading and final spaces go", {text("  lead "), text("trail ")}, "lead trail"},
        {"the space after a line feed goes", {text("A"), newline, text(" B")}, "A\nB"},
        {"other white space counts as space", {text("a\t\tb\r")}, "a\tb\r"},
        {"function text runs on in the caller's line",
         {text("Hello "), call, text("world"), newline, call_end, text(", friend"), newline},
         "Hello world, friend\n"},
        {"numbers and booleans",
         {value{std::int32_t{-1}}, text(" "), value{std::uint32_t{4294967295u}}, text(" "), value{1.5f}, text(" "),
          value{true}},
         "-1 4294967295 1.5 true"},
    };
    for (const auto& c : cases) {
        stream<100> output;
        append_all(output, c.values);
        EXPECT_EQ(output.get(), c.text) << c.what;
        // There is no marker here, so get takes all values and leaves the stream empty.
        EXPECT_EQ(output.size(), 0u) << c.what;
    }
}

TEST(StreamTest, TextIsTakenFromTheLastMarker) {
    stream<100> output;
    append_all(output, {text("before"), newline, marker, text("in "), value{std::int32_t{3}}});
    // The marker itself counts: marker, text and number make 3. get removes the marker along with
    // the text, which leaves the two values before it.
    EXPECT_EQ(output.queued(), 3u);
    EXPECT_EQ(output.get(), "in 3");
    EXPECT_EQ(output.size(), 2u);
    EXPECT_EQ(output.queued(), 2u);  // no marker: from the start
    EXPECT_EQ(output.get(), "before\n");
    EXPECT_EQ(output.last_char(), '\n');
}

TEST(StreamTest, TextIntoTheStringTable) {
    string_table strings(100);
    stream<100> output;
    append_all(output, {marker, text("A  "), text(" ")});
    // The three spaces still shrink to one, and the final_space argument decides about that last
    // one. The list table may be null because the text contains no list.
    EXPECT_STREQ(output.get_alloc(strings, nullptr, final_space::keep), "A ");
    EXPECT_EQ(output.last_char(), ' ');
    append_all(output, {marker, text("A "), value{std::int32_t{12}}, text(" ")});
    const char* dropped = output.get_alloc(strings, nullptr, final_space::drop);
    EXPECT_STREQ(dropped, "A 12");
    EXPECT_TRUE(strings.contains(dropped));

    output.append(marker);
    EXPECT_STREQ(output.get_alloc(strings, nullptr, final_space::drop), "");
    EXPECT_EQ(output.last_char(), 'e');  // an empty text records e ...
    output.append(marker);
    EXPECT_EQ(output.get(), "");
    EXPECT_EQ(output.last_char(), 'e');  // ... which an empty get leaves alone

    // Booleans print here as in a line.
    append_all(output, {marker, text("is "), value{false}, text(" and "), value{true}});
    EXPECT_STREQ(output.get_alloc(strings, nullptr, final_space::drop), "is false and true");
    EXPECT_EQ(output.size(), 0u);
}

TEST(StreamTest, ListsNeedAListTable) {
    stream<100> output;
    output.append(value{list_id{0}});
    // This stream was given no table through set_list_table, so get cannot turn the list into
    // names.
    EXPECT_EQ(failure_of([&] { output.get(); }), "to stringify lists, we need a list_table");
}

// One list A with the flags x = 1 and y = 3, as the story file's list
// metadata holds it: (list, value) halves, the list's name before its first
// flag, each flag's name, and (-1, -1) at the end.
const unsigned char list_metadata[] = {
    0, 0, 1, 0, 'A', 0, 'x', 0, 0, 0, 3, 0, 'y', 0, 0xFF, 0xFF, 0xFF, 0xFF,
};

TEST(StreamTest, ListsPrintThroughTheirTable) {
    list_table lists(list_metadata, list_metadata + sizeof list_metadata, 1);
    list_flag x = *lists.find_flag("x"), y = *lists.find_flag("y");
    // y is added before x and the list still prints as "x, y", so the printed order does not come
    // from the order of adding. find_flag's results are dereferenced unchecked above, so both
    // names must be in the metadata.
    list_id both = lists.add_flag(lists.add_flag(lists.create(), y), x);

    stream<100> output;
    output.set_list_table(&lists);
    // null_flag prints as nothing. The space before it thereby becomes the final one and is
    // removed.
    append_all(output, {value{both}, text(" and "), value{y}, text(" "), value{null_flag}});
    EXPECT_EQ(output.get(), "x, y and y");

    string_table strings(100);
    append_all(output, {marker, value{both}});
    EXPECT_STREQ(output.get_alloc(strings, &lists, final_space::drop), "x, y");

    // get_alloc took the list out, so it is appended again. The order of the next calls matters:
    // clear_usage drops old marks, mark sets them for what the stream holds, and collect then has
    // to leave the marked list in use.
    output.append(value{both});
    lists.clear_usage();
    output.mark(strings, lists);
    lists.collect();
    EXPECT_EQ(lists.instance_state(both), list_table::state::used);
}

TEST(StreamTest, SavePoint) {
    stream<100> output;
    append_all(output, {text("A"), newline});
    output.save();
    EXPECT_EQ(failure_of([&] { output.save(); }), "Can not save over existing save point!");
    // The second argument is a position, and the value before it is tested. With the save point at
    // 2 that is the newline at index 1.
    EXPECT_TRUE(output.ends_with(value_type::newline, output.save_point()));
    append_all(output, {text("B"), newline});
    // Cuts the stream back to two values and gives up the save point, which is why a second
    // restore fails.
    output.restore();
    EXPECT_EQ(kinds(output), "sn");
    EXPECT_EQ(failure_of([&] { output.restore(); }), "No save point to restore!");

    output.save();
    append_all(output, {glue, text("B")});  // glue empties the newline before the save point
    EXPECT_FALSE(output.ends_with(value_type::newline, output.save_point()));
    // Drops the save point but keeps what was appended after it, so get may again read from the
    // start.
    output.forget();
    EXPECT_EQ(output.get(), "AB");
}

TEST(StreamTest, TakingTextBehindTheSavePointFails) {
    stream<100> output;
    append_all(output, {marker, text("A")});
    output.save();
    output.append(text("B"));
    const char* message = "Trying to access output stream prior to save point!";
    // Text would be taken from the last marker, at index 0, while the save point is at 2. Taking
    // it would remove values that a restore has to bring back, so the calls fail.
    EXPECT_EQ(failure_of([&] { output.get(); }), message);
    EXPECT_EQ(failure_of([&] { output.queued(); }), message);
    string_table strings(100);
    EXPECT_EQ(failure_of([&] { output.get_alloc(strings, nullptr, final_space::drop); }), message);

    output.append(marker);  // a marker after the save point is fine
    output.append(text("C"));
    // The new marker is at index 3, behind the save point, so the values from before the save are
    // not touched.
    EXPECT_EQ(output.get(), "C");
}

TEST(StreamTest, TextPastSave) {
    struct past_case {
        std::initializer_list<value> values;
        bool printable;
    };
    // Text counts as printable when it holds a character other than space or tab. For other values
    // the kind decides and not the content: the number 0 and false are printable, and so is a void
    // result, but glue and markers are not.
    const past_case cases[] = {
        {{}, false},
        {{text(" \t "), glue, marker}, false},
        {{text(" x")}, true},
        {{value{value_type::void_result}}, true},
        {{value{std::int32_t{0}}}, true},
        {{value{false}}, true},
    };
    for (const auto& c : cases) {
        stream<100> output;
        output.append(text("A"));
        EXPECT_FALSE(output.text_past_save());  // no save point
        // A lies before the save point, so the answer depends on the values of the case alone.
        output.save();
        append_all(output, c.values);
        EXPECT_EQ(output.text_past_save(), c.printable) << kinds(output);
    }
}

TEST(StreamTest, QueriesAndTruncation) {
    stream<100> output;
    EXPECT_FALSE(output.ends_with(value_type::string));
    EXPECT_EQ(failure_of([&] { output.peek(); }), "Attempting to peek empty stream!");
    append_all(output, {text("A"), newline, marker, text("B")});
    EXPECT_TRUE(output.ends_with(value_type::string));
    // Position 2 looks at index 1, the newline. Position 5 is beyond the four values and gives
    // false, not an error.
    EXPECT_TRUE(output.ends_with(value_type::newline, 2));
    EXPECT_FALSE(output.ends_with(value_type::string, 5));
    EXPECT_EQ(output.find_first(value_type::marker), 2u);
    // The search begins at index 1 and so passes over the first text. The result is an index into
    // the whole stream, not a distance from where the search began.
    EXPECT_EQ(output.find_first(value_type::string, 1), 3u);
    EXPECT_EQ(output.find_first(value_type::glue), basic_stream::npos);
    EXPECT_EQ(output.peek().type(), value_type::string);
    // The argument is the number of values to remove, not the size to keep. With four values both
    // would leave "sn", but the later truncate(9) empties a stream of two, so asking for more than
    // there are is allowed.
    output.truncate(2);
    EXPECT_EQ(kinds(output), "sn");
    output.truncate(9);
    EXPECT_TRUE(output.empty());
}

TEST(StreamTest, StorageGrowsOrFails) {
    stream<100> output;
    // The 101st value no longer fits into 100 places and makes the storage grow by half, to 150.
    for (int i = 0; i < 101; ++i) output.append(text("x"));
    EXPECT_EQ(output.capacity(), 150u);

    // A plain basic_stream works in memory handed to it and cannot grow, so an append fails with
    // the same message whether it has no room yet or its room is full.
    basic_stream without_storage;
    EXPECT_EQ(failure_of([&] { without_storage.append(text("x")); }), "Stack overflow!");
    value room[2];
    without_storage.initialize(room, 2);
    EXPECT_EQ(failure_of([&] { without_storage.initialize(room, 2); }),
              "Try to double initialize a basic_stream.To extend the size use overflow()");
    append_all(without_storage, {text("a"), text("b")});
    EXPECT_EQ(failure_of([&] { without_storage.append(text("c")); }), "Stack overflow!");
}

TEST(StreamTest, MarkingKeepsTheStringsOfTheStream) {
    string_table strings(100);
    list_table lists;
    // Both texts are copied into the table, but this one alone goes into the stream. mark
    // therefore reaches it and collect removes the other. Old marks are cleared first, so that
    // what survives depends on the stream.
    char* held = strings.duplicate("held");
    strings.duplicate("dropped");
    stream<100> output;
    output.append(value{held, string_origin::allocated});
    strings.clear_marks();
    output.mark(strings, lists);
    strings.collect();
    EXPECT_EQ(strings.size(), 1u);
    EXPECT_TRUE(strings.contains(held));
}

TEST(StreamTest, RecordRoundTripAndItsLimit) {
    string_table strings(100);
    const value_codec values{strings, ""};
    stream<100> output;
    append_all(output, {text("A"), newline});
    // Takes "A\n" out, so the record below holds three values while last_char still remembers the
    // line feed.
    output.get();
    append_all(output, {value{strings.duplicate("B"), string_origin::allocated}, newline});
    // The save point is at 2, with B and the newline before it and the number 7 behind it.
    output.save();
    output.append(value{std::int32_t{7}});

    // With a null buffer snap returns the size it needs, which becomes the vector's length. The
    // second call must see the same content, since its output has to fit that length.
    std::vector<unsigned char> record(output.snap(nullptr, values));
    // Three values of 20 bytes and 9 further bytes make 69.
    ASSERT_EQ(record.size(), 1u + 8u + 3u * 20u);
    output.snap(record.data(), values);

    stream<1> loaded;  // grows
    // The return value is the number of bytes read, here the whole record.
    EXPECT_EQ(loaded.snap_load(record.data(), record.data() + record.size(), values), record.size());
    EXPECT_EQ(loaded.last_char(), '\n');
    EXPECT_EQ(loaded.save_point(), 2u);
    EXPECT_TRUE(loaded.text_past_save());
    // The save point came with the record, so this cuts off the 7 and leaves the line.
    loaded.restore();
    EXPECT_EQ(loaded.get(), "B\n");

    value room[2];
    // Two fixed places cannot take the record's three values, so loading is refused.
    basic_stream small(room, 2);
    EXPECT_EQ(failure_of([&] { small.snap_load(record.data(), record.data() + record.size(), values); }),
              "output is to small to hold stored data");
}

// The stream keeps its answers to "would a newline be dropped here?" and "is
// there printable content past the save point?" up to date instead of
// walking the output. A model that walks its whole content for every answer,
// as the rules are stated, must agree with it after every operation of long
// random sequences: appends of every kind that matters (mostly white space,
// which is where the walks grow), save, restore, forget, truncation, taking
// text, and a snapshot round trip into a fresh stream.
class scanned_stream {
public:
    static constexpr std::uint32_t npos = basic_stream::npos;

    // The value goes in before clean_backwards runs, which relies on it being the last one. A
    // rejected newline leaves no trace, so the sizes differ as soon as the stream decides
    // otherwise.
    void append(const value& v) {
        if (v.type() == value_type::newline && drops_newline()) return;
        values.push_back(v);
        if (v.type() == value_type::glue || v.type() == value_type::function_end) clean_backwards();
    }

    bool text_past_save() const {
        if (save == npos) return false;
        for (std::uint32_t i = save; i < values.size(); ++i) {
            const value& v = values[i];
            if (v.type() == value_type::string) {
                // A line feed counts as content here, while blank below lets it pass. The text
                // "\n" is therefore printable past the save point but does not stop a backward
                // walk.
                for (const char* c = v.get_string(); *c != '\0'; ++c)
                    if (*c != ' ' && *c != '\t') return true;
                continue;
            }
            // The range depends on the numeric order of value_type, so a change to that order has
            // to be carried over here.
            const auto kind = static_cast<std::uint32_t>(v.type());
            if ((kind >= 2 && kind <= 9) || v.type() == value_type::void_result) return true;
        }
        return false;
    }

    std::vector<value> values;
    // Holds the number of values at the time of saving, or npos without a save point. The test
    // does not cut below it, so it stays at or under values.size().
    std::uint32_t save = npos;

private:
    // Expects a string value. An empty text has no character that could fail the test and counts
    // as blank.
    static bool blank(const value& v) {
        for (const char* c = v.get_string(); *c != '\0'; ++c)
            if (*c != ' ' && *c != '\t' && *c != '\n') return false;
        return true;
    }

    bool drops_newline() const {
        // The order of these checks matters. A single value keeps the newline before its kind is
        // looked at. A call start directly before the newline drops it, although the walk below
        // would pass over it: A, call, newline loses the newline, while A, call, blank, newline
        // keeps it.
        if (values.empty()) return true;
        if (values.size() == 1) return false;
        const value_type last = values.back().type();
        if (last == value_type::newline || last == value_type::function_start) return true;
        for (std::size_t i = values.size(); i-- > 0;) {
            const value_type kind = values[i].type();
            if (kind == value_type::glue || kind == value_type::newline) return true;
            const bool passed = kind == value_type::function_start || kind == value_type::function_end ||
                                (kind == value_type::string && blank(values[i]));
            // Numbers, markers and visible text end the walk and keep the newline. So does an
            // emptied newline, whose type none is not among the kinds passed.
            if (!passed) return false;
        }
        // Nothing but blanks and call marks since the start, so there is no line yet for the
        // newline to end.
        return true;
    }

    void clean_backwards() {
        int nesting = 0;
        // Starts at the value before the last, because the last is the glue or function end just
        // appended; values must not be empty, or the index would wrap around. Emptying a newline
        // does not end the walk, so several in a row are all emptied.
        for (std::size_t i = values.size() - 1; i-- > 0;) {
            value& v = values[i];
            if (v.type() == value_type::newline) {
                v = value{};
            } else if (v.type() == value_type::string && blank(v)) {
                continue;
            } else if (v.type() == value_type::function_end) {
                // Walking backwards, a call's end comes before its start, so the end opens a level
                // and the start closes it. A start met at level 0 has no end among the values
                // passed, and the walk stops there.
                ++nesting;
            } else if (v.type() == value_type::function_start && nesting > 0) {
                --nesting;
            } else {
                return;
            }
        }
    }
};

TEST(StreamTest, KeptAnswersMatchAFullScan) {
    string_table strings(100);
    const value_codec codec{strings, ""};
    const char* texts[] = {strings.duplicate(" "),  strings.duplicate(""),  strings.duplicate("\t "),
                           strings.duplicate("\n"), strings.duplicate("x"), strings.duplicate(" y ")};
    // Repeating an entry raises its odds. Of the 18 values 5 are blank texts and 2 are newlines,
    // which gives the backward walks long runs to cross.
    const value kinds_to_append[] = {
        value{texts[0], string_origin::allocated},
        value{texts[0], string_origin::allocated},
        value{texts[1], string_origin::allocated},
        value{texts[2], string_origin::allocated},
        value{texts[3], string_origin::allocated},
        value{texts[4], string_origin::allocated},
        value{texts[5], string_origin::allocated},
        newline,
        newline,
        glue,
        call,
        call_end,
        call,
        call_end,
        marker,
        value{std::int32_t{3}},
        value{value_type::void_result},
        value{true},
    };
    // The standard fixes this generator's output, and a plain remainder, unlike
    // uniform_int_distribution, gives the same numbers with any library. The sequence and
    // operation printed by a failure can therefore be reached again.
    std::mt19937 random(20261215);
    auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };

    for (int sequence = 0; sequence < 200; ++sequence) {
        // Four places make the storage grow early in a sequence, and the pointer lets the snapshot
        // step put a new stream in place of the old one.
        auto output = std::make_unique<stream<4>>();
        scanned_stream model;
        for (int operation = 0; operation < 300; ++operation) {
            // Out of 100 picks 70 append, 6 save, 6 restore, 5 forget, 5 truncate, 5 take text and
            // 3 go through a snapshot. Where a step's condition does not hold, nothing changes and
            // the comparison still runs.
            const std::uint32_t pick = below(100);
            if (pick < 70) {
                const value& v = kinds_to_append[below(std::size(kinds_to_append))];
                output->append(v);
                model.append(v);
            } else if (pick < 76) {
                // A second save would throw, so it is left out.
                if (model.save == scanned_stream::npos) {
                    output->save();
                    model.save = static_cast<std::uint32_t>(model.values.size());
                }
            } else if (pick < 82) {
                if (model.save != scanned_stream::npos) {
                    output->restore();
                    // The model just cuts back. A newline before the save point that glue has
                    // emptied stays empty, and the stream has to agree.
                    model.values.resize(model.save);
                    model.save = scanned_stream::npos;
                }
            } else if (pick < 87) {
                // Runs without a condition, so forget must also accept a stream that has no save
                // point.
                output->forget();
                model.save = scanned_stream::npos;
            } else if (pick < 92) {
                // The runner only cuts back what came after the save point.
                const std::uint32_t n =
                    std::min<std::uint32_t>(below(4), static_cast<std::uint32_t>(model.values.size()));
                if (model.save == scanned_stream::npos || model.values.size() - n >= model.save) {
                    output->truncate(n);
                    model.values.resize(model.values.size() - n);
                }
            } else if (pick < 97) {
                // Finds where get begins: at the last marker, or at 0 without one. A start before
                // the save point would make get throw, so the step is then skipped.
                std::uint32_t start = 0;
                for (std::uint32_t i = 0; i < model.values.size(); ++i)
                    if (model.values[i].type() == value_type::marker) start = i;
                if (model.save == scanned_stream::npos || start >= model.save) {
                    output->get();
                    model.values.resize(start);
                }
            } else {
                // The new stream knows nothing but the record, so its kept answers have to be
                // right again after loading. The model stays as it is, because a round trip must
                // not change anything.
                std::vector<unsigned char> record(output->snap(nullptr, codec));
                output->snap(record.data(), codec);
                output = std::make_unique<stream<4>>();
                output->snap_load(record.data(), record.data() + record.size(), codec);
            }

            // The assertions end the test at the first difference, since the two would drift
            // further apart after it. The size reveals a newline that one side dropped, and the
            // kinds reveal one that one side emptied. The texts themselves are not compared.
            ASSERT_EQ(output->size(), model.values.size()) << "sequence " << sequence << ", operation " << operation;
            for (std::uint32_t i = 0; i < output->size(); ++i)
                ASSERT_EQ((*output)[i].type(), model.values[i].type())
                    << "sequence " << sequence << ", operation " << operation << ", value " << i;
            ASSERT_EQ(output->save_point(), model.save) << "sequence " << sequence << ", operation " << operation;
            ASSERT_EQ(output->text_past_save(), model.text_past_save())
                << "sequence " << sequence << ", operation " << operation;
        }
    }
}

}  // namespace
