// A worker's descriptor table of its own: the copies of other threads'
// descriptors it starts with are closed at once, so that none keeps a file
// or its lock alive, and what it opens is its own.
#include "platform/process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace gpsum_test {
namespace {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)

// Steps the two threads take in turn.
class turns {
public:
    void reach(int step) {
        std::lock_guard<std::mutex> held(lock_);
        at_ = step;
        changed_.notify_all();
    }
    void await(int step) {
        std::unique_lock<std::mutex> held(lock_);
        changed_.wait(held, [&] { return at_ >= step; });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    int at_ = 0;
};

TEST(worker_descriptors, a_worker_keeps_no_file_of_another_thread_open) {
    temp_dir dir;
    std::string locked = (dir.path() / "izvads.txt").string();
    std::string own = (dir.path() / "ievads.txt").string();
    int fd = ::open(locked.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    turns t;
    int opened = -1;
    std::thread worker([&] {
        gpsum::own_descriptor_table();
        // The main thread's file, still open there, is no descriptor here.
        opened = ::fcntl(fd, F_GETFD);
        t.reach(1);
        t.await(2);
        int mine = ::open(own.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
        t.reach(3);
        t.await(4);
        if (mine >= 0) ::close(mine);
    });
    t.await(1);
    // Closed here, the file and its lock go: no copy in the worker's table
    // holds them.
    ::close(fd);
    int again = ::open(locked.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(again, 0);
    EXPECT_EQ(::flock(again, LOCK_EX | LOCK_NB), 0);
    ::close(again);
    t.reach(2);
    t.await(3);
    EXPECT_EQ(opened, -1);
    t.reach(4);
    worker.join();
    // The standard streams are still the process's, in both.
    EXPECT_NE(::fcntl(2, F_GETFD), -1);
}

#else

TEST(worker_descriptors, a_worker_keeps_no_file_of_another_thread_open) {
    GTEST_SKIP() << "one descriptor table a process on this host";
}

#endif

}  // namespace
}  // namespace gpsum_test
