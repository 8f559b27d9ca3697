#pragma once
// Timing one of our loops against the same loop written in Lua 5.4, in the
// same benchmark run: the two alternate inside every iteration, so they see
// the same machine, and the figure is our time per loop iteration as a ratio
// to Lua's.

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <stdexcept>

#include <time.h>

namespace fernhollow::bench {

// One Lua state holding a chunk as a function of one integer (the loop's
// length) that returns an integer (what the loop computed).
class lua_loop {
public:
    explicit lua_loop(const char* chunk) : _state(luaL_newstate()) {
        if (_state == nullptr || luaL_loadstring(_state, chunk) != LUA_OK) {
            if (_state != nullptr) lua_close(_state);
            throw std::runtime_error("cannot load the Lua loop");
        }
        _function = luaL_ref(_state, LUA_REGISTRYINDEX);
    }
    ~lua_loop() { lua_close(_state); }
    lua_loop(const lua_loop&) = delete;
    lua_loop& operator=(const lua_loop&) = delete;

    lua_Integer run(lua_Integer iterations) {
        lua_rawgeti(_state, LUA_REGISTRYINDEX, _function);
        lua_pushinteger(_state, iterations);
        lua_call(_state, 1, 1);
        const lua_Integer result = lua_tointeger(_state, -1);
        lua_pop(_state, 1);
        return result;
    }

private:
    lua_State* _state;
    int _function = LUA_NOREF;
};

// CPU time of this thread in nanoseconds: unlike the wall clock it does not
// count the time other processes take the processor away, so the ratio holds
// on a busy machine too.
inline double thread_cpu_nanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// Runs `run_ours` and `lua.run(loop_iterations)` by turns and reports the
// counters ours_ns_per_loop_iteration, lua_ns_per_loop_iteration and
// ratio_to_lua. Register the benchmark with UseManualTime().
template <typename RunOurs>
void alternate_with_lua(benchmark::State& state, lua_loop& lua, lua_Integer loop_iterations, RunOurs run_ours) {
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        const double start = thread_cpu_nanoseconds();
        run_ours();
        const double middle = thread_cpu_nanoseconds();
        benchmark::DoNotOptimize(lua.run(loop_iterations));
        const double end = thread_cpu_nanoseconds();
        ours += middle - start;
        theirs += end - middle;
        state.SetIterationTime((end - start) / 1e9);
    }
    const double iterations = static_cast<double>(state.iterations()) * static_cast<double>(loop_iterations);
    state.counters["ours_ns_per_loop_iteration"] = ours / iterations;
    state.counters["lua_ns_per_loop_iteration"] = theirs / iterations;
    state.counters["ratio_to_lua"] = ours / theirs;
}

}  // namespace fernhollow::bench
