// The global store: visit and turn counts, variables with their kind kept,
// observers, look-ahead save/restore/forget, the list-flag variables and
// initial lists, and the collection of strings and lists driven from here.

#include "runtime/impl/globals_impl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/runner_interface.h"
#include "support/story_fixture.h"

namespace ink::runtime::internal {
namespace {

using ink::story_format::story_writer;

// Containers of the fixture story, by id.
constexpr std::uint32_t root_id = 0;
// The ids follow the order in which fixture_writer begins its containers, so a container put
// between them there shifts these numbers.
constexpr std::uint32_t first_only_id = 1;  // counts only visits at its start
constexpr std::uint32_t plain_id = 2;

// Lists A (x = 1, y = 3) and B (z = 2, w = 3); initial lists (x, z) and the
// empty list of B; three containers.
story_writer fixture_writer() {
    // Stories below are built on top of this one by adding containers after root is closed, which
    // leaves the ids 0 to 2 as they are.
    story_writer w;
    w.add_list("A", {{"x", 1}, {"y", 3}});
    w.add_list("B", {{"z", 2}, {"w", 3}});
    // This becomes list_id 0 and the empty list after it list_id 1; the list tests and the LIST
    // command further down refer to them by those numbers.
    w.add_initial_list({w.flag("A", "x"), w.flag("B", "z")});
    w.add_initial_list({w.empty_of("B")});
    w.begin_container("root");
    w.begin_container("first_only", CommandFlag::CONTAINER_MARKER_ONLY_FIRST);
    w.emit(Command::END);
    w.end_container();
    w.begin_container("plain");
    w.emit(Command::END);
    w.end_container();
    w.end_container();
    return w;
}

// Stands in for a runner: holds some values and can play "global decl".
class fake_runner final : public registered_runner {
public:
    // Called during collection to mark what this runner still holds. Strings are marked only when
    // they were allocated, as text of story origin is not an entry of the string table; lists are
    // marked whatever their origin.
    void mark_used(string_table& strings, list_table& lists) const override {
        for (const value& held : holds) {
            if (held.type() == value_type::string && held.string_allocated()) strings.mark(held.get_string());
            if (held.type() == value_type::list) lists.mark_used(held.get_list());
        }
    }
    // The answer tells the store whether the story had a "global decl" to run. False leaves the
    // store uninitialized, so a later runner gets its turn. The count goes up in both cases, which
    // lets a test see a call that should not have happened.
    bool run_global_decl() override {
        ++global_decl_runs;
        if (global_decl) global_decl();
        return has_global_decl;
    }

    std::vector<value> holds;
    // May stay empty; the run is then counted and nothing is assigned.
    std::function<void()> global_decl;
    bool has_global_decl = true;
    int global_decl_runs = 0;
};

// Records what an observer is told.
struct observed {
    // One entry per call, in order, so comparing the whole vector checks the number and the order
    // of the calls as well as their values.
    std::vector<std::string> calls;
    void operator()(const interface_value& now, const std::optional<interface_value>& before) {
        // An assignment of 2 over 1 is recorded as "2 from 1", and a first value as "1 from
        // nothing".
        calls.push_back(text(now) + (before ? " from " + text(*before) : " from nothing"));
    }
    // Strings get quotes, so the string '1' and the number 1 read differently in a record. Kinds
    // without a case of their own all read "other".
    static std::string text(const interface_value& v) {
        switch (v.type()) {
            case interface_type::int32:
                return std::to_string(v.get_int32());
            case interface_type::string:
                return std::string("'") + v.get_string() + "'";
            case interface_type::float32:
                return std::to_string(v.get_float());
            default:
                return "other";
        }
    }
};

// The same through the observer interface itself.
struct recording_observer final : variable_observer {
    explicit recording_observer(observed& into) : into(into) {}
    void changed(const interface_value& now, const std::optional<interface_value>& before) override {
        into(now, before);
    }
    // A reference, because the store takes ownership of the observer and the test needs the calls
    // in an object of its own. That object has to live as long as assignments are still being
    // made.
    observed& into;
};

// Each test gets a fresh store over its own copy of the fixture story, so counts, variables and
// observers do not carry over from one test to the next.
class GlobalsTest : public ::testing::Test {
protected:
    GlobalsTest() : story(ink::test::load_file_of(fixture_writer())), globals(*story) {}

    // Declared before globals, which is built from the loaded story; members are destroyed in
    // reverse order, so the store goes before the story it was made from.
    std::unique_ptr<story_file> story;
    globals_impl globals;
};

// ---- Visit and turn counts ----

TEST_F(GlobalsTest, FreshStoreHasNoVisitsOrTurns) {
    // A container without a visit answers -1 turns, since 0 already means that it was visited in
    // the current turn.
    for (std::uint32_t id : {root_id, first_only_id, plain_id}) {
        EXPECT_EQ(globals.visits_of(id), 0);
        EXPECT_EQ(globals.turns_since(id), -1);
    }
    EXPECT_EQ(globals.turn_count(), 0);
}

TEST_F(GlobalsTest, VisitsCountByTheContainersFlag) {
    struct visit_case {
        std::uint32_t id;
        bool at_start;
        std::int32_t visits_after;
    };
    // The rows run in order on one store, so each expected count builds on the rows above it. The
    // first-only container goes 0, 1, 1, because a visit away from its start is not counted; the
    // plain one counts both kinds and goes 1, 2.
    const std::vector<visit_case> cases = {
        {first_only_id, false, 0}, {first_only_id, true, 1}, {first_only_id, false, 1},
        {plain_id, false, 1},      {plain_id, true, 2},
    };
    for (const auto& c : cases) {
        globals.visit(c.id, c.at_start);
        EXPECT_EQ(globals.visits_of(c.id), c.visits_after) << "container " << c.id << " at start " << c.at_start;
    }
}

// The distance is kept per container: two turns after its visit plain_id reads 2, a second visit
// sets it back to 0, and root_id stays at -1 however many turns pass.
TEST_F(GlobalsTest, TurnsCountFromTheLastVisit) {
    globals.visit(plain_id, true);
    globals.new_turn();
    globals.new_turn();
    EXPECT_EQ(globals.turns_since(plain_id), 2);
    EXPECT_EQ(globals.turns_since(root_id), -1);
    EXPECT_EQ(globals.turn_count(), 2);
    globals.visit(plain_id, true);
    EXPECT_EQ(globals.turns_since(plain_id), 0);
}

// Pins the starting capacities and the growth rule of the store's tables; changing one of them on
// purpose means changing its number here.
TEST_F(GlobalsTest, StatisticsShowTheStartingSizes) {
    const globals_statistics figures = globals.statistics();
    EXPECT_EQ(figures.visits.size, 3u);
    EXPECT_EQ(figures.visits.capacity, 5u) << "one slot grown to three rounds up to five";
    EXPECT_EQ(figures.variables.capacity, 50u);
    EXPECT_EQ(figures.variables.size, 4u) << "one variable per list flag";
    EXPECT_EQ(figures.observers.capacity, 10u);
    EXPECT_EQ(figures.strings.capacity, 100u);
    EXPECT_EQ(figures.lists.size, 2u) << "the two initial lists";
}

TEST_F(GlobalsTest, ContainerIdsOutsideTheStoryFail) {
    // The story has ids 0 to 2, so 3 is the first one past the end and catches a bound that is off
    // by one, while 1000 lies far outside.
    EXPECT_THROW(globals.visits_of(3), std::runtime_error);
    EXPECT_THROW(globals.turns_since(1000), std::runtime_error);
    EXPECT_THROW(globals.visit(1000, true), std::runtime_error);
}

// ---- Look-ahead ----

TEST_F(GlobalsTest, RestoreUndoesVisitsAndAssignmentsButNotTurns) {
    const std::uint32_t score = name_hash("score");
    globals.assign_variable(score, value(std::int32_t{1}));
    globals.visit(plain_id, true);
    // The state to come back to: one visit to plain_id, none to root_id, score at 1 and no
    // variable called fresh.
    globals.save();
    globals.visit(plain_id, true);
    globals.visit(root_id, true);
    globals.new_turn();
    globals.assign_variable(score, value(std::int32_t{2}));
    globals.assign_variable(name_hash("fresh"), value(std::int32_t{3}));
    EXPECT_EQ(globals.find_variable(score)->get_int32(), 2);
    globals.restore();
    EXPECT_EQ(globals.visits_of(plain_id), 1);
    EXPECT_EQ(globals.visits_of(root_id), 0);
    // The distance since a visit returns together with the visit counts: it was 0 at the save and
    // would read 1 after the new turn. The total number of turns is not part of the save and keeps
    // that turn.
    EXPECT_EQ(globals.turns_since(plain_id), 0);
    EXPECT_EQ(globals.turn_count(), 1);
    EXPECT_EQ(globals.find_variable(score)->get_int32(), 1);
    // A variable first made after the save is gone altogether, so the lookup gives null and not an
    // empty value.
    EXPECT_EQ(globals.find_variable(name_hash("fresh")), nullptr);
}

TEST_F(GlobalsTest, ForgetKeepsWhatHappenedSinceTheSave) {
    const std::uint32_t score = name_hash("score");
    globals.assign_variable(score, value(std::int32_t{1}));
    globals.save();
    globals.visit(plain_id, true);
    globals.assign_variable(score, value(std::int32_t{2}));
    // Settles the look-ahead: the visit and the 2 become the ordinary state, and the old 1 cannot
    // be brought back.
    globals.forget();
    EXPECT_EQ(globals.visits_of(plain_id), 1);
    EXPECT_EQ(globals.find_variable(score)->get_int32(), 2);
    // A new save and restore now comes back to the forgotten state.
    globals.save();
    // The second save was taken with score at 2, so this 5 is undone to 2. Coming back to 1 would
    // mean that forget had left the first save in place.
    globals.assign_variable(score, value(std::int32_t{5}));
    globals.restore();
    EXPECT_EQ(globals.find_variable(score)->get_int32(), 2);
}

// Each look-ahead that assigns a global and is kept must not leave a dead
// entry behind: the table holds one entry per variable however many lines
// were settled, and a variable first made during a kept look-ahead stays.
TEST_F(GlobalsTest, KeptLookAheadsLeaveOneEntryPerVariable) {
    const std::uint32_t score = name_hash("score");
    const std::uint32_t fresh = name_hash("fresh");
    globals.assign_variable(score, value(std::int32_t{1}));
    // Three kept look-ahead rounds, the last with round = 4, leave score at 4 and fresh at 40.
    // Without folding, each round would add an entry for score and the size checked below would
    // grow with the number of rounds.
    for (std::int32_t round = 2; round <= 4; ++round) {
        globals.save();
        globals.assign_variable(score, value(round));
        globals.assign_variable(fresh, value(10 * round));
        globals.forget();
    }
    EXPECT_EQ(globals.statistics().variables.size, 6u) << "four list flags, score and fresh";
    EXPECT_EQ(globals.find_variable(score)->get_int32(), 4);
    EXPECT_EQ(globals.find_variable(fresh)->get_int32(), 40);
    // The flag is given by position: w is the second flag of the second list, hence {1, 1}.
    EXPECT_EQ(globals.find_variable(name_hash("w"))->get_list_flag(), (list_flag{1, 1})) << "a flag kept its value";
    // The folded entries are what a later restore returns to.
    globals.save();
    globals.assign_variable(score, value(std::int32_t{9}));
    // Made only inside this look-ahead, so the restore has to remove its entry and bring the size
    // back to 6.
    globals.assign_variable(name_hash("later"), value(std::int32_t{9}));
    globals.restore();
    EXPECT_EQ(globals.find_variable(score)->get_int32(), 4);
    EXPECT_EQ(globals.find_variable(name_hash("later")), nullptr);
    EXPECT_EQ(globals.statistics().variables.size, 6u);
}

// The interpreter writes through `variable_slot` only where a plain
// assignment would overwrite the entry and tell nobody.
TEST_F(GlobalsTest, VariableSlotIsOfferedOnlyWhereAnAssignmentOverwrites) {
    // The slot is a pointer to the stored value, and writing through it skips both the saving of
    // the old value and the telling of observers. The test goes through the states in which one of
    // these would matter and expects null there.
    const std::uint32_t score = name_hash("score");
    const std::uint32_t fresh = name_hash("fresh");
    EXPECT_EQ(globals.variable_slot(score), nullptr) << "not defined";
    globals.assign_variable(score, value(std::int32_t{1}));
    ASSERT_NE(globals.variable_slot(score), nullptr);
    *globals.variable_slot(score) = value(std::int32_t{2});
    EXPECT_EQ(globals.find_variable(score)->get_int32(), 2);

    globals.save();
    EXPECT_EQ(globals.variable_slot(score), nullptr) << "a restore needs the saved value";
    // Assigning normally first gives both variables a value that belongs to this look-ahead. From
    // then on a slot can be handed out again, because overwriting that value loses nothing a
    // restore needs.
    globals.assign_variable(fresh, value(std::int32_t{5}));
    globals.assign_variable(score, value(std::int32_t{3}));
    ASSERT_NE(globals.variable_slot(score), nullptr) << "set since the save";
    *globals.variable_slot(score) = value(std::int32_t{4});
    ASSERT_NE(globals.variable_slot(fresh), nullptr);
    globals.restore();
    // The 2 was written through the slot before the save and comes back, while the 3 and the 4
    // written during the look-ahead are dropped.
    EXPECT_EQ(globals.find_variable(score)->get_int32(), 2);
    EXPECT_EQ(globals.find_variable(fresh), nullptr);

    observed heard;
    globals.observe("score", std::ref(heard));
    EXPECT_EQ(globals.variable_slot(score), nullptr) << "observers must be told";
    // Null for another reason than score: the restore removed fresh, so there is no entry to point
    // to.
    EXPECT_EQ(globals.variable_slot(fresh), nullptr);
}

// An observer hears assignments made while looking ahead (they are real
// assignments until restored), and the next one after the restore is told
// the restored value as the previous one.
TEST_F(GlobalsTest, ObserversHearLookAheadAssignmentsAndTheRestoredValue) {
    const std::uint32_t score = name_hash("score");
    observed heard;
    // std::ref makes the store call this very object; passed by value, a copy would collect the
    // calls and heard would stay empty.
    globals.observe("score", std::ref(heard));
    globals.assign_variable(score, value(std::int32_t{1}));
    globals.save();
    globals.assign_variable(score, value(std::int32_t{2}));
    globals.assign_variable(score, value(std::int32_t{3}));
    // The restore itself is not reported, so six assignments give exactly six calls. An observer
    // that mirrors the value therefore still shows 3 until the next assignment, which arrives as
    // "4 from 1".
    globals.restore();
    globals.assign_variable(score, value(std::int32_t{4}));
    globals.save();
    globals.assign_variable(score, value(std::int32_t{5}));
    globals.forget();
    // After forget the 5 stands as the current value, so this one is told 5 as the previous value
    // and not the saved 4.
    globals.assign_variable(score, value(std::int32_t{6}));
    const std::vector<std::string> expected = {"1 from nothing", "2 from 1", "3 from 2",
                                               "4 from 1",       "5 from 4", "6 from 5"};
    EXPECT_EQ(heard.calls, expected);
}

// Restore and forget need an open save, and a second save is refused while one is open, so
// look-aheads do not nest.
TEST_F(GlobalsTest, MisorderedLookAheadCallsFailAndKeepTheSavedCounts) {
    EXPECT_THROW(globals.restore(), std::runtime_error);
    EXPECT_THROW(globals.forget(), std::runtime_error);
    globals.save();
    globals.visit(plain_id, true);
    // The refusal has to come before the saved counts are touched. They hold 0 visits to plain_id;
    // had this call copied the present counts over them, the restore would bring back 1.
    EXPECT_THROW(globals.save(), std::runtime_error);
    globals.restore();
    EXPECT_EQ(globals.visits_of(plain_id), 0) << "the refused second save replaced the saved counts";
}

// ---- Lists ----

TEST_F(GlobalsTest, EachNamedFlagIsAVariableHoldingThatFlag) {
    // The pairs are the position of the list and of the flag within it, not the flag's value: y
    // has the value 3 and is still {0, 1}.
    const std::vector<std::pair<const char*, list_flag>> flags = {
        {"x", {0, 0}}, {"y", {0, 1}}, {"z", {1, 0}}, {"w", {1, 1}}};
    for (const auto& [name, flag] : flags) {
        const value* variable = globals.find_variable(name_hash(name));
        ASSERT_NE(variable, nullptr) << name;
        ASSERT_EQ(variable->type(), value_type::list_flag) << name;
        EXPECT_EQ(variable->get_list_flag(), flag) << name;
    }
}

TEST_F(GlobalsTest, InitialListsArePermanentInstancesInFileOrder) {
    list_table& lists = globals.lists();
    EXPECT_EQ(lists.to_string(list_id{0}), "x, z");
    EXPECT_EQ(lists.count(list_id{1}), 0);
    // An empty list still knows which list it came from: it has no flags and yet belongs to B, the
    // list at position 1.
    EXPECT_TRUE(lists.belongs_to(list_id{1}, 1));
    // No variable or runner holds either list here, so ordinary instances would be emptied by this
    // collection. The initial ones must outlast it, because the story's commands refer to them by
    // number.
    globals.collect_garbage();
    EXPECT_EQ(lists.instance_state(list_id{0}), list_table::state::permanent);
    EXPECT_EQ(lists.instance_state(list_id{1}), list_table::state::permanent);
}

// The store has to work for a story that defines no lists: its table answers that it is not valid,
// holds no instances, and no flag variables are made.
TEST(GlobalsWithoutLists, HaveNoListVariables) {
    story_writer w;
    w.begin_container("root");
    w.emit(Command::END);
    w.end_container();
    const auto story = ink::test::load_file_of(w);
    globals_impl globals(*story);
    EXPECT_FALSE(globals.lists().valid());
    EXPECT_EQ(globals.lists().instance_count(), 0u);
    EXPECT_EQ(globals.find_variable(name_hash("x")), nullptr);
}

TEST_F(GlobalsTest, HostReadsAndChangesAListThroughItsHandle) {
    const std::uint32_t inventory = name_hash("inventory");
    // The variable shares the permanent initial list, which makes the next change a test of
    // whether that list is copied first.
    globals.assign_variable(inventory, value(list_id{0}));
    auto read = globals.get_variable(inventory);
    ASSERT_TRUE(read && read->type() == interface_type::list);
    list_interface* handle = read->get_list();
    EXPECT_TRUE(handle->contains("x"));
    // The change has to go to a list of its own. Made in place, it would alter initial list 0, and
    // whatever else starts from that list would find w in it.
    handle->add("w");
    // The handle is written back so that the variable takes the changed list.
    EXPECT_TRUE(globals.set_variable(inventory, interface_value(handle)));
    EXPECT_EQ(globals.lists().to_string(globals.find_variable(inventory)->get_list()), "x, z, w");
    EXPECT_EQ(globals.lists().to_string(list_id{0}), "x, z") << "the initial list itself is unchanged";
    // A list cannot replace a flag, and a missing handle replaces nothing.
    EXPECT_FALSE(globals.set_variable(name_hash("x"), interface_value(handle)));
    // The cast picks the list form of the value, as a bare nullptr could stand for a string
    // pointer just as well.
    EXPECT_FALSE(globals.set_variable(inventory, interface_value(static_cast<list_interface*>(nullptr))));
}

// ---- Variables from the host ----

TEST_F(GlobalsTest, HostWritesKeepTheVariablesKind) {
    const std::uint32_t number = name_hash("number");
    const std::uint32_t text = name_hash("text");
    const std::uint32_t nothing = name_hash("nothing");
    globals.assign_variable(number, value(std::int32_t{7}));
    globals.assign_variable(text, value("old", string_origin::story));
    // A variable that holds nothing has no kind to keep yet, so the first string written by the
    // host is taken.
    globals.assign_variable(nothing, value());
    struct write_case {
        const char* what;
        std::uint32_t name;
        interface_value written;
        bool accepted;
    };
    // The rows share the three variables and run in order. The refused float and string come after
    // the accepted 8, so finding 8 at the end shows that a refused write leaves the old value
    // alone.
    const std::vector<write_case> cases = {
        {"int onto int", number, interface_value(std::int32_t{8}), true},
        {"float onto int", number, interface_value(1.5f), false},
        {"string onto int", number, interface_value("eight"), false},
        {"string onto string", text, interface_value("new"), true},
        {"int onto string", text, interface_value(std::int32_t{1}), false},
        {"string onto nothing", nothing, interface_value("first"), true},
        {"missing variable", name_hash("missing"), interface_value(std::int32_t{1}), false},
    };
    for (const auto& c : cases) EXPECT_EQ(globals.set_variable(c.name, c.written), c.accepted) << c.what;
    EXPECT_EQ(globals.get_variable(number)->get_int32(), 8);
    EXPECT_STREQ(globals.get_variable(text)->get_string(), "new");
    // Looks the variable up by its name, where the two lines above use the hash; both ways must
    // reach the same entry.
    EXPECT_STREQ(globals.get_variable("nothing")->get_string(), "first");
    EXPECT_FALSE(globals.get_variable("missing").has_value());
}

TEST_F(GlobalsTest, HostStringsAreCopiedAndSurviveCollection) {
    const std::uint32_t text = name_hash("text");
    globals.assign_variable(text, value("old", string_origin::story));
    std::string host_text = "written by the host";
    ASSERT_TRUE(globals.set_variable(text, interface_value(host_text.c_str())));
    // Overwrites the characters without changing the length, so the buffer stays where it is. A
    // store that had kept the host's pointer would now read a row of # signs.
    host_text.assign(host_text.size(), '#');
    globals.collect_garbage();
    const value* stored = globals.find_variable(text);
    // The old value was text of story origin. The new one must be marked as allocated, or the
    // collector would not count it as held and would free it.
    EXPECT_TRUE(stored->string_allocated());
    EXPECT_STREQ(stored->get_string(), "written by the host");
    EXPECT_TRUE(globals.strings().contains(stored->get_string()));
}

// ---- Observers ----

TEST_F(GlobalsTest, ObserversHearAssignmentsAndHostWritesInOrder) {
    const std::uint32_t score = name_hash("score");
    observed first, second, other;
    globals.observe("score", std::ref(first));
    globals.observe("other", std::ref(other));
    // Registers by hash and through the interface, where the first observer used a name and a
    // callable; both must hear the same calls.
    globals.observe(score, std::make_unique<recording_observer>(second));
    globals.assign_variable(score, value(std::int32_t{1}));
    globals.assign_variable(score, value(std::int32_t{2}));
    EXPECT_TRUE(globals.set_variable(score, interface_value(std::int32_t{3})));
    // A write refused for its kind changes nothing, so observers are not told of it and the record
    // ends at "3 from 2".
    EXPECT_FALSE(globals.set_variable(score, interface_value("three")));
    const std::vector<std::string> expected = {"1 from nothing", "2 from 1", "3 from 2"};
    EXPECT_EQ(first.calls, expected);
    EXPECT_EQ(second.calls, expected);
    EXPECT_TRUE(other.calls.empty());
}

TEST_F(GlobalsTest, ObservingAfterInitializationTellsTheCurrentValue) {
    fake_runner runner;
    const std::uint32_t score = name_hash("score");
    // Plays the story's "global decl": the assignment happens inside initialize, as it would with
    // a real runner.
    runner.global_decl = [&] { globals.assign_variable(score, value(std::int32_t{10})); };
    observed early;
    globals.observe("score", std::ref(early));  // only recorded
    EXPECT_TRUE(early.calls.empty());
    globals.add_runner(runner);
    globals.initialize(runner);
    EXPECT_TRUE(globals.initialized());
    EXPECT_EQ(early.calls, std::vector<std::string>{"10 from nothing"});

    // Registered after the assignment, so it is told the current 10 at once, with no previous
    // value, just as the early one heard it.
    observed late;
    globals.observe("score", std::ref(late));
    EXPECT_EQ(late.calls, std::vector<std::string>{"10 from nothing"});

    observed missing;
    // After initialization a name without a variable is an error, but the observer is registered
    // before the exception leaves, which the assignment further down relies on. The message is
    // compared letter for letter.
    try {
        globals.observe("missing", std::ref(missing));
        ADD_FAILURE() << "observing a missing variable after initialization succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "Global variable to observe does not exists after initiliazation. This variable will therofe not "
                     "get any value.");
    }
    // The record stays: a later definition is heard.
    globals.assign_variable(name_hash("missing"), value(std::int32_t{1}));
    EXPECT_EQ(missing.calls, std::vector<std::string>{"1 from nothing"});
    // The store refers to the runner, and this local one is destroyed before the fixture's store,
    // so it has to be taken out first.
    globals.remove_runner(runner);
}

TEST_F(GlobalsTest, InitializationRunsUntilAStoryHasGlobalDecl) {
    fake_runner without, with;
    without.has_global_decl = false;
    // The runner reports that it has no "global decl", so the store stays open for the next runner
    // instead of counting as initialized.
    globals.initialize(without);
    EXPECT_FALSE(globals.initialized());
    globals.initialize(with);
    EXPECT_TRUE(globals.initialized());
    // Once initialized, the store does not ask again; a second run would reset variables the story
    // has changed since.
    globals.initialize(with);
    EXPECT_EQ(with.global_decl_runs, 1);
}

// ---- Collection ----

TEST_F(GlobalsTest, CollectionKeepsWhatRunnersAndVariablesHold) {
    // Sets up one string for each kind of holder and one that nobody holds, and likewise for
    // lists, then checks that just the unheld ones are collected.
    string_table& strings = globals.strings();
    list_table& lists = globals.lists();
    fake_runner first, second;
    globals.add_runner(first);
    globals.add_runner(second);
    const char* held_by_first = strings.duplicate("first");
    const char* held_by_second = strings.duplicate("second");
    const char* held_by_variable = strings.duplicate("variable");
    const char* held_by_nobody = strings.duplicate("nobody");
    // By position these are lists of y, of w and of x. None is an initial list, so each lives only
    // as long as something marks it.
    const list_id list_of_first = lists.to_list(list_flag{0, 1});
    const list_id list_of_variable = lists.to_list(list_flag{1, 1});
    const list_id list_of_nobody = lists.to_list(list_flag{0, 0});
    first.holds = {value(held_by_first, string_origin::allocated), value(list_of_first)};
    second.holds = {value(held_by_second, string_origin::allocated)};
    globals.assign_variable(name_hash("s"), value(held_by_variable, string_origin::allocated));
    globals.assign_variable(name_hash("l"), value(list_of_variable));

    // Both runners are asked to mark what they hold, and the store marks the values of its own
    // variables.
    globals.collect_garbage();
    EXPECT_TRUE(strings.contains(held_by_first));
    EXPECT_TRUE(strings.contains(held_by_second));
    EXPECT_TRUE(strings.contains(held_by_variable));
    EXPECT_FALSE(strings.contains(held_by_nobody));
    EXPECT_EQ(lists.instance_state(list_of_first), list_table::state::used);
    EXPECT_EQ(lists.instance_state(list_of_variable), list_table::state::used);
    EXPECT_EQ(lists.instance_state(list_of_nobody), list_table::state::empty);

    // An unregistered runner no longer keeps anything alive.
    globals.remove_runner(second);
    // Each collection marks anew, so having been held in the last one does not help: the second
    // runner's string goes and the first runner's stays.
    globals.collect_garbage();
    EXPECT_FALSE(strings.contains(held_by_second));
    EXPECT_TRUE(strings.contains(held_by_first));
    globals.remove_runner(first);
}

// During a look-ahead the replaced value is no longer what a lookup finds, yet the collector has
// to treat it as held. If it were freed here, the restore would bring back a variable pointing to
// freed text.
TEST_F(GlobalsTest, CollectionKeepsValuesARestoreBringsBack) {
    string_table& strings = globals.strings();
    const std::uint32_t text = name_hash("text");
    const char* before = strings.duplicate("before the look-ahead");
    globals.assign_variable(text, value(before, string_origin::allocated));
    globals.save();
    globals.assign_variable(text, value(strings.duplicate("during"), string_origin::allocated));
    globals.collect_garbage();
    globals.restore();
    EXPECT_TRUE(strings.contains(before));
    EXPECT_STREQ(globals.find_variable(text)->get_string(), "before the look-ahead");
}

// A value replaced during a look-ahead that was kept is gone for good, so
// its string is collected.
TEST_F(GlobalsTest, CollectionFreesAValueAKeptLookAheadReplaced) {
    string_table& strings = globals.strings();
    const std::uint32_t text = name_hash("text");
    const char* before = strings.duplicate("before the look-ahead");
    const char* during = strings.duplicate("during");
    globals.assign_variable(text, value(before, string_origin::allocated));
    globals.save();
    globals.assign_variable(text, value(during, string_origin::allocated));
    // This is the one step that differs from the test above: with the look-ahead kept, nothing can
    // bring the old string back, so the next collection frees it.
    globals.forget();
    globals.collect_garbage();
    EXPECT_FALSE(strings.contains(before));
    EXPECT_TRUE(strings.contains(during));
    EXPECT_STREQ(globals.find_variable(text)->get_string(), "during");
}

}  // namespace
}  // namespace ink::runtime::internal

// ---- With a real runner ----

namespace ink::runtime::internal {
namespace {

// "global decl" sets score = 10 and inventory = the initial list (x, z);
// the root prints score and the inventory on one line each and ends.
story_writer story_with_global_decl() {
    story_writer w = fixture_writer();
    // Initialization finds this container by its name, so the spelling matters. It is added after
    // root has been closed and so is not part of it.
    w.begin_container("global decl");
    w.emit(Command::START_EVAL);
    // The value comes before the command that stores it: SET_VARIABLE takes what was evaluated
    // last, first 10 for score and then initial list 0 for inventory.
    w.emit_int(10);
    w.emit(Command::SET_VARIABLE, name_hash("score"));
    w.emit(Command::LIST, std::uint32_t{0});
    w.emit(Command::SET_VARIABLE, name_hash("inventory"));
    w.emit(Command::END_EVAL);
    w.emit(Command::END);
    w.end_container();
    return w;
}

story_writer printing_story() {
    story_writer w = story_with_global_decl();
    // The printing has a container of its own beside root, which a test enters with move_to and
    // the hash of this name.
    w.begin_container("show");
    for (const char* name : {"score", "inventory"}) {
        // Each variable gets its own evaluation and its own newline, so a runner gives them as two
        // lines, "10" and "x, z".
        w.emit(Command::START_EVAL);
        w.emit(Command::PUSH_VARIABLE_VALUE, name_hash(name));
        w.emit(Command::OUTPUT);
        w.emit(Command::END_EVAL);
        w.emit(Command::NEWLINE);
    }
    w.emit(Command::END);
    w.end_container();
    return w;
}

TEST(GlobalsWithARunner, TheFirstRunnerRunsGlobalDeclOnce) {
    const auto story = ink::test::load_story(printing_story());
    ink::runtime::globals store = story->make_globals();
    observed score_changes;
    store->observe("score", std::ref(score_changes));
    // Making the store alone runs nothing; score comes into being with the first runner.
    EXPECT_FALSE(store->get_variable("score").has_value());

    ink::runtime::runner first = story->make_runner(store);
    ASSERT_TRUE(first);
    EXPECT_EQ(store->get_variable("score")->get_int32(), 10);
    EXPECT_EQ(score_changes.calls, std::vector<std::string>{"10 from nothing"});

    // 42 differs from the 10 that "global decl" assigns, so a second run of it would show in the
    // value.
    ASSERT_TRUE(store->set_variable("score", interface_value(std::int32_t{42})));
    ink::runtime::runner second = story->make_runner(store);
    EXPECT_EQ(store->get_variable("score")->get_int32(), 42) << "a second runner ran global decl again";
    // The two calls are the initial 10 and the host's 42; a third would mean that making the
    // second runner had assigned score again.
    EXPECT_EQ(score_changes.calls.size(), 2u);
}

TEST(GlobalsWithARunner, VariablesSurviveTheCollectionAfterEachLine) {
    const auto story = ink::test::load_story(printing_story());
    ink::runtime::globals store = story->make_globals();
    ink::runtime::runner runner = story->make_runner(store);
    ASSERT_TRUE(runner->move_to(name_hash("show")));
    EXPECT_EQ(runner->getline(), "10\n");
    EXPECT_EQ(runner->getline(), "x, z\n");
    // The list table is reached through the implementation class, since the test needs to read the
    // list a variable holds, not just the printed line.
    auto* lists = &static_cast<globals_impl*>(store.get())->lists();
    const value* inventory = static_cast<globals_impl*>(store.get())->find_variable(name_hash("inventory"));
    ASSERT_NE(inventory, nullptr);
    // Checked after both lines were read, when the collections that follow them have had their
    // chance to drop the list.
    EXPECT_EQ(lists->to_string(inventory->get_list()), "x, z");
}

}  // namespace
}  // namespace ink::runtime::internal
