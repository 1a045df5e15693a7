// The output side of the file stream: opening for writing, the writing area,
// the text-mode write translation and closing.
#include "numfiles/filestream.h"
#include "platform/process.h"
#include "numfiles/text_mode.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace gpsum_test {
namespace {

// The host's file services in the current folder; the tests give full paths.
gpsum::host_files& host() {
    // Built on the first call and kept until the program ends, so it outlives the streams that the
    // tests make on it.
    static gpsum::host_files files;
    return files;
}

using gpsum::badbit;
using gpsum::failbit;

#ifdef _WIN32
const char* const null_device = "NUL";
#else
const char* const null_device = "/dev/null";
#endif

class filestream_test : public testing::Test {
protected:
    // Declared before name, whose initializer calls dir.file(): members are initialized in the
    // order they are declared. GoogleTest makes a new fixture for each test, so each starts in a
    // folder of its own.
    temp_dir dir;
    std::string name = dir.file("izvads.txt");

    // Takes chars through a whole open, put and close, checking the state on both sides, and
    // returns the file's raw bytes. Reading waits for the close, because characters may still be
    // in the writing area until then.
    std::string write_through(const std::string& chars) {
        gpsum::filestream stream(host());
        gpsum::create_for_writing(stream, name.c_str());
        EXPECT_EQ(stream.state, 0);
        // The count returned is of the characters given, not of the bytes that reach the file:
        // "4\n" counts 2 although 3 bytes are written.
        EXPECT_EQ(gpsum::put_block(stream, chars.data(), static_cast<unsigned>(chars.size())), chars.size());
        gpsum::close(stream);
        EXPECT_EQ(stream.state, 0);
        return read_file(name);
    }
};

TEST_F(filestream_test, line_feeds_become_cr_lf_and_nothing_is_added) {
    EXPECT_EQ(write_through("4\n"), "4\r\n");
    // A carriage return already before the line feed does not stop the translation from adding its
    // own.
    EXPECT_EQ(write_through("\r\n"), "\r\r\n");
    EXPECT_EQ(write_through("48"), "48");
    // Every character doubles here, so 1500 become 3000 bytes and the result is far longer than
    // its source.
    std::string long_text(1500, '\n');
    EXPECT_EQ(write_through(long_text).size(), 3000u);
}

TEST_F(filestream_test, absent_file_is_created_with_the_normal_attribute) {
#ifndef _WIN32
    // The mask is set to a known value because it decides the mode: 0666 under mask 022 gives
    // 0644. It belongs to the whole process, so it is put back straight after the write.
    mode_t old = umask(022);
    write_through("48");
    umask(old);
    struct stat st;
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
#else
    write_through("48");
    // Only the read-only bit is looked at, since Windows may set others, such as the archive bit,
    // on a new file.
    EXPECT_EQ(GetFileAttributesA(name.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
#endif
}

TEST_F(filestream_test, existing_file_is_truncated) {
    // The old content is much longer than the new, so any tail left by a missing truncation would
    // show.
    write_file(name, std::string(1000, 'x'));
    EXPECT_EQ(write_through("48"), "48");
}

TEST_F(filestream_test, read_only_file_is_refused_and_kept) {
    write_file(name, "old");
    std::filesystem::permissions(name,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    gpsum::filestream stream(host());
    gpsum::create_for_writing(stream, name.c_str());
    EXPECT_EQ(stream.state, badbit);
    // After the refused open a put takes no characters, and it leaves the state for close to add
    // to.
    EXPECT_EQ(gpsum::put_block(stream, "48", 2), 0u);
    gpsum::close(stream);
    // State bits add up: close on a stream that never opened sets failbit and leaves badbit
    // standing.
    EXPECT_EQ(stream.state, badbit | failbit);
    EXPECT_EQ(read_file(name), "old");
    // The refusal must not have made the file writable on the way.
    EXPECT_EQ(std::filesystem::status(name).permissions() & std::filesystem::perms::owner_write,
              std::filesystem::perms::none);
}

TEST_F(filestream_test, directory_and_missing_path_are_refused) {
    // One target exists but is a directory; the other lies under folders that do not exist, so
    // creating the file cannot succeed.
    for (const std::string& target : {dir.path().string(), dir.file("no/such/dir")}) {
        SCOPED_TRACE(target);
        gpsum::filestream stream(host());
        gpsum::create_for_writing(stream, target.c_str());
        EXPECT_EQ(stream.state, badbit);
    }
}

TEST_F(filestream_test, a_device_is_opened_but_not_truncated) {
    gpsum::filestream stream(host());
    gpsum::create_for_writing(stream, null_device);
    EXPECT_EQ(stream.state, 0);
    gpsum::put_block(stream, "48", 2);
    gpsum::close(stream);
    EXPECT_EQ(stream.state, 0);
}

TEST_F(filestream_test, closing_twice_or_releasing_after_close_changes_nothing) {
    {
        // The inner block destroys the stream before the file is read, so the release after two
        // closes is tested too. The second close reports failbit, yet the two characters stay in
        // the file.
        gpsum::filestream stream(host());
        gpsum::create_for_writing(stream, name.c_str());
        gpsum::put_block(stream, "48", 2);
        gpsum::close(stream);
        gpsum::close(stream);
        EXPECT_EQ(stream.state, failbit);
    }
    EXPECT_EQ(read_file(name), "48");
}

#ifndef _WIN32
TEST_F(filestream_test, a_full_disk_fails_the_close_with_nothing_written) {
    gpsum::filestream stream(host());
    // This device accepts an open but fails every write for lack of space, so the open must
    // succeed and the error shows in the state after close.
    gpsum::create_for_writing(stream, "/dev/full");
    ASSERT_EQ(stream.state, 0);
    gpsum::put_block(stream, "48", 2);
    gpsum::close(stream);
    EXPECT_EQ(stream.state, failbit);
}
#endif

TEST_F(filestream_test, a_block_fills_the_area_and_flushes_when_it_is_full) {
    // With no line feeds nothing is translated, so a part lost or written twice at a flush would
    // change the length.
    std::string text(1300, 'a');
    EXPECT_EQ(write_through(text), text);
}

}  // namespace
}  // namespace gpsum_test

#ifndef _WIN32
namespace gpsum_test {
namespace {

// A packet socket keeps the boundaries of every write the translation makes.
std::vector<std::size_t> pieces_written(const std::string& chars) {
    // Everything is written before anything is read, so chars must stay small enough for the
    // socket's buffer, or the write would block.
    int pair[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair), 0);
    EXPECT_TRUE(gpsum::text_write(host(), static_cast<std::int16_t>(pair[0]),
                                  reinterpret_cast<const unsigned char*>(chars.data()),
                                  static_cast<unsigned>(chars.size())));
    // Closing the writing end lets recv return 0 after the last piece, which ends the loop.
    close(pair[0]);
    std::vector<std::size_t> sizes;
    // Must be larger than the longest piece expected, 129, because recv cuts off the rest of a
    // longer packet.
    char piece[512];
    ssize_t n;
    while ((n = recv(pair[1], piece, sizeof piece, 0)) > 0) sizes.push_back(static_cast<std::size_t>(n));
    close(pair[1]);
    return sizes;
}

TEST(text_write, pieces_of_128_bytes_or_129_when_a_line_end_completes_one) {
    using sizes = std::vector<std::size_t>;
    EXPECT_EQ(pieces_written(std::string(300, 'a')), (sizes{128, 128, 44}));
    // The 127 letters and the carriage return make 128, and the line feed still goes with them as
    // byte 129, so the pair is not split. "bc" follows as a piece of 2.
    EXPECT_EQ(pieces_written(std::string(127, 'a') + "\n" + "bc"), (sizes{129, 2}));
    EXPECT_EQ(pieces_written("48"), (sizes{2}));
    EXPECT_EQ(pieces_written(std::string(128, 'a')), (sizes{128}));
}

}  // namespace
}  // namespace gpsum_test
#endif
