// gpsum's entry: with no arguments the bare run in the current folder, with
// arguments the command line.
#include "cli/bare_run.h"
#include "cli/command_line.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    if (argc <= 1) return gpsum::bare_run();
    gpsum::command_words words(argc, argv);
    gpsum::utf8_console console(words);
    return gpsum::cli::command_line(words.count(), words.words());
}
