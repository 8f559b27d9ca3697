/*
 * Opens a Lua state with its libraries and closes it along with its owner.
 */
#include "app/lua_state.h"

#include <lua.hpp>
#include <new>

namespace app {

LuaState::LuaState() : state_(luaL_newstate()) {
    if (state_ == nullptr) {
        // The destructor does not run after this throw, so lua_close never receives null.
        throw std::bad_alloc();
    }
    luaL_openlibs(state_);
}

LuaState::~LuaState() {
    lua_close(state_);
}

}  // namespace app
