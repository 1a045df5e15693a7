#include "harness.h"

#include "progression/error_stop.h"
#include "progression/fp_environment.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace gpsum_fuzz {

sigjmp_buf stop_point;
bool stop_armed = false;

void enter_work_dir() {
    static bool entered = false;
    if (entered) return;
    char pattern[] = "/tmp/gpsum-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) violated("no work directory");
    entered = true;
}

void write_file(const char* name, const std::uint8_t* data, std::size_t size) {
    int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) violated("cannot write the input");
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n <= 0) violated("cannot write the input");
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    ::close(fd);
}

std::string read_file(const char* name) {
    std::string bytes;
    int fd = ::open(name, O_RDONLY);
    if (fd < 0) return bytes;
    char block[256];
    ssize_t n;
    while ((n = ::read(fd, block, sizeof block)) > 0) bytes.append(block, static_cast<std::size_t>(n));
    ::close(fd);
    return bytes;
}

void violated(const char* what) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
}

}  // namespace gpsum_fuzz

namespace gpsum {

// In the fuzz builds the error stop returns to the harness, which sets the
// arithmetic environment up again for the next input.
void error_stop_end(int status) {
    if (status != 3 || !gpsum_fuzz::stop_armed) gpsum_fuzz::violated("an error stop outside a fuzzed run");
    siglongjmp(gpsum_fuzz::stop_point, 1);
}

}  // namespace gpsum
