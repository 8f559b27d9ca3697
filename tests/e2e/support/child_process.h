// ChildProcess: a program started for a test, with its own working directory,
// its standard output and error written to files, and optionally some
// environment variables removed. The destructor kills it if it still runs, so
// a failing test never leaves a player window behind.
#pragma once

#include <sys/types.h>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct ChildOptions {
    std::filesystem::path working_directory;
    std::filesystem::path stdout_file;
    std::filesystem::path stderr_file;
    std::vector<std::string> unset_environment;
};

class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& arguments, const ChildOptions& options);
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The exit status, or nothing if the process is still running after
    // `timeout` or was ended by a signal.
    std::optional<int> wait_for_exit(std::chrono::milliseconds timeout);

private:
    pid_t pid_;
    bool reaped_ = false;
};

// Runs a shell command and returns its exit status.
int run_command(const std::string& command);

// Runs a shell command and returns what it printed on standard output.
std::string command_output(const std::string& command);

std::string read_file(const std::filesystem::path& path);

}  // namespace e2e
