// Program start: the arithmetic environment around the progression run.
// The command line is not read.
#include "progression/fp_environment.h"
#include "progression/run.h"

int main() {
    gpsum::fp_setup();
    int status = gpsum::main();
    gpsum::fp_shutdown();
    return status;
}
