// TraceLog: raylib's log lines, "LEVEL: message" on standard output.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform_state.h"
#include "raylib.h"

namespace {

// A level outside the six cases gets an empty prefix, so its message is printed bare.
const char* level_prefix(int level) {
    switch (level) {
        case LOG_TRACE:
            return "TRACE: ";
        case LOG_DEBUG:
            return "DEBUG: ";
        case LOG_INFO:
            return "INFO: ";
        case LOG_WARNING:
            return "WARNING: ";
        case LOG_ERROR:
            return "ERROR: ";
        case LOG_FATAL:
            return "FATAL: ";
        default:
            return "";
    }
}

}  // namespace

void SetTraceLogLevel(int logLevel) {
    platform::platform_state().log_level = logLevel;
}

void TraceLog(int logLevel, const char* text, ...) {
    // Levels compare as numbers, and a message exactly at the set level is still printed. A
    // message dropped here never reaches the exit below, even at LOG_FATAL.
    if (text == nullptr || logLevel < platform::platform_state().log_level) return;
    std::fputs(level_prefix(logLevel), stdout);
    va_list arguments;
    va_start(arguments, text);
    std::vfprintf(stdout, text, arguments);
    va_end(arguments);
    std::fputc('\n', stdout);
    // Pushes each line out at once, so it is not left in the buffer if the process later stops
    // abnormally.
    std::fflush(stdout);
    // raylib ends the process on a fatal message.
    if (logLevel == LOG_FATAL) std::exit(EXIT_FAILURE);
}
