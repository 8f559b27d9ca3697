#pragma once
// Runs a program as a child process with a given standard input and
// collects what it writes, for tests that drive the real command-line tools.
//
// Standard input, output and error go through temporary files, so neither
// side can block on a full pipe however much the program writes.

#include <string>
#include <vector>

namespace fernhollow::test {

struct program_result {
    std::string output;  // everything written to standard output
    std::string errors;  // everything written to standard error
    int status = -1;     // exit status; -1 when the program did not exit normally
};

// Runs `program` with `arguments` (not including the program name) and
// `input` as its whole standard input. Throws std::runtime_error when the
// program cannot be started.
program_result run_program(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& input);

// A file under the system's temporary folder holding `bytes`, removed when
// the object goes.
class temporary_file {
public:
    explicit temporary_file(const std::vector<unsigned char>& bytes);
    explicit temporary_file(const std::string& text);
    ~temporary_file();
    temporary_file(const temporary_file&) = delete;
    temporary_file& operator=(const temporary_file&) = delete;

    const std::string& path() const { return _path; }

private:
    std::string _path;
};

}  // namespace fernhollow::test
