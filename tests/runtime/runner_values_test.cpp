// Values as a played story shows them: floats with the digits that matter,
// booleans in every kind of text, logic on floats and texts, the items and
// numbers of lists, and the power and float operators.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "runner_play.h"

namespace ink::test {
namespace {

using runtime::internal::name_hash;

// Evaluates each of `parts` and prints the result, one space between them,
// as one line of a story written into `w` (which may hold list definitions).
template <typename... Parts>
story_writer printing_in(story_writer w, Parts... parts) {
    // The instructions sit in one container, and the separator is emitted between evaluations, so
    // the space goes out as text while each value is computed on the evaluation stack. Every part
    // must leave exactly one value for the OUTPUT that follows it.
    w.begin_container("root");
    bool first = true;
    auto print = [&](auto&& compute) {
        // The space goes before every part except the first, so the line has no trailing space:
        // two results 2.4 and 6 print as "2.4 6".
        if (!first) text(w, " ");
        first = false;
        w.emit(Command::START_EVAL);
        compute(w);
        w.emit(Command::OUTPUT);
        w.emit(Command::END_EVAL);
    };
    (print(parts), ...);
    newline_and_end(w);
    w.end_container();
    return w;
}

// For parts that need no list definitions. Strings they add go to the writer handed to them, which
// is the story being built.
template <typename... Parts>
story_writer printing(Parts... parts) {
    return printing_in(story_writer{}, parts...);
}

// Pushes a, then b, so a is the left operand: 1.2 and 0.5 with DIVIDE give 2.4. The values are
// captured by copy, so the returned part can run later.
auto floats(float a, float b, Command op) {
    return [=](story_writer& w) {
        w.emit_float(a);
        w.emit_float(b);
        w.emit(op);
    };
}

// 10 / 3 needs all eight digits of 3.3333333 to read back as the same float, while 2 * 3 prints as
// 6 with no decimal point.
TEST(RunnerValues, FloatsPrintWithTheFewestDigitsThatReadBack) {
    EXPECT_EQ(play(printing(floats(1.2f, 0.5f, Command::DIVIDE), floats(10.0f, 3.0f, Command::DIVIDE),
                            floats(2.0f, 3.0f, Command::MULTIPLY))),
              "2.4 3.3333333 6\n");
    // The same inside string evaluation.
    EXPECT_EQ(play(printing([](story_writer& w) {
                  w.emit(Command::START_STR);
                  text(w, "x = ");
                  // A second evaluation opens inside the string. Its OUTPUT adds 2.4 to the text
                  // being collected, and END_STR then leaves "x = 2.4" as the one value the outer
                  // OUTPUT prints.
                  w.emit(Command::START_EVAL);
                  floats(1.2f, 0.5f, Command::DIVIDE)(w);
                  w.emit(Command::OUTPUT);
                  w.emit(Command::END_EVAL);
                  w.emit(Command::END_STR);
              })),
              "x = 2.4\n");
}

TEST(RunnerValues, BooleansPrintInStringsChoicesAndTags) {
    EXPECT_EQ(play(printing([](story_writer& w) {
                  w.emit(Command::START_STR);
                  text(w, "is ");
                  // No evaluation is opened here, so the boolean joins the string directly as text
                  // instead of being pushed.
                  w.emit(Command::BOOL, 1u);
                  w.emit(Command::END_STR);
              })),
              "is true\n");

    story_writer choosing;
    auto chosen = choosing.make_label();
    choosing.begin_container("root");
    // String mode can only be entered from evaluation mode. The finished label stays on the
    // evaluation stack, where CHOICE takes it as its start content.
    choosing.emit(Command::START_EVAL);
    choosing.emit(Command::START_STR);
    text(choosing, "Lamp lit: ");
    choosing.emit(Command::BOOL, 0u);
    choosing.emit(Command::END_STR);
    choosing.emit(Command::END_EVAL);
    choosing.emit(Command::CHOICE, chosen, CommandFlag::CHOICE_HAS_START_CONTENT);
    // Ends the pass before the chosen branch, so "Lit." appears only after the choice is taken.
    choosing.emit(Command::DONE);
    choosing.place(chosen);
    last_line(choosing, "Lit.");
    choosing.end_container();
    EXPECT_EQ(play(choosing, {1}), "\n?\n1: Lamp lit: false\n> 1\nLit.\n");

    EXPECT_EQ(play(story_of([](story_writer& w) {
                  w.emit(Command::START_TAG);
                  text(w, "lit: ");
                  w.emit(Command::BOOL, 1u);
                  w.emit(Command::END_TAG);
                  last_line(w, "Text");
              })),
              "Text\n# tags: lit: true\n");
}

TEST(RunnerValues, LogicOnFloatsAndTextsAndTheRemainderOfFloats) {
    auto story_text = [](const char* s) { return [=](story_writer& w) { w.emit(Command::STR, w.add_string(s)); }; };
    EXPECT_EQ(play(printing(
                  floats(1.5f, 0.0f, Command::AND), floats(0.0f, 0.25f, Command::OR),
                  [&](story_writer& w) {
                      // The string is added to the writer being run, so its offset belongs to the
                      // same story as the STR that uses it.
                      story_text("")(w);
                      w.emit(Command::NOT);
                  },
                  [&](story_writer& w) {
                      story_text("a")(w);
                      w.emit_int(0);
                      w.emit(Command::OR);
                  },
                  [](story_writer& w) {
                      w.emit_float(2.0f);
                      w.emit(Command::NOT);
                  },
                  floats(7.5f, 2.0f, Command::MOD), floats(-7.5f, 2.0f, Command::MOD))),
              "false true true true false 1.5 -1.5\n");
}

// LIST primes = two = 2, three = 3, five = 5: the items are found by their
// stored values, and a value is the number the story gave.
TEST(RunnerValues, ListsNameTheirItemsAndValues) {
    // The lists must be complete before printing_in is called: it takes the writer by value, so
    // later additions to this one would not reach the story.
    story_writer w;
    w.add_list("primes", {{"two", 2}, {"three", 3}, {"five", 5}});
    auto list_of = [&w](std::initializer_list<const char*> items) {
        std::vector<ink::story_format::flag_word> words;
        for (const char* item : items) words.push_back(w.flag("primes", item));
        return static_cast<std::uint32_t>(w.add_initial_list(words));
    };
    const std::uint32_t odd = list_of({"three", "five"});
    const std::uint32_t all = list_of({"two", "three", "five"});
    const std::uint32_t two = list_of({"two"});
    const std::uint32_t three = list_of({"three"});
    auto of = [](std::uint32_t list, std::initializer_list<Command> ops) {
        // Copying an initializer_list does not copy its elements. The returned part must therefore
        // run within the full expression that made it, as in the printing_in call below; kept in a
        // variable, it would read a dead array.
        return [=](story_writer& w) {
            w.emit(Command::LIST, list);
            for (Command op : ops) w.emit(op);
        };
    };
    // LIST_VALUE on the whole of (three, five) gives 5, the value of its highest item; taking
    // LIST_MIN first gives 3.
    const story_writer story = printing_in(
        w, of(odd, {Command::LIST_MIN}), of(odd, {Command::LIST_MAX}),
        of(odd, {Command::LIST_MIN, Command::LIST_VALUE}), of(odd, {Command::LIST_VALUE}),
        [=](story_writer& w) {  // one-item lists as bounds
            // LIST_RANGE takes the list, then the lower and the upper bound. Both bounds are
            // included: 2 to 3 keeps two and three, and 3 to 5 keeps three and five.
            w.emit(Command::LIST, all);
            w.emit(Command::LIST, two);
            w.emit(Command::LIST, three);
            w.emit(Command::LIST_RANGE);
        },
        [=](story_writer& w) {  // items as bounds
            w.emit(Command::LIST, all);
            of(three, {Command::LIST_MIN})(w);
            of(odd, {Command::LIST_MAX})(w);
            w.emit(Command::LIST_RANGE);
        });
    EXPECT_EQ(play(story), "three five 3 5 two, three three, five\n");
}

TEST(RunnerValues, PowerAndFloatOperators) {
    auto ints = [](std::int32_t a, std::int32_t b, Command op) {
        return [=](story_writer& w) {
            w.emit_int(a);
            w.emit_int(b);
            w.emit(op);
        };
    };
    // A negative exponent gives a fraction even from integers: 2 to the power -2 is 0.25.
    const story_writer w = printing(ints(2, 10, Command::POW), ints(2, -2, Command::POW), [](story_writer& w) {
        w.emit_int(7);
        // The cast comes before 2 is pushed, so it applies to 7, and the division yields 3.5.
        w.emit(Command::FLOAT_CAST);
        w.emit_int(2);
        w.emit(Command::DIVIDE);
    });
    EXPECT_EQ(play(w), "1024 0.25 3.5\n");

    // The trace names them.
    played_story played = load_played(w);
    std::ostringstream trace;
    // The trace is attached before getline because it is written as instructions run.
    played.handle->set_trace(&trace);
    played.handle->getline();
    EXPECT_NE(trace.str().find("cmd POW flags NO_FLAGS \n"), std::string::npos) << trace.str();
    EXPECT_NE(trace.str().find("cmd FLOAT flags NO_FLAGS \n"), std::string::npos) << trace.str();
}

}  // namespace
}  // namespace ink::test
