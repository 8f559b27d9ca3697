// failure_of: runs a callable and returns the message of the runtime error it
// throws, or "no failure". Lets a table of cases compare exact messages in one
// EXPECT_EQ instead of a try/catch per case.
#pragma once

#include <stdexcept>
#include <string>

template <typename Function>
std::string failure_of(Function&& function) {
    try {
        function();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no failure";
}
