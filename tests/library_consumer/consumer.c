/* A program built against an installed libgpsum: it computes the road
 * example and prints the version it was loaded with. */
#include <gpsum.h>
#include <stdio.h>
#include <string.h>

int main(void) {
    struct gpsum_outcome o;
    const char* input = "3 5 2 4 8";
    if (gpsum_compute(input, strlen(input), &o) != GPSUM_OK) return 1;
    printf("%s %d %s\n", gpsum_version(), o.status, o.text);
    return 0;
}
