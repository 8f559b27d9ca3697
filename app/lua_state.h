// LuaState: one Lua 5.4 state with the standard libraries open, closed on
// destruction. The player keeps it from the start until after the frame loop
// although only the configuration uses it.
#pragma once

struct lua_State;

namespace app {

class LuaState {
public:
    LuaState();
    ~LuaState();

    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    lua_State* get() const { return state_; }

private:
    lua_State* state_;
};

}  // namespace app
