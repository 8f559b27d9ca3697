/*
 * Starts a program in a forked child, waits for it with a time limit or kills it, and gives the
 * tests helpers for shell commands and whole files. The argument array is built before the fork;
 * the child then sets up its environment, directory and output and replaces itself, while the
 * parent keeps the process id. Once waitpid has collected the child, reaped_ stops any later wait
 * or kill from using an id the system may have given to another process.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {
namespace {

void redirect(const std::filesystem::path& file, int target) {
    const int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (descriptor < 0 || dup2(descriptor, target) < 0) {
        // _exit skips the exit handlers and buffered output that the child inherited from the test
        // program.
        _exit(126);
    }
    close(descriptor);
}

// Runs in the forked child. The test program has a single thread, so the
// child may still use the C library freely before exec.
[[noreturn]] void exec_child(std::vector<char*>& argv, const ChildOptions& options) {
    for (const std::string& name : options.unset_environment) {
        unsetenv(name.c_str());
    }
    if (chdir(options.working_directory.c_str()) != 0) {
        _exit(126);
    }
    // This follows the chdir, so relative output paths resolve inside the child's working
    // directory.
    redirect(options.stdout_file, STDOUT_FILENO);
    redirect(options.stderr_file, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const ChildOptions& options) {
    // execv takes pointers to mutable characters. They point into these strings, so the vector
    // must not change once argv is filled.
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        exec_child(argv, options);
    }
}

ChildProcess::~ChildProcess() {
    if (!reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

std::optional<int> ChildProcess::wait_for_exit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!reaped_) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            reaped_ = true;
            if (WIFEXITED(status)) {
                return WEXITSTATUS(status);
            }
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Reached only when an earlier call already collected the child; the status is not kept, so it
    // can be read once.
    return std::nullopt;
}

int run_command(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string command_output(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    pclose(pipe);
    return output;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

}  // namespace e2e
