/*
 * Runs a program to its end with files in place of its three standard streams, and returns what it
 * wrote and how it ended. run_program stores the input in one temporary file, makes two empty ones
 * for output and errors, has the child open them as its streams, waits for it, and only then reads
 * them back. The files are removed when their objects go, also when a step throws.
 */
#include "support/program_run.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fernhollow::test {
namespace {

// A fresh, empty file name of our own under the temporary folder.
std::string make_temporary_path() {
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder != nullptr ? folder : "/tmp") + "/fernhollow-tools-XXXXXX";
    // mkstemp writes the chosen name over the X's in `pattern` and creates the file, so the name
    // is taken from then on. Only the name is needed, hence the close.
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) throw std::runtime_error("cannot create a temporary file");
    close(descriptor);
    return pattern;
}

std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// posix_spawn's file actions, released however the run ends.
class file_actions {
public:
    file_actions() { posix_spawn_file_actions_init(&_actions); }
    ~file_actions() { posix_spawn_file_actions_destroy(&_actions); }
    file_actions(const file_actions&) = delete;
    file_actions& operator=(const file_actions&) = delete;

    void open(int descriptor, const std::string& path, int flags) {
        posix_spawn_file_actions_addopen(&_actions, descriptor, path.c_str(), flags, 0600);
    }
    const posix_spawn_file_actions_t* get() const { return &_actions; }

private:
    posix_spawn_file_actions_t _actions;
};

}  // namespace

temporary_file::temporary_file(const std::vector<unsigned char>& bytes) : _path(make_temporary_path()) {
    // The stream is closed at the end of the constructor, so the bytes are in the file before a
    // child opens it.
    std::ofstream out(_path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

temporary_file::temporary_file(const std::string& text)
    : temporary_file(std::vector<unsigned char>(text.begin(), text.end())) {
}

temporary_file::~temporary_file() {
    std::remove(_path.c_str());
}

program_result run_program(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& input) {
    const temporary_file in(input);
    const temporary_file out(std::string{});
    const temporary_file err(std::string{});
    file_actions actions;
    actions.open(STDIN_FILENO, in.path(), O_RDONLY);
    actions.open(STDOUT_FILENO, out.path(), O_WRONLY | O_TRUNC);
    actions.open(STDERR_FILENO, err.path(), O_WRONLY | O_TRUNC);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child = 0;
    // posix_spawn returns an error number, not -1, and does not search PATH, so `program` must be
    // a path.
    if (posix_spawn(&child, program.c_str(), actions.get(), nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + program);
    }
    int wait_status = 0;
    if (waitpid(child, &wait_status, 0) != child) throw std::runtime_error("lost the child process");

    program_result result;
    result.output = read_whole(out.path());
    result.errors = read_whole(err.path());
    // A child ended by a signal has no exit status and gives -1, which no normal exit can.
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    return result;
}

}  // namespace fernhollow::test
