// Output files: a regular file is replaced whole, a device or a named pipe
// is written in place and stays what it was, and a folder, a block device or
// a socket is refused untouched. Devices can be made only by root; those
// cases are skipped otherwise.
#include "tools/output_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>
#include <string>

#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using fernhollow::test::temporary_folder;
using fernhollow::tools::write_output_file;

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Nothing but the files the test made itself: no temporary left behind.
std::size_t entries_in(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(OutputFile, ANewOrRegularFileIsReplacedWhole) {
    const temporary_folder folder("output_file");
    const fs::path path = folder.path() / "story.bin";
    EXPECT_EQ(write_output_file(path, "first"), "");
    EXPECT_EQ(read(path), "first");
    EXPECT_EQ(write_output_file(path, "second"), "");
    EXPECT_EQ(read(path), "second");
    EXPECT_EQ(entries_in(folder.path()), 1u);
}

TEST(OutputFile, ALinkToARegularFileStaysALink) {
    const temporary_folder folder("output_file");
    const fs::path target = folder.write("target.bin", "old");
    const fs::path link = folder.path() / "link.bin";
    fs::create_symlink(target, link);
    EXPECT_EQ(write_output_file(link, "new"), "");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read(target), "new");
    EXPECT_EQ(entries_in(folder.path()), 2u);
}

TEST(OutputFile, ANamedPipeIsWrittenInPlace) {
    const temporary_folder folder("output_file");
    const fs::path pipe = folder.path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    auto reader = std::async(std::launch::async, [&] { return read(pipe); });
    EXPECT_EQ(write_output_file(pipe, "through the pipe"), "");
    EXPECT_EQ(reader.get(), "through the pipe");
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(entries_in(folder.path()), 1u);
}

// A character device with the numbers of /dev/null: what is written goes nowhere.
TEST(OutputFile, ACharacterDeviceIsWrittenInPlace) {
    const temporary_folder folder("output_file");
    const fs::path device = folder.path() / "null";
    if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) GTEST_SKIP() << "cannot make devices here";
    EXPECT_EQ(write_output_file(device, "story bytes"), "");
    EXPECT_TRUE(fs::is_character_file(device));
    EXPECT_EQ(entries_in(folder.path()), 1u);
}

struct RefusedCase {
    const char* name;
    bool (*make)(const fs::path& path);  // false when it cannot be made here
    const char* why;
};

void PrintTo(const RefusedCase& test, std::ostream* out) {
    *out << test.name;
}

class OutputFileRefuses : public testing::TestWithParam<RefusedCase> {};

TEST_P(OutputFileRefuses, AndLeavesItAsItWas) {
    const temporary_folder folder("output_file");
    const fs::path path = folder.path() / "out";
    if (!GetParam().make(path)) GTEST_SKIP() << "cannot make one here";
    const fs::file_type before = fs::symlink_status(path).type();
    EXPECT_EQ(write_output_file(path, "story bytes"), "cannot write " + path.string() + ": " + GetParam().why);
    EXPECT_EQ(fs::symlink_status(path).type(), before);
    EXPECT_EQ(entries_in(folder.path()), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OutputFileRefuses,
    testing::Values(
        RefusedCase{"folder", [](const fs::path& path) { return fs::create_directory(path); }, "it is a folder"},
        // Numbers no driver has: opening it would fail anyway, but it must not be tried.
        RefusedCase{"block_device",
                    [](const fs::path& path) { return ::mknod(path.c_str(), S_IFBLK | 0600, makedev(0, 0)) == 0; },
                    "it is a block device"},
        RefusedCase{"socket",
                    [](const fs::path& path) {
                        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
                        sockaddr_un address{};
                        address.sun_family = AF_UNIX;
                        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
                        const bool bound =
                            ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
                        ::close(socket);
                        return bound;
                    },
                    "it is a socket"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

}  // namespace
