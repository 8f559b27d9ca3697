// The configuration reader: what it returns and exactly what it prints, for
// good files and for every way a file can fail.
#include "app/configuration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "app/camera_space.h"
#include "app/lua_state.h"

namespace {

// Each test writes a small Lua chunk to a temporary file, runs it through app::read_configuration
// in a fresh Lua state and compares the resolution with the text captured from two string streams.
// Three tables of cases drive the parameterized suites: files that yield a resolution, files that
// fall back to the default, and files that may name a save file. The expected messages are pieced
// together from the constants here, so a change of wording in the reader must be matched in them.
// Two further tests read the configuration file from the source tree.
const std::string kLoadPrefix = "Couldn't load lua file lua/config.lua: ";
// The message names lua/config.lua whichever file was read: the fixtures have other names, yet
// this prefix holds for all of them. Only Lua's own messages carry the real path.
const std::string kReadPrefix = "Couldn't read config.resolution from lua/config.lua: ";
// Ends messages about a chunk that ran but gave no usable size; load failures go without it. The
// size is spelled out here, so it must change together with app::kDefaultResolution, which the
// fallback test compares separately.
const std::string kFallback = "; using 1280 x 720\n";
const std::string kLargerThanADisplay = "x and y must be at most 16384, the largest window a display holds";

struct ConsoleOutput {
    app::Resolution resolution;
    std::string out;
    std::string err;
};

// The same name gives the same path each time, which lets the fallback test rebuild the path that
// Lua puts in its messages. All suites share one temporary directory, so case names must differ
// between suites too, or tests running at the same time could overwrite each other's files.
std::filesystem::path fixture_path(const std::string& name) {
    return std::filesystem::path(testing::TempDir()) / ("fernhollow_config_" + name + ".lua");
}

// Writes `source` (if any) to a fresh file and reads it as the player would.
ConsoleOutput read_fixture(const std::string& name, const std::optional<std::string>& source) {
    const std::filesystem::path path = fixture_path(name);
    // A file left by an earlier run would otherwise still be there for a case without a source,
    // and the missing-file case would read it. Removing a path that doesn't exist is no error.
    std::filesystem::remove(path);
    if (source) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before Lua opens the file.
        std::ofstream(path) << *source;
    }
    // A new state for each call keeps a config table set by one chunk from being seen by the next.
    const app::LuaState lua;
    std::ostringstream out;
    std::ostringstream err;
    const app::Resolution resolution = app::read_configuration(lua.get(), path.string(), out, err);
    return ConsoleOutput{resolution, out.str(), err.str()};
}

TEST(Configuration, CleanRunPrintsOnlyTheStatusLine) {
    const ConsoleOutput run = read_fixture("clean", "config = { resolution = { x = 1920, y = 1080 } }\n");
    EXPECT_EQ(run.resolution, (app::Resolution{1920, 1080}));
    EXPECT_EQ(run.out, "load file status: 0\n");
    EXPECT_EQ(run.err, "");
}

// Truncation must come before the camera is derived: 1280.9 x 720.2 becomes 1280 x 720, the zoom
// is 1280 / 1080 = 1.1851852 and the height 720 / 1.1851852 = 607.5. The resolution is asserted,
// not just expected, because the later checks mean nothing without it.
TEST(Configuration, FractionalSizesAreTruncated) {
    const ConsoleOutput run = read_fixture("fraction", "config = { resolution = { x = 1280.9, y = 720.2 } }");
    ASSERT_EQ(run.resolution, (app::Resolution{1280, 720}));
    const app::CameraSpace space = app::make_camera_space(run.resolution);
    EXPECT_FLOAT_EQ(space.camera.zoom, 1.1851852f);
    EXPECT_EQ(space.virtual_height, 607.5f);
}

TEST(Configuration, ShippedFileAsksFor1280By720) {
    const app::LuaState lua;
    std::ostringstream out;
    std::ostringstream err;
    const app::Resolution resolution =
        app::read_configuration(lua.get(), FERNHOLLOW_SOURCE_DIR "/assets/lua/config.lua", out, err);
    EXPECT_EQ(resolution, (app::Resolution{1280, 720}));
    EXPECT_EQ(out.str(), "load file status: 0\n");
    EXPECT_EQ(err.str(), "");
}

// Files whose resolution is read in spite of something unusual.
struct AcceptedCase {
    // Serves as both the fixture's file name and the test's name suffix, so it must be unique in
    // its table and hold only letters, digits and underscores.
    const char* name;
    const char* source;
    app::Resolution expected;
    const char* status_line;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AcceptedCase. Without it a failure would show the struct as raw bytes.
void PrintTo(const AcceptedCase& test, std::ostream* os) {
    *os << test.name;
}

class ConfigurationAccepts : public testing::TestWithParam<AcceptedCase> {};

TEST_P(ConfigurationAccepts, ReadsTheResolution) {
    const AcceptedCase& test = GetParam();
    const ConsoleOutput run = read_fixture(test.name, test.source);
    EXPECT_EQ(run.resolution, test.expected);
    EXPECT_EQ(run.out, test.status_line);
}

// Strings that Lua can convert count as numbers: '600.7' becomes 600.7 and then 600. The upper
// limit bears on the whole pixels, so 16384.9 passes as 16384, while 16385 is refused in the
// fallback table. Values returned by the chunk must not disturb the reading of the global config.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigurationAccepts,
                         testing::Values(AcceptedCase{"numeric_strings",
                                                      "config = { resolution = { x = '800', y = '600.7' } }",
                                                      {800, 600},
                                                      "load file status: 0\n"},
                                         AcceptedCase{"chunk_returns_values",
                                                      "config = { resolution = { x = 640, y = 480 } } return 1, 2, 3",
                                                      {640, 480},
                                                      "load file status: 0\n"},
                                         AcceptedCase{"largest_window",
                                                      "config = { resolution = { x = 16384.9, y = 16384 } }",
                                                      {16384, 16384},
                                                      "load file status: 0\n"},
                                         AcceptedCase{
                                             "other_keys_ignored",
                                             "config = { title = 5, resolution = { x = 1024, y = 768, z = 'no' } }",
                                             {1024, 768},
                                             "load file status: 0\n"},
                                         // A chunk that sets the resolution and then fails still reports the
                                         // failure; what it managed to set is used.
                                         AcceptedCase{"error_after_setting",
                                                      "config = { resolution = { x = 800, y = 600 } } error('late')",
                                                      {800, 600},
                                                      "load file status: 1\n"}),
                         [](const testing::TestParamInfo<AcceptedCase>& info) { return std::string(info.param.name); });

// Files that leave no usable resolution: the default is used and the
// standard error stream says why, exactly as given (%f stands for the path).
struct FallbackCase {
    const char* name;
    std::optional<std::string> source;  // no file at all when empty
    const char* status_line;
    std::string err;
};

void PrintTo(const FallbackCase& test, std::ostream* os) {
    *os << test.name;
}

class ConfigurationFallsBack : public testing::TestWithParam<FallbackCase> {};

TEST_P(ConfigurationFallsBack, Uses1280By720AndSaysWhy) {
    const FallbackCase& test = GetParam();
    const ConsoleOutput run = read_fixture(test.name, test.source);
    std::string expected_err = test.err;
    // The path depends on the machine's temporary directory, so it is filled in at run time.
    // Messages without %f stay as they are; the check is needed because replace at npos would
    // throw.
    if (const std::size_t at = expected_err.find("%f"); at != std::string::npos) {
        expected_err.replace(at, 2, fixture_path(test.name).string());
    }
    EXPECT_EQ(run.resolution, app::kDefaultResolution);
    EXPECT_EQ(run.out, test.status_line);
    EXPECT_EQ(run.err, expected_err);
}

// Limits are tried from both sides: 0.9 is below 1 and would truncate to 0, and 16385 on one side
// is enough to refuse the pair. 1e12 doesn't fit a 32-bit int, so the range has to be checked
// before the conversion. 0/0 is NaN, for which every ordering comparison is false, yet it must end
// in the "at least 1" message. Passing 0 as error's second argument keeps Lua from putting a
// position before the text, so the expected message is just "no" or "locked".
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigurationFallsBack,
    testing::Values(
        // Load and run failures print Lua's message with no line end, and nothing more.
        FallbackCase{"syntax_error", "config = { resolution = ", "load file status: 1\n",
                     kLoadPrefix + "%f:1: unexpected symbol near <eof>"},
        FallbackCase{"missing_file", std::nullopt, "load file status: 1\n",
                     kLoadPrefix + "cannot open %f: No such file or directory"},
        FallbackCase{"runtime_error", "local t = nil\nconfig = t.resolution", "load file status: 1\n",
                     kLoadPrefix + "%f:2: attempt to index a nil value (local 't')"},
        FallbackCase{"error_number", "error(42)", "load file status: 1\n", kLoadPrefix + "42"},
        FallbackCase{"error_table", "error({})", "load file status: 1\n", kLoadPrefix},
        // A chunk that ran but left no usable resolution says so, with a line end.
        FallbackCase{"no_config", "x = 1", "load file status: 0\n", kReadPrefix + "config is not a table" + kFallback},
        FallbackCase{"missing_resolution", "config = {}", "load file status: 0\n",
                     kReadPrefix + "config.resolution is not a table" + kFallback},
        FallbackCase{"resolution_not_table", "config = { resolution = '1280x720' }", "load file status: 0\n",
                     kReadPrefix + "config.resolution is not a table" + kFallback},
        FallbackCase{"x_not_number", "config = { resolution = { x = 'wide', y = 720 } }", "load file status: 0\n",
                     kReadPrefix + "x and y must be numbers of at least 1" + kFallback},
        FallbackCase{"y_missing", "config = { resolution = { x = 1280 } }", "load file status: 0\n",
                     kReadPrefix + "x and y must be numbers of at least 1" + kFallback},
        FallbackCase{"below_one_pixel", "config = { resolution = { x = 0.9, y = 720 } }", "load file status: 0\n",
                     kReadPrefix + "x and y must be numbers of at least 1" + kFallback},
        FallbackCase{"negative", "config = { resolution = { x = -1280, y = 720 } }", "load file status: 0\n",
                     kReadPrefix + "x and y must be numbers of at least 1" + kFallback},
        FallbackCase{"too_large_for_int", "config = { resolution = { x = 1e12, y = 720 } }", "load file status: 0\n",
                     kReadPrefix + kLargerThanADisplay + kFallback},
        // Beyond what a display holds: the windowing system would end the process.
        FallbackCase{"larger_than_a_display", "config = { resolution = { x = 100000, y = 100000 } }",
                     "load file status: 0\n", kReadPrefix + kLargerThanADisplay + kFallback},
        FallbackCase{"one_side_too_long", "config = { resolution = { x = 1280, y = 16385 } }", "load file status: 0\n",
                     kReadPrefix + kLargerThanADisplay + kFallback},
        FallbackCase{"not_a_number", "config = { resolution = { x = 0/0, y = 720 } }", "load file status: 0\n",
                     kReadPrefix + "x and y must be numbers of at least 1" + kFallback},
        // Metamethods that raise errors while the fields are read must not
        // escape as an unprotected Lua error (which would abort the process).
        FallbackCase{"raising_index",
                     "config = { resolution = setmetatable({}, { __index = function() error('no', 0) end }) }",
                     "load file status: 0\n", kReadPrefix + "no" + kFallback},
        FallbackCase{"raising_globals", "setmetatable(_G, { __index = function() error('locked', 0) end })",
                     "load file status: 0\n", kReadPrefix + "locked" + kFallback}),
    [](const testing::TestParamInfo<FallbackCase>& info) { return std::string(info.param.name); });

// The optional saved-game path, read after the resolution from the same chunk.
struct SaveFileCase {
    const char* name;
    const char* source;
    // No value means that nothing is to be saved, whether the option is unset or was refused; err
    // tells the two apart.
    std::optional<std::string> path;
    std::string err;  // what reading the path adds to standard error
};

void PrintTo(const SaveFileCase& test, std::ostream* os) {
    *os << test.name;
}

class ConfigurationSaveFile : public testing::TestWithParam<SaveFileCase> {};

// The Lua state must outlive the first read, because read_save_file gets no path and looks at the
// globals the chunk left there. That is why read_fixture, whose state ends with the call, doesn't
// serve here.
TEST_P(ConfigurationSaveFile, IsAPathOrNothing) {
    const SaveFileCase& test = GetParam();
    const std::filesystem::path path = fixture_path(test.name);
    std::ofstream(path) << test.source;
    const app::LuaState lua;
    std::ostringstream out;
    std::ostringstream err;
    (void)app::read_configuration(lua.get(), path.string(), out, err);
    // Both readers write to the same stream, so the length so far marks where the second one's
    // text begins. For "x = 1" the resolution's message is already there and the remainder must be
    // empty.
    const std::string before = err.str();
    EXPECT_EQ(app::read_save_file(lua.get(), err), test.path);
    EXPECT_EQ(err.str().substr(before.size()), test.err);
}

const std::string kSavePrefix = "Couldn't read config.save_file from lua/config.lua: ";
const std::string kNotSaved = "; the reading is not saved\n";

// A bad resolution doesn't stop the path from being read. The number 7 is refused even though Lua
// would convert it to a string, unlike the numeric strings accepted for x and y. The raising
// __index returns nil for every key but save_file, so the resolution fails with its own message
// first and "hidden" comes only from the second read.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigurationSaveFile,
    testing::Values(SaveFileCase{"save_unset", "config = { resolution = { x = 800, y = 600 } }", std::nullopt, ""},
                    SaveFileCase{"save_set",
                                 "config = { resolution = { x = 800, y = 600 }, save_file = 'saves/game.save' }",
                                 "saves/game.save", ""},
                    SaveFileCase{"save_without_resolution", "config = { save_file = 'game.save' }", "game.save", ""},
                    // Without a config table the resolution's message has said it all.
                    SaveFileCase{"save_no_config", "x = 1", std::nullopt, ""},
                    SaveFileCase{"save_empty", "config = { save_file = '' }", std::nullopt,
                                 kSavePrefix + "it must be a non-empty string" + kNotSaved},
                    SaveFileCase{"save_number", "config = { save_file = 7 }", std::nullopt,
                                 kSavePrefix + "it must be a non-empty string" + kNotSaved},
                    SaveFileCase{"save_raising_index",
                                 "config = setmetatable({}, { __index = function(_, key) if key == 'save_file' then "
                                 "error('hidden', 0) end end })",
                                 std::nullopt, kSavePrefix + "hidden" + kNotSaved}),
    [](const testing::TestParamInfo<SaveFileCase>& info) { return std::string(info.param.name); });

TEST(Configuration, ShippedFileSavesNothing) {
    const app::LuaState lua;
    std::ostringstream out;
    std::ostringstream err;
    const std::string file = FERNHOLLOW_SOURCE_DIR "/assets/lua/config.lua";
    (void)app::read_configuration(lua.get(), file, out, err);
    EXPECT_EQ(app::read_save_file(lua.get(), err), std::nullopt);
    EXPECT_EQ(err.str(), "");
    // The option is there for the reader to switch on.
    std::ifstream source(file);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    // The search is for the commented-out option with exactly this spacing; on failure the whole
    // file is printed.
    EXPECT_NE(text.find("-- save_file = "), std::string::npos) << text;
}

}  // namespace
