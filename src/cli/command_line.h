#pragma once

namespace gpsum::cli {

// gpsum with arguments: --help, --version and the modes run, check and
// explain.  Returns the exit status.
int command_line(int argc, char** argv);

}  // namespace gpsum::cli
