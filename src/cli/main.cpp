// gpsum's entry: with no arguments the bare run in the current folder, with
// arguments the command line.
#include "cli/bare_run.h"
#include "cli/command_line.h"

int main(int argc, char** argv) {
    if (argc <= 1) return gpsum::bare_run();
    return gpsum::cli::command_line(argc, argv);
}
