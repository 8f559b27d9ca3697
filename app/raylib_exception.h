// raylib::RaylibException: the error raised when raylib cannot give the player
// what it needs to run at all (today only a window that failed to open).
//
// It is a plain std::runtime_error so that the one handler in main reports it
// like any other failure; the distinct type lets tests and callers tell a
// platform failure from a failure of the story or the assets.
#pragma once

#include <stdexcept>
#include <string>

namespace raylib {

class RaylibException : public std::runtime_error {
public:
    explicit RaylibException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace raylib
