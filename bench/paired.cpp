// Runs two commands alternately in one folder and reports the median of the
// paired ratios of their wall times (the first over the second), so that
// drifts of the machine hit both alike.
//   paired runs folder command-a -- command-b
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

double run_once(std::vector<char*>& argv) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::perror(argv[0]);
        std::exit(2);
    }
    int status;
    waitpid(pid, &status, 0);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: paired runs folder command-a -- command-b\n");
        return 2;
    }
    int runs = std::atoi(argv[1]);
    if (chdir(argv[2]) != 0) {
        std::perror(argv[2]);
        return 2;
    }
    std::vector<char*> a, b;
    int i = 3;
    for (; i < argc && std::string(argv[i]) != "--"; ++i) a.push_back(argv[i]);
    for (++i; i < argc; ++i) b.push_back(argv[i]);
    a.push_back(nullptr);
    b.push_back(nullptr);
    std::vector<double> ta, tb, ratios;
    for (int r = 0; r < runs; ++r) {
        double x = run_once(a);
        double y = run_once(b);
        ta.push_back(x);
        tb.push_back(y);
        ratios.push_back(x / y);
    }
    std::printf("%.3f ms  %.3f ms  ratio %.3f\n", 1e3 * median(ta), 1e3 * median(tb), median(ratios));
    return 0;
}
