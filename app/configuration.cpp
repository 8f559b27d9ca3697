#include "app/configuration.h"

#include <cmath>
#include <lua.hpp>
#include <optional>
#include <ostream>
#include <string_view>

namespace app {
namespace {

// The message names the file as the configuration's authors know it, not by
// the path the player opens.
constexpr std::string_view kLoadFailurePrefix = "Couldn't load lua file lua/config.lua: ";
constexpr std::string_view kReadFailurePrefix = "Couldn't read config.resolution from lua/config.lua: ";
constexpr std::string_view kFallbackNote = "; using 1280 x 720\n";
constexpr std::string_view kSaveFilePrefix = "Couldn't read config.save_file from lua/config.lua: ";

enum class ChunkStatus { ran, failed };

// Loads and runs the chunk; on failure its error value is left on top of the stack.
ChunkStatus run_chunk(lua_State* lua, const std::string& file) {
    int status = luaL_loadfilex(lua, file.c_str(), nullptr);
    if (status == LUA_OK) {
        status = lua_pcall(lua, 0, LUA_MULTRET, 0);
    }
    return status == LUA_OK ? ChunkStatus::ran : ChunkStatus::failed;
}

// Writes the value on top of the stack if it is a string or a number, else nothing.
void write_error_value(lua_State* lua, std::ostream& err) {
    std::size_t length = 0;
    if (const char* message = lua_tolstring(lua, -1, &length)) {
        err.write(message, static_cast<std::streamsize>(length));
    }
}

// Runs under lua_pcall, so that a `config` of the wrong type, or one with
// metamethods that raise errors, is reported instead of aborting the process.
// Returns config.resolution.x and .y converted to numbers (0 when not numbers).
int push_resolution(lua_State* lua) {
    if (lua_getglobal(lua, "config") != LUA_TTABLE) {
        return luaL_error(lua, "config is not a table");
    }
    if (lua_getfield(lua, -1, "resolution") != LUA_TTABLE) {
        return luaL_error(lua, "config.resolution is not a table");
    }
    lua_getfield(lua, -1, "x");
    lua_getfield(lua, -2, "y");
    lua_pushnumber(lua, lua_tonumberx(lua, -2, nullptr));
    lua_pushnumber(lua, lua_tonumberx(lua, -2, nullptr));
    return 2;
}

// A window side in pixels: the number truncated toward zero, if that is at
// least 1 (NaN is not).
std::optional<lua_Number> to_pixels(lua_Number number) {
    if (!(number >= 1.0)) {
        return std::nullopt;
    }
    return std::trunc(number);
}

// Reads the resolution; on failure returns nothing and writes why to `reason`.
std::optional<Resolution> read_resolution(lua_State* lua, std::string& reason) {
    lua_pushcfunction(lua, push_resolution);
    if (lua_pcall(lua, 0, 2, 0) != LUA_OK) {
        const char* message = lua_tostring(lua, -1);
        reason = message != nullptr ? message : "error while reading it";
        return std::nullopt;
    }
    const std::optional<lua_Number> width = to_pixels(lua_tonumberx(lua, -2, nullptr));
    const std::optional<lua_Number> height = to_pixels(lua_tonumberx(lua, -1, nullptr));
    if (!width || !height) {
        reason = "x and y must be numbers of at least 1";
        return std::nullopt;
    }
    if (*width > kLargestWindowSide || *height > kLargestWindowSide) {
        reason =
            "x and y must be at most " + std::to_string(kLargestWindowSide) + ", the largest window a display holds";
        return std::nullopt;
    }
    return Resolution{static_cast<int>(*width), static_cast<int>(*height)};
}

// Runs under lua_pcall like push_resolution. Returns config.save_file, or
// nil when `config` is not a table.
int push_save_file(lua_State* lua) {
    if (lua_getglobal(lua, "config") != LUA_TTABLE) {
        lua_pushnil(lua);
        return 1;
    }
    lua_getfield(lua, -1, "save_file");
    return 1;
}

}  // namespace

std::optional<std::string> read_save_file(lua_State* lua, std::ostream& err) {
    lua_pushcfunction(lua, push_save_file);
    std::optional<std::string> path;
    std::string reason;
    if (lua_pcall(lua, 0, 1, 0) != LUA_OK) {
        const char* message = lua_tostring(lua, -1);
        reason = message != nullptr ? message : "error while reading it";
    } else if (lua_type(lua, -1) == LUA_TSTRING && lua_rawlen(lua, -1) > 0) {
        std::size_t length = 0;
        const char* text = lua_tolstring(lua, -1, &length);
        path.emplace(text, length);
    } else if (!lua_isnil(lua, -1)) {
        reason = "it must be a non-empty string";
    }
    lua_settop(lua, 0);
    if (!reason.empty()) {
        err << kSaveFilePrefix << reason << "; the reading is not saved\n" << std::flush;
    }
    return path;
}

Resolution read_configuration(lua_State* lua, const std::string& file, std::ostream& out, std::ostream& err) {
    const ChunkStatus chunk = run_chunk(lua, file);
    if (chunk == ChunkStatus::failed) {
        err << kLoadFailurePrefix;
        write_error_value(lua, err);
        err.flush();
    }
    out << "load file status: " << (chunk == ChunkStatus::ran ? 0 : 1) << '\n' << std::flush;

    lua_settop(lua, 0);
    std::string reason;
    const std::optional<Resolution> resolution = read_resolution(lua, reason);
    lua_settop(lua, 0);
    if (resolution) {
        return *resolution;
    }
    // A chunk that failed has been reported already; a second message would
    // only repeat the cause.
    if (chunk == ChunkStatus::ran) {
        err << kReadFailurePrefix << reason << kFallbackNote << std::flush;
    }
    return kDefaultResolution;
}

}  // namespace app
