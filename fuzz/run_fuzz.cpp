// The whole run in-process over arbitrary "ievads.txt" bytes: it must end
// normally with status 0 or 1, or in the error stop, and leave izvads.txt
// either holding a number or (after a stop) as it was.
#include "harness.h"

#include "progression/fp_environment.h"
#include "progression/run.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The descriptors a run may open: those free before it starts.
constexpr int watched = 8;

int lowest_free_descriptor() {
    int fd = ::dup(0);
    if (fd >= 0) ::close(fd);
    return fd;
}

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gpsum_fuzz::enter_work_dir();
    gpsum_fuzz::write_file("ievads.txt", data, size);
    static const std::uint8_t older[] = "older";
    gpsum_fuzz::write_file("izvads.txt", older, 5);

    int first = lowest_free_descriptor();
    bool was_free[watched];
    for (int i = 0; i < watched; ++i) was_free[i] = !is_open(first + i);

    gpsum::fp_setup();
    gpsum_fuzz::stop_armed = true;
    volatile int status = 3;
    if (!GPSUM_FUZZ_CATCH_STOP()) status = gpsum::main();
    gpsum_fuzz::stop_armed = false;
    gpsum::fp_shutdown();
    // A stop leaves the run's files open, as the system would close them.
    for (int i = 0; i < watched; ++i)
        if (was_free[i] && is_open(first + i)) ::close(first + i);

    std::string output = gpsum_fuzz::read_file("izvads.txt");
    if (status == 3) {
        if (output != "older") gpsum_fuzz::violated("an error stop touched izvads.txt");
    } else if (status == 0) {
        if (output.empty() || output.size() > 16) gpsum_fuzz::violated("no number written");
    } else {
        gpsum_fuzz::violated("a run with its files in place ended with status 1");
    }
    return 0;
}
