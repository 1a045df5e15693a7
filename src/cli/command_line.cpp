#include "cli/command_line.h"

#include <cstdio>

namespace gpsum::cli {

int command_line(int argc, char** argv) {
    (void)argc;
    std::fprintf(stderr, "gpsum: unrecognized argument '%s'\nTry 'gpsum --help'.\n", argv[1]);
    return 2;
}

}  // namespace gpsum::cli
