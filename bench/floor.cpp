// The floor: the system calls of a gpsum run on "ievads.txt", without any
// parsing or arithmetic, linked like gpsum.  Reads the whole input in
// blocks of the size given (65536, or 512 as a plain unbuffered reader would), then
// writes "48" to "izvads.txt".
//   floor [block-size]
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static unsigned char block[65536];

static void on_fpe(int) {}

int main(int argc, char** argv) {
    std::size_t size = argc > 1 ? static_cast<std::size_t>(std::atol(argv[1])) : sizeof block;
    if (size == 0 || size > sizeof block) size = sizeof block;
    struct sigaction action = {};
    action.sa_handler = on_fpe;
    sigaction(SIGFPE, &action, nullptr);
    int in = open("ievads.txt", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (in >= 0) {
        struct stat st;
        fstat(in, &st);
        while (read(in, block, size) > 0) {
        }
        close(in);
    }
    struct stat st;
    stat("izvads.txt", &st);
    int out = open("izvads.txt", O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
    if (out >= 0) {
        fstat(out, &st);
        ftruncate(out, 0);
        write(out, "48", 2);
        close(out);
    }
    signal(SIGFPE, SIG_DFL);
    return 0;
}
